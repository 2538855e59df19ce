// The emitter effect node: starting and stopping its emitter and measuring its own velocity.
#include "effects/particles/EmitterEffect.h"

#include "effects/particles/Emitter.h"

NiImplementRTTI(EmitterEffect, Effect);

EmitterEffect::EmitterEffect(EmitterGroup* group) : m_group(group) {}

EmitterEffect::~EmitterEffect()
{
    if (GetItemIndex() != -1)
    {
        EmitterEffect::Stop();
    }
}

bool EmitterEffect::Start(float seconds, bool flag)
{
    if (m_group == nullptr)
    {
        return false;
    }
    if (GetItemIndex() == -1)
    {
        const int32_t index = m_group->StartEmitter(seconds, flag);
        if (index == -1)
        {
            return false;
        }
        SetItemIndex(index);
    }
    else
    {
        m_group->RestartEmitter(GetItemIndex(), seconds, flag);
    }
    m_group->SetEmitterEffect(GetItemIndex(), this);
    return true;
}

bool EmitterEffect::Stop()
{
    if (m_group == nullptr)
    {
        return false;
    }
    m_group->StopEmitter(GetItemIndex());
    SetItemIndex(-1);
    return true;
}

float EmitterEffect::GetDefaultDuration() const
{
    if (m_group == nullptr)
    {
        return 0.0f;
    }
    const Emitter* const first = m_group->GetEmitter(0);
    const float minimum = first != nullptr ? first->GetMinimumEmitTime().maximum : 0.0f;
    return minimum != 0.0f ? minimum : 1.0f;
}

NiPoint3 EmitterEffect::ComputeVelocity(float step)
{
    const NiPoint3& position = GetWorldTranslate();
    if (step > 0.0f)
    {
        m_velocity = (position - m_previousPosition) / step;
    }
    m_previousPosition = position;
    return m_velocity;
}
