// Playing a predicted step of the player: consume frame time, interpolate, hold at the end until
// the due time, then land on the cell and move the world's streaming centre.
#include "world/movement/QMMovePlayer.h"

#include "world/data/QMWorldManager.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>

int32_t GetPlayerSpeedIndex(uint8_t speedMode, int32_t speed)
{
    if ((speedMode & 0x04) != 0)
    {
        return 0;
    }
    if ((speedMode & 0x02) != 0)
    {
        return 1;
    }
    return speed;
}

float GetPlayerStepDuration(const IQMObject& player, uint8_t speedMode, int32_t speed)
{
    float duration = GetMoveBaseDuration(GetPlayerSpeedIndex(speedMode, speed));
    duration /= GetMovementSpeedUp() ? 4.0f : 1.0f;
    IEquipmentQueries* const equipment = ServiceSlot<IEquipmentQueries>::GetInstalled();
    if ((equipment != nullptr && equipment->IsMounted(player)) || (speedMode & 0x01) != 0 ||
        player.IsFlying(true))
    {
        duration *= 0.5f;
    }
    return duration;
}

float QMMovePlayer::GetDuration() const
{
    const std::shared_ptr<IQMObject> object = m_object.lock();
    if (object == nullptr)
    {
        return 0.0f;
    }
    const auto player = std::dynamic_pointer_cast<QMObjectComponentMovementPlayer>(m_ownerComponent.lock());
    return GetPlayerStepDuration(*object, player != nullptr ? player->GetSpeedMode() : 0, m_speed);
}

bool QMMovePlayer::Update(float& dt)
{
    const std::shared_ptr<IQMObject> object = m_object.lock();
    if (object == nullptr)
    {
        m_state = kMoveDone;
        return true;
    }
    if (m_ownerComponent.expired())
    {
        return false;
    }
    if (m_state == kMoveDone)
    {
        return true;
    }
    if (m_state == kMoveNew)
    {
        m_state = kMoveRunning;
    }
    const float consumed = std::min(m_remaining, dt);
    m_remaining -= consumed;
    dt -= consumed;

    const float duration = GetDuration();
    // Unclamped: t leaves [0, 1] only when the duration changed during the step.
    const float t = duration != 0.0f ? 1.0f - m_remaining / duration : 1.0f;
    object->SetWorldPosition(MoveWorldPoint(Interpolate(t), 0.0f, m_worldOffset));

    const QMMovementManager* const movement = GetMovementManager();
    const int64_t serverNow = movement != nullptr ? movement->GetServerNow() : GetLocalTimeMs();
    if (m_remaining > 0.0f || m_dueTime > serverNow)
    {
        m_state = kMoveRunning;
        return false;
    }
    const QMCellPosition cell = GetFinalCell();
    object->SetPosition(cell);
    if (QMObjectManager* const objects = GetObjectManager())
    {
        objects->MoveInGrid(object);
    }
    if (QMWorldManager* const world = GetWorldManager())
    {
        world->SetCenter(cell.x, cell.y);
    }
    GetService<ObjectMessageServices>().RedrawRadar();
    m_state = kMoveDone;
    return true;
}
