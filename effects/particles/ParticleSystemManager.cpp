// The particle manager's clock, its queue of running emitters and their per-frame update.
#include "effects/particles/ParticleSystemManager.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/Emitter.h"

#include <algorithm>

ParticleSystemManager::ParticleSystemManager() = default;

ParticleSystemManager::~ParticleSystemManager()
{
    CorvScopeThreadLock lock(&m_lock);
    for (Emitter* emitter : m_activeEmitters)
    {
        emitter->SetRegistered(false);
    }
    m_activeEmitters.clear();
}

void ParticleSystemManager::Update(uint32_t milliseconds)
{
    SetEffectsFrameMilliseconds(milliseconds);
    if (!m_enabled)
    {
        return;
    }
    const float step = static_cast<float>(milliseconds) * 0.001f;
    m_clock += step;
    CorvScopeThreadLock lock(&m_lock);
    // By index: an update may queue another emitter, which would move an iterator's ground.
    for (size_t i = 0; i < m_activeEmitters.size();)
    {
        Emitter* const emitter = m_activeEmitters[i];
        if (emitter == nullptr)
        {
            ++i;
            continue;
        }
        emitter->Update(m_clock, step);
        if (!emitter->IsActive() && emitter->CountLiveParticles() == 0)
        {
            m_activeEmitters.erase(m_activeEmitters.begin() + static_cast<std::ptrdiff_t>(i));
            emitter->SetRegistered(false);
        }
        else
        {
            ++i;
        }
    }
}

void ParticleSystemManager::AddActiveEmitter(Emitter* emitter)
{
    if (emitter == nullptr || emitter->IsRegistered())
    {
        return;
    }
    CorvScopeThreadLock lock(&m_lock);
    m_activeEmitters.push_back(emitter);
    emitter->SetRegistered(true);
}

bool ParticleSystemManager::RemoveActiveEmitter(Emitter* emitter)
{
    if (emitter == nullptr || !emitter->IsRegistered())
    {
        return false;
    }
    CorvScopeThreadLock lock(&m_lock);
    const auto found = std::find(m_activeEmitters.begin(), m_activeEmitters.end(), emitter);
    if (found != m_activeEmitters.end())
    {
        m_activeEmitters.erase(found);
    }
    emitter->SetRegistered(false);
    return true;
}

void ParticleSystemManager::GetCounts(uint32_t& emitters, uint32_t& liveParticles)
{
    CorvScopeThreadLock lock(&m_lock);
    emitters = static_cast<uint32_t>(m_activeEmitters.size());
    liveParticles = 0;
    for (const Emitter* emitter : m_activeEmitters)
    {
        if (emitter != nullptr)
        {
            liveParticles += emitter->CountLiveParticles();
        }
    }
}
