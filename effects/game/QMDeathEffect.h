// The death filter as a game effect: it owns nothing but a reference to its post-process (which
// the chain owns and drops once it is inactive) and switches it on at Start and off at Stop. It
// runs without a time limit until the world viewer stops it. Main thread only.
#pragma once

#include "effects/game/QMDeathPostProcessEffect.h"
#include "world/definitions/IQMEffect.h"

class IQMEffectDefinition;

class QMDeathEffect final : public IQMEffect
{
public:
    static constexpr int32_t kType = 3;

    QMDeathEffect() = default;
    ~QMDeathEffect() override = default;
    QMDeathEffect(const QMDeathEffect&) = delete;
    QMDeathEffect& operator=(const QMDeathEffect&) = delete;

    // Makes, initialises and appends (inactive) the post-process when the effects manager exists.
    // Always true: the definition carries nothing.
    bool Initialize(const IQMEffectDefinition& definition);

    bool Start() override;
    // Switches the post-process off and finishes the effect.
    bool Stop() override;
    void SetHidden(bool) override {}
    bool IsHidden() const override { return false; }
    bool IsFinished() const override { return m_finished; }
    bool Update(float) override { return true; }
    // Stop, and the post-process is let go.
    bool Shutdown() override;
    NiPoint3 GetPosition() const override { return NiPoint3(0.0f, 0.0f, 0.0f); }
    void SetPosition(const NiPoint3&) override {}
    int32_t GetType() const override { return kType; }

    QMDeathPostProcessEffect* GetPostProcess() const { return m_postProcess; }

private:
    QMDeathPostProcessEffectPtr m_postProcess;
    bool m_finished = false;
};
