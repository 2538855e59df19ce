// The rain around the player: one looping scene in the effects layer, carried with the player by
// the player's effects component. A missing scene leaves an invisible rain that starts and stops
// as usual.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/math/NiPoint3.h"
#include "world/definitions/IQMEffect.h"

class NiAVObject;
class QMRainEffectDefinition;

class QMRainEffect final : public IQMEffect
{
public:
    static constexpr const char* kSceneName = "00070006_Rain.nif";
    // The scene's loop, in seconds.
    static constexpr float kPeriod = 2.0f;

    QMRainEffect() = default;
    ~QMRainEffect() override;
    QMRainEffect(const QMRainEffect&) = delete;
    QMRainEffect& operator=(const QMRainEffect&) = delete;

    // Loads the scene into the effects layer; true also without it.
    bool Initialize(const QMRainEffectDefinition& definition);

    bool Start() override;
    bool Stop() override;
    void SetHidden(bool hidden) override;
    bool IsHidden() const override;
    // Started and stopped again.
    bool IsFinished() const override { return m_started && !m_playing; }
    // False without a scene while playing.
    bool Update(float elapsedSeconds) override;
    bool Shutdown() override;
    NiPoint3 GetPosition() const override;
    void SetPosition(const NiPoint3& point) override;
    int32_t GetType() const override { return 0; }

    NiAVObject* GetNode() const { return m_node; }
    float GetElapsed() const { return m_elapsed; }

private:
    NiPointer<NiAVObject> m_node;
    float m_elapsed = 0.0f;
    NiPoint3 m_offset{0.0f, -1.4f, 0.0f};
    bool m_playing = false;
    bool m_started = false;
};
