// The death filter's game effect.
#include "effects/game/QMDeathEffect.h"

#include "effects/game/ActiveEffects.h"
#include "effects/manager/EffectsManager.h"
#include "effects/postprocess/PostProcessEffectsManager.h"

bool QMDeathEffect::Initialize(const IQMEffectDefinition&)
{
    EffectsManager* const manager = GetGameEffectsManager();
    PostProcessEffectsManager* const chain =
        manager != nullptr ? manager->GetPostProcessEffectsManager() : nullptr;
    if (chain == nullptr)
    {
        return true;
    }
    m_postProcess = new QMDeathPostProcessEffect;
    m_postProcess->Initialize();
    chain->AddEffect(m_postProcess);
    return true;
}

bool QMDeathEffect::Start()
{
    if (m_postProcess != nullptr)
    {
        m_postProcess->Start(0.0f, false);
    }
    return true;
}

bool QMDeathEffect::Stop()
{
    if (m_postProcess != nullptr)
    {
        m_postProcess->Stop();
    }
    m_finished = true;
    return true;
}

bool QMDeathEffect::Shutdown()
{
    Stop();
    // The chain destroys the inactive post-process at its next update.
    m_postProcess = nullptr;
    return true;
}
