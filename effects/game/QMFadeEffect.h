// A screen fade: a colour laid over the world view that follows a short fixed curve of keyframes
// (to black, to white, a white flash, white then black) over a frozen picture of the world or the
// live scene. The effect advances the curve and hands the colour to its post-process, which the
// chain owns; it refits that quad when the world viewport changes. The fade to death is a kind-0
// fade that starts the death effect when it ends on its own. Main thread only.
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "effects/game/QMFadePostProcessEffect.h"
#include "world/definitions/IQMEffect.h"

#include <cstdint>
#include <vector>

class IQMEffectDefinition;

class QMFadeEffect : public IQMEffect, public BaseProcessorObj
{
public:
    static constexpr int32_t kType = 18;
    static constexpr int32_t kKindCount = 4;
    // The kind whose colour flashes over the live scene; the others freeze the picture.
    static constexpr int32_t kLiveSceneKind = 2;

    struct Keyframe
    {
        float time;
        float red;
        float green;
        float blue;
        float alpha;
    };

    // Kind 0; subscribed to the viewport-changed event.
    QMFadeEffect();
    ~QMFadeEffect() override;
    QMFadeEffect(const QMFadeEffect&) = delete;
    QMFadeEffect& operator=(const QMFadeEffect&) = delete;

    // The curve of kinds 0-3; any other kind empties the curve, keeps the old kind and fails.
    bool SetKind(int32_t kind);
    // Makes the post-process (a frozen picture unless the kind is 2) and appends it, inactive, to
    // the chain when the effects manager exists. The definition is not read.
    bool Initialize(const IQMEffectDefinition& definition);

    // False without a post-process.
    bool Start() override;
    // False without a post-process; the post-process is let go (the chain drops it).
    bool Stop() override;
    void SetHidden(bool) override {}
    bool IsHidden() const override { return false; }
    bool IsFinished() const override { return m_finished; }
    // Moves along the curve; the update that passes the last keyframe finishes the fade without
    // colouring. Always true.
    bool Update(float elapsedSeconds) override;
    // Stop, and no more viewport events.
    bool Shutdown() override;
    NiPoint3 GetPosition() const override { return NiPoint3(0.0f, 0.0f, 0.0f); }
    void SetPosition(const NiPoint3&) override {}
    int32_t GetType() const override { return kType; }

    // The viewport-changed event refits the quad.
    void HandleEvent(Event& event) override;

    int32_t GetKind() const { return m_kind; }
    const std::vector<Keyframe>& GetKeyframes() const { return m_keyframes; }
    uint32_t GetCurrentKeyframe() const { return m_currentKeyframe; }
    float GetElapsed() const { return m_elapsed; }
    QMFadePostProcessEffect* GetPostProcess() const { return m_postProcess; }

protected:
    // Releases the post-process after stopping it.
    bool StopPostProcess();
    void Unsubscribe();

    QMFadePostProcessEffectPtr m_postProcess;

private:
    int32_t m_kind = 0;
    std::vector<Keyframe> m_keyframes;
    uint32_t m_currentKeyframe = 0;
    float m_elapsed = 0.0f;
    bool m_finished = false;
    bool m_subscribed = false;
};

// A kind-0 fade for the player's death: when it ends while its post-process still runs (it was
// not stopped early), it asks the world viewer for the death effect before its own overlay goes.
class QMFadeToDeathEffect final : public QMFadeEffect
{
public:
    bool Shutdown() override;
};
