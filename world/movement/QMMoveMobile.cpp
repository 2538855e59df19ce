// Playing a mobile's step: turn, interpolate over the (queue-shortened) duration, land on the cell.
#include "world/movement/QMMoveMobile.h"

#include "world/objects/IQMObject.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentMovement.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>

float QMMoveMobile::GetDuration() const
{
    const std::shared_ptr<IQMObject> object = m_object.lock();
    if (object == nullptr)
    {
        return 0.0f;
    }
    float duration = GetMoveBaseDuration(m_speed);
    IEquipmentQueries* const equipment = ServiceSlot<IEquipmentQueries>::GetInstalled();
    if ((equipment != nullptr && equipment->IsMounted(*object)) || object->IsFlying(false))
    {
        duration *= 0.5f;
    }
    return duration;
}

bool QMMoveMobile::Update(float& dt)
{
    if (m_state == kMoveDone)
    {
        return true;
    }
    const std::shared_ptr<IQMObject> object = m_object.lock();
    const std::shared_ptr<QMObjectComponentMovement> component = m_ownerComponent.lock();
    if (object == nullptr || component == nullptr)
    {
        m_state = kMoveDone;
        return true;
    }
    float duration = GetDuration();
    const size_t queued = component->GetQueuedMoveCount();
    if (queued > 1)
    {
        duration /= static_cast<float>(queued);
    }
    if (m_state == kMoveNew)
    {
        m_remaining = duration;
        m_state = kMoveRunning;
    }
    if (m_direction != kDirectionNone && m_direction != object->GetDirection())
    {
        object->SetDirection(m_direction);
    }
    if (m_start == m_end)
    {
        m_state = kMoveDone;
        return true;
    }
    m_remaining = std::max(m_remaining - dt, 0.0f);
    dt = 0.0f;

    const float t = duration > 0.0f ? std::clamp(1.0f - m_remaining / duration, 0.0f, 1.0f) : 1.0f;
    const uint64_t multiId = object->GetMultiId();
    const float nudge = multiId != 0 ? GetService<ObjectMessageServices>().GetMultiNudge(multiId) : 0.0f;
    object->SetWorldPosition(MoveWorldPoint(Interpolate(t), nudge, m_worldOffset));
    if (m_remaining > 0.0f)
    {
        m_state = kMoveRunning;
        return false;
    }
    object->SetPosition(GetFinalCell());
    if (QMObjectManager* const objects = GetObjectManager())
    {
        objects->MoveInGrid(object);
    }
    m_state = kMoveDone;
    return true;
}
