// The effects manager: its sub-managers' life, the per-frame update and the by-kind requests.
#include "effects/manager/EffectsManager.h"

#include "effects/framework/EffectKind.h"

EffectsManager::EffectsManager() = default;

EffectsManager::~EffectsManager()
{
    ReleaseManagers();
}

bool EffectsManager::Initialize()
{
    m_postProcess = new PostProcessEffectsManager;
    return true;
}

void EffectsManager::ReleaseManagers()
{
    m_postProcess = nullptr;
}

void EffectsManager::Update(uint32_t elapsedMs)
{
    if (m_postProcess != nullptr)
    {
        m_postProcess->Update(elapsedMs);
    }
}

bool EffectsManager::LoadEffectResource(int32_t /*kind*/, const char* /*name*/, std::string& /*message*/)
{
    // Scripts (kind 0) and trails (kind 2) belong to the particle-system and dynamic-effects
    // managers, not held yet.
    return false;
}

Effect* EffectsManager::CreateEffect(int32_t kind, const char* /*name*/, int32_t& status)
{
    switch (kind)
    {
    case kBloomEffect:
    case kHDRBloomEffect:
    case kColorEffect:
    case kMotionBlurEffect:
        return m_postProcess != nullptr ? m_postProcess->CreateEffect(kind, status) : nullptr;
    default:
        // Emitters (kind 0) and trails (kind 2) come from managers not built yet; kind 1 names no
        // effect.
        return nullptr;
    }
}

bool EffectsManager::UnloadEffectResource(int32_t kind, const char* /*name*/)
{
    switch (kind)
    {
    case kBloomEffect:
    case kHDRBloomEffect:
    case kColorEffect:
        return m_postProcess != nullptr;
    default:
        return false;
    }
}

void EffectsManager::SetVisible(int32_t kind, bool visible)
{
    if (kind == kPostProcessEffects && m_postProcess != nullptr)
    {
        m_postProcess->SetEnabled(visible);
    }
}

bool EffectsManager::IsVisible(int32_t kind) const
{
    return kind == kPostProcessEffects && m_postProcess != nullptr && m_postProcess->IsEnabled();
}

void EffectsManager::ReinitializePostProcessEffects()
{
    if (m_postProcess != nullptr)
    {
        m_postProcess->OnDeviceReset();
    }
}
