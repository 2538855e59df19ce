// The scripted particle effect: a particle definition naming an ".ems" script plays one emitter
// effect of the particle manager, placed and turned as the scene effects are. Its particles draw
// through the particle root; after a stop the particles in flight get up to five seconds to die
// out before the effect counts as finished.
#pragma once

#include "effects/particles/EmitterEffect.h"
#include "engine/core/math/NiPoint3.h"
#include "render/components/IQMCullObject.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/ObjectTypes.h"

#include <string>

class QMParticleEffectDefinition;

// A node running the script "Data/Effects/" + name, compiled once by the game's particle
// manager; null when the script cannot be loaded.
EmitterEffect* CreateScriptedEffect(const std::string& name);

class QMParticleEffectChaos : public IQMEffect, public IQMCullObject
{
public:
    static constexpr int32_t kType = 0;
    // How long the particles of a stopped effect may live on.
    static constexpr float kRunOutSeconds = 5.0f;

    QMParticleEffectChaos() = default;
    // Shuts the effect down first.
    ~QMParticleEffectChaos() override;
    QMParticleEffectChaos(const QMParticleEffectChaos&) = delete;
    QMParticleEffectChaos& operator=(const QMParticleEffectChaos&) = delete;

    // Makes the emitter node (not started) and enters the cull list; false for any mode but 0 or
    // a script that cannot be loaded.
    bool Initialize(const QMParticleEffectDefinition& definition);

    bool Start() override;
    bool Stop() override;
    // Hiding stops the emitter, showing starts it again.
    void SetHidden(bool hidden) override;
    bool IsHidden() const override;
    // Out of updates, five seconds after a stop, or playing with no emitter left running.
    bool IsFinished() const override;
    bool Update(float elapsedSeconds) override;
    bool Shutdown() override;
    NiPoint3 GetPosition() const override;
    void SetPosition(const NiPoint3& point) override;
    void SetCellPosition(const QMCellPosition& cell) override;
    int32_t GetType() const override { return kType; }
    void SetUpdateLimit(int32_t updates) override { m_updateLimit = updates; }
    // Hidden while the world viewer hides its cell under a roof.
    void UpdateCulling() override;

    EmitterEffect* GetNode() const { return m_node; }
    float GetStopTime() const { return m_stopTime; }

private:
    // Update at time 0 with the controllers, then properties and effects.
    void RefreshNode();

    NiPoint3 m_offset{0.0f, 0.0f, 0.0f};
    EmitterEffectPtr m_node;
    float m_elapsed = 0.0f;
    bool m_playing = false;
    bool m_ending = false;
    bool m_loop = false;
    float m_duration = 0.0f;
    float m_stopTime = 0.0f;
    QMCellPosition m_cellPosition;
    int32_t m_updateLimit = -1;
    bool m_inCullList = false;
};
