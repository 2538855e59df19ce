// The corpse's attach and time.
#include "render/components/QMObjectComponentAnimationCorpse.h"

#include "engine/core/NiNode.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

#include <algorithm>

namespace
{
float CorpseDeathDuration(const QMAnimationFrameSet& set)
{
    return set.GetTiming() != nullptr ? set.GetTiming()->GetTotal() : 0.0f;
}
} // namespace

bool QMObjectComponentAnimationCorpse::Attach(const std::shared_ptr<IQMObject>& owner,
                                              const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    if (!QMObjectComponentAnimationMob::Attach(owner, definition))
        return false;
    PlayDeath(m_deathIndex);
    const std::shared_ptr<QMAnimationDefinition> source = GetFrameSource();
    if (source == nullptr)
        return true;
    const std::shared_ptr<QMAnimationFrameSet> death =
        source->FindFrameSet(static_cast<uint32_t>(m_direction), static_cast<uint32_t>(m_action));
    if (death == nullptr)
        return false;
    IObjectDirectory* const objects = ServiceSlot<IObjectDirectory>::GetInstalled();
    if (objects != nullptr && objects->TakeJustDied(owner->GetId()))
        m_time = 0.0f;
    else
        m_time = CorpseDeathDuration(*death);
    m_framesDirty = true;
    return true;
}

void QMObjectComponentAnimationCorpse::Update(float elapsedSeconds)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
        return;
    ApplyPendingTransforms();
    FollowShadowSwitch();
    if (elapsedSeconds != 0.0f)
        m_framesDirty = true;
    const std::shared_ptr<QMAnimationDefinition> source = GetFrameSource();
    if (source == nullptr)
        return;
    const std::shared_ptr<QMAnimationFrameSet> death =
        source->FindFrameSet(static_cast<uint32_t>(m_direction), static_cast<uint32_t>(m_action));
    if (death == nullptr)
        return;
    const float duration = CorpseDeathDuration(*death);
    if (!(m_time < duration))
        return;
    const float t = m_time + elapsedSeconds;
    if (death->TriggerFrameEffects(m_time, t, static_cast<uint32_t>(m_speedVariant), owner.get()))
        m_time = std::min(t, duration);
}
