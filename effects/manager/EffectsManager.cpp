// The effects manager: its sub-managers' life, the per-frame update and the by-kind requests.
#include "effects/manager/EffectsManager.h"

#include "effects/framework/EffectKind.h"
#include "effects/framework/EffectsGlobals.h"
#include "effects/framework/WeaponTrailEffect.h"
#include "effects/particles/EmitterEffect.h"

EffectsManager::EffectsManager() = default;

EffectsManager::~EffectsManager()
{
    ReleaseManagers();
}

bool EffectsManager::Initialize()
{
    m_particles = new ParticleSystemManager;
    m_particles->Initialize();
    m_postProcess = new PostProcessEffectsManager;
    m_dynamic = new DynamicEffectsManager;
    m_dynamic->Initialize();
    return true;
}

void EffectsManager::ReleaseManagers()
{
    m_dynamic = nullptr;
    m_postProcess = nullptr;
    m_particles = nullptr;
}

void EffectsManager::Update(uint32_t elapsedMs)
{
    if (m_particles != nullptr)
    {
        m_particles->Update(elapsedMs);
    }
    if (m_postProcess != nullptr)
    {
        m_postProcess->Update(elapsedMs);
    }
    if (m_dynamic != nullptr)
    {
        m_dynamic->Update(elapsedMs);
    }
}

bool EffectsManager::LoadEffectResource(int32_t kind, const char* name, std::string& message)
{
    if (kind == kEmitterEffect && m_particles != nullptr && name != nullptr)
    {
        return m_particles->LoadScript(name, message);
    }
    if (kind == kWeaponTrailEffect && m_dynamic != nullptr && name != nullptr)
    {
        return m_dynamic->LoadTrail(name);
    }
    return false;
}

Effect* EffectsManager::CreateEffect(int32_t kind, const char* name, int32_t& status)
{
    switch (kind)
    {
    case kEmitterEffect:
        return m_particles != nullptr && name != nullptr ? m_particles->CreateEmitterEffect(name, status)
                                                         : nullptr;
    case kWeaponTrailEffect:
        return m_dynamic != nullptr && name != nullptr ? m_dynamic->CreateTrailEffect(name, status) : nullptr;
    case kBloomEffect:
    case kHDRBloomEffect:
    case kColorEffect:
    case kMotionBlurEffect:
        return m_postProcess != nullptr ? m_postProcess->CreateEffect(kind, status) : nullptr;
    default:
        // Kind 1 names no effect.
        return nullptr;
    }
}

bool EffectsManager::UnloadEffectResource(int32_t kind, const char* name)
{
    switch (kind)
    {
    case kEmitterEffect:
        return m_particles != nullptr && name != nullptr && m_particles->UnloadScript(name);
    case kBloomEffect:
    case kHDRBloomEffect:
    case kColorEffect:
        return m_postProcess != nullptr;
    default:
        return false;
    }
}

void EffectsManager::ClearDynamicEffects()
{
    if (m_dynamic != nullptr)
    {
        m_dynamic->ClearGroups();
    }
}

NiNode* EffectsManager::GetDynamicEffectsRoot() const
{
    return m_dynamic != nullptr ? m_dynamic->GetRoot() : nullptr;
}

void EffectsManager::SetVisible(int32_t kind, bool visible)
{
    if (kind == kEmitterEffect && m_particles != nullptr)
    {
        m_particles->SetEnabled(visible);
    }
    if (kind == kPostProcessEffects && m_postProcess != nullptr)
    {
        m_postProcess->SetEnabled(visible);
    }
}

bool EffectsManager::IsVisible(int32_t kind) const
{
    if (kind == kEmitterEffect)
    {
        return m_particles != nullptr && m_particles->IsEnabled() && m_particles->IsRootVisible();
    }
    return kind == kPostProcessEffects && m_postProcess != nullptr && m_postProcess->IsEnabled();
}

void EffectsManager::GetParticleStatistics(uint32_t& emitters, uint32_t& runningEffects,
                                           uint32_t& liveParticles) const
{
    emitters = 0;
    runningEffects = 0;
    liveParticles = 0;
    if (m_particles != nullptr)
    {
        m_particles->GetCounts(emitters, runningEffects, liveParticles);
    }
}

void EffectsManager::SetCamera(int32_t kind, NiCamera* camera)
{
    if (kind == kEmitterEffect && camera != nullptr)
    {
        SetEffectsCamera(camera);
    }
}

NiNode* EffectsManager::GetParticleRoot() const
{
    return m_particles != nullptr ? m_particles->GetRoot() : nullptr;
}

void EffectsManager::SetParticlesEnabled(int32_t kind, bool enabled)
{
    if (kind == kEmitterEffect && m_particles != nullptr)
    {
        m_particles->SetEnabledFlag(enabled);
    }
}

bool EffectsManager::SaveParticleScene(int32_t kind, const char* path)
{
    if (kind == kEmitterEffect && m_particles != nullptr && m_particles->GetRoot() != nullptr &&
        path != nullptr)
    {
        m_particles->SaveRoot(path);
    }
    return false;
}

void EffectsManager::SetGravityScale(float x, float y, float z)
{
    SetEffectsGravityScale(NiPoint3{x, y, z});
}

void EffectsManager::ReinitializePostProcessEffects()
{
    if (m_postProcess != nullptr)
    {
        m_postProcess->OnDeviceReset();
    }
}
