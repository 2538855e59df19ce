// The most common effect instance: a scene from "Data/Effects/" (usually a particle system) shown
// in the world's effect layer, turned to the camera as the sprites are, played for its duration
// or looped, moved with its owner and hidden by the roof cut-off of its cell.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/math/NiPoint3.h"
#include "render/components/IQMCullObject.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/ObjectTypes.h"

class NiAVObject;
class QMParticleEffectDefinition;

class QMParticleEffectNif : public IQMEffect, public IQMCullObject
{
public:
    static constexpr int32_t kType = 0;

    QMParticleEffectNif() = default;
    // Shuts the effect down first.
    ~QMParticleEffectNif() override;
    QMParticleEffectNif(const QMParticleEffectNif&) = delete;
    QMParticleEffectNif& operator=(const QMParticleEffectNif&) = delete;

    // Loads the definition's scene into the effect layer and enters the cull list; false (with no
    // node) for mode 1 or a scene that cannot be loaded.
    bool Initialize(const QMParticleEffectDefinition& definition);

    bool Start() override;
    bool Stop() override;
    void SetHidden(bool hidden) override;
    bool IsHidden() const override;
    // Started, and stopped or out of updates.
    bool IsFinished() const override;
    bool Update(float elapsedSeconds) override;
    bool Shutdown() override;
    // The node's place less the offset; nothing is updated until the next Update.
    NiPoint3 GetPosition() const override;
    void SetPosition(const NiPoint3& point) override;
    // Keeps the cell, then culls.
    void SetCellPosition(const QMCellPosition& cell) override;
    int32_t GetType() const override { return kType; }
    void SetUpdateLimit(int32_t updates) override { m_updateLimit = updates; }
    // Hidden while the world viewer hides its cell under a roof.
    void UpdateCulling() override;

    NiAVObject* GetNode() const { return m_node; }
    float GetElapsed() const { return m_elapsed; }
    // The scene time of the last update of the node.
    float GetSceneTime() const { return m_sceneTime; }
    const NiPoint3& GetOffset() const { return m_offset; }
    const QMCellPosition& GetCellPosition() const { return m_cellPosition; }

protected:
    // The scene of the definition, its scale, clock, turn and offset, without entering a layer or
    // the cull list; false without a scene.
    bool LoadScene(const QMParticleEffectDefinition& definition);
    // Enters the cull list; the shutdown leaves it.
    void EnterCullList();
    // The share of the frame's time the scene's clock runs at.
    virtual float GetClockRate() const { return 1.0f; }
    // Called after a playing, visible scene was updated to its time.
    virtual void OnSceneUpdated() {}
    // The node the effect holds in its layer, taken out at the shutdown.
    virtual NiAVObject* GetLayerNode() const { return m_node; }

    // The snow scene sets these itself.
    NiPointer<NiAVObject> m_node;
    float m_elapsed = 0.0f;
    NiPoint3 m_offset{0.0f, 0.0f, 0.0f};
    bool m_playing = false;
    bool m_loop = false;
    float m_duration = 0.0f;
    bool m_started = false;
    int32_t m_layer = 0;
    QMCellPosition m_cellPosition;
    int32_t m_updateLimit = -1;
    float m_sceneTime = 0.0f;
    bool m_inCullList = false;
};
