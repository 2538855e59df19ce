// A graphic shown on one cell for a number of frames: the server's effects at a place or on an
// object, and the projectile's default explosion. It draws through a private world object with
// the graphic's sprite or animated tile and, where the graphic's definition lists effects, those
// effects; it ends when its frames are used up or those effects have all finished.
#pragma once

#include "world/definitions/IQMEffect.h"

#include <cstdint>
#include <memory>

class IQMObject;
class QMObject;
class QMTileEffectDefinition;

class QMTileEffect final : public IQMEffect
{
public:
    QMTileEffect() = default;
    ~QMTileEffect() override;
    QMTileEffect(const QMTileEffect&) = delete;
    QMTileEffect& operator=(const QMTileEffect&) = delete;

    // Builds the object; false (and no object) for a graphic without an object definition, and
    // false when the last of the definition's listed effects could not be played.
    bool Initialize(const QMTileEffectDefinition* definition);

    bool Start() override { return true; }
    bool Stop() override { return true; }
    void SetHidden(bool) override {}
    bool IsHidden() const override { return false; }
    // No object, or out of frames (its effects are then stopped), or every listed effect ended.
    bool IsFinished() const override;
    // One frame used, whatever the time.
    bool Update(float elapsedSeconds) override;
    bool Shutdown() override;
    NiPoint3 GetPosition() const override { return NiPoint3(0.0f, 0.0f, 0.0f); }
    void SetPosition(const NiPoint3&) override {}
    // Moves the object to the cell; a sprite is drawn there anew (an animated tile follows its
    // owner by itself).
    void SetCellPosition(const QMCellPosition& cell) override;
    void SetDrawSequence(int32_t sequence) override;

    const std::shared_ptr<QMObject>& GetObject() const { return m_object; }
    int32_t GetFramesLeft() const { return m_framesLeft; }
    int32_t GetDrawSequence() const { return m_drawSequence; }

private:
    std::shared_ptr<QMObject> m_object;
    int32_t m_framesLeft = 0;
    int32_t m_drawSequence = 0;
};
