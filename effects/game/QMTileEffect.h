// A graphic shown on one cell for a number of frames: the server's effects at a place or on an
// object, and the projectile's default explosion. It draws through a private world object with
// the graphic's sprite or animated tile and, where the graphic's definition lists effects, those
// effects; it ends when its frames are used up or those effects have all finished.
#pragma once

#include "effects/game/QMObjectBackedEffect.h"

#include <cstdint>
#include <memory>

class QMTileEffectDefinition;

class QMTileEffect final : public QMObjectBackedEffect
{
public:
    // Builds the object; false (and no object) for a graphic without an object definition, and
    // false when the last of the definition's listed effects could not be played.
    bool Initialize(const QMTileEffectDefinition* definition);

    // No object, or out of frames (its effects are then stopped), or every listed effect ended.
    bool IsFinished() const override;
    // One frame used, whatever the time.
    bool Update(float elapsedSeconds) override;
    // Moves the object to the cell; a sprite is drawn there anew (an animated tile follows its
    // owner by itself).
    void SetCellPosition(const QMCellPosition& cell) override;
    void SetDrawSequence(int32_t sequence) override;

    int32_t GetFramesLeft() const { return m_framesLeft; }
    int32_t GetDrawSequence() const { return m_drawSequence; }

private:
    int32_t m_framesLeft = 0;
    int32_t m_drawSequence = 0;
};
