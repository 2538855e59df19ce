// The emitters of one particle script: loading the first, starting idle ones and cloning more.
#include "effects/particles/EmitterGroup.h"

#include "effects/particles/Emitter.h"
#include "effects/particles/ParticleSystemManager.h"

namespace
{
// How many clones a group adds when every emitter is busy.
constexpr int kClonesPerGrowth = 10;
} // namespace

EmitterGroup::EmitterGroup() = default;

EmitterGroup::~EmitterGroup()
{
    for (std::unique_ptr<Emitter>& emitter : m_emitters)
    {
        emitter->SetOwner(nullptr);
        emitter->Stop();
        if (m_owner != nullptr)
        {
            m_owner->RemoveActiveEmitter(emitter.get());
        }
    }
    // The particles still live go back to the pool while the manager is there to take them.
    for (std::unique_ptr<Emitter>& emitter : m_emitters)
    {
        emitter->Kill(m_owner != nullptr ? &m_owner->GetPool() : nullptr, false, true);
    }
}

void EmitterGroup::SetOwner(ParticleSystemManager* owner)
{
    m_owner = owner;
    for (std::unique_ptr<Emitter>& emitter : m_emitters)
    {
        emitter->SetOwner(owner);
    }
}

Emitter* EmitterGroup::GetEmitter(int32_t index) const
{
    return IsValidIndex(index) ? m_emitters[static_cast<size_t>(index)].get() : nullptr;
}

bool EmitterGroup::Load(const char* path, std::string& message)
{
    auto emitter = std::make_unique<Emitter>();
    if (!emitter->Load(path, message))
    {
        return false;
    }
    emitter->SetOwner(m_owner);
    m_emitters.push_back(std::move(emitter));
    return true;
}

bool EmitterGroup::StartIdle(Emitter& emitter, float emitTime, bool useMinimumEmitTime)
{
    if (emitter.IsRegistered() || emitter.IsActive())
    {
        return false;
    }
    emitter.Start(0.0f, emitTime, useMinimumEmitTime);
    if (m_owner != nullptr)
    {
        m_owner->AddActiveEmitter(&emitter);
    }
    return true;
}

int32_t EmitterGroup::StartEmitter(float emitTime, bool useMinimumEmitTime)
{
    for (size_t i = 0; i < m_emitters.size(); ++i)
    {
        if (StartIdle(*m_emitters[i], emitTime, useMinimumEmitTime))
        {
            return static_cast<int32_t>(i);
        }
    }
    if (m_emitters.empty())
    {
        return -1;
    }
    const size_t first = m_emitters.size();
    for (int i = 0; i < kClonesPerGrowth; ++i)
    {
        std::unique_ptr<Emitter> clone = m_emitters.front()->Clone();
        if (clone != nullptr)
        {
            m_emitters.push_back(std::move(clone));
        }
    }
    if (first < m_emitters.size() && StartIdle(*m_emitters[first], emitTime, useMinimumEmitTime))
    {
        return static_cast<int32_t>(first);
    }
    return -1;
}

bool EmitterGroup::RestartEmitter(int32_t index, float emitTime, bool useMinimumEmitTime)
{
    Emitter* const emitter = GetEmitter(index);
    if (emitter == nullptr || emitter->IsActive())
    {
        return false;
    }
    emitter->Start(0.0f, emitTime, useMinimumEmitTime);
    if (emitter->IsActive() && m_owner != nullptr)
    {
        m_owner->AddActiveEmitter(emitter);
    }
    return true;
}

void EmitterGroup::StopEmitter(int32_t index)
{
    if (Emitter* const emitter = GetEmitter(index))
    {
        emitter->Kill(m_owner != nullptr ? &m_owner->GetPool() : nullptr, true, false);
    }
}

void EmitterGroup::SetEmitterEffect(int32_t index, EmitterEffect* effect)
{
    if (Emitter* const emitter = GetEmitter(index))
    {
        emitter->SetEffect(effect);
    }
}

bool EmitterGroup::IsEmitterActive(int32_t index) const
{
    const Emitter* const emitter = GetEmitter(index);
    return emitter != nullptr && emitter->IsActive();
}
