// A running weapon trail: start, stop and fading of the ribbon it borrows from its group.
#include "effects/framework/WeaponTrailEffect.h"

#include "effects/framework/WeaponTrailTriShape.h"
#include "engine/core/NiAVObject.h"

NiImplementRTTI(WeaponTrailEffect, DynamicEffect);

WeaponTrailEffect::WeaponTrailEffect(WeaponTrailGroup* group) : m_group(group) {}

WeaponTrailEffect::~WeaponTrailEffect() = default;

bool WeaponTrailEffect::Start(float seconds, bool flag)
{
    if (m_group == nullptr)
    {
        return false;
    }
    m_trailIndex = m_group->Start(seconds, flag ? 1 : 0);
    if (WeaponTrailTriShape* const ribbon = m_group->GetRibbon(m_trailIndex))
    {
        ribbon->AttachNodes(m_firstNode, m_secondNode);
    }
    return false;
}

bool WeaponTrailEffect::Stop()
{
    if (m_group != nullptr)
    {
        m_group->Stop(m_trailIndex);
    }
    return false;
}

void WeaponTrailEffect::SetFading(bool fading)
{
    if (m_group != nullptr)
    {
        m_group->SetFading(m_trailIndex, fading);
    }
}
