// Moves and jumps of the mobiles the server moves.
#include "world/objects/QMObjectComponentMovementMobile.h"

#include "world/movement/QMMoveMobile.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMObjectManager.h"

#include <cmath>

namespace
{
// Distance in cells, z ignored, computed in float and truncated.
uint32_t CellDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const float dx = static_cast<float>(x1) - static_cast<float>(x2);
    const float dy = static_cast<float>(y1) - static_cast<float>(y2);
    return static_cast<uint32_t>(std::sqrt(dx * dx + dy * dy));
}

NiPoint3 ToPoint(const QMCellPosition& cell)
{
    return NiPoint3(static_cast<float>(cell.x), static_cast<float>(cell.y), static_cast<float>(cell.z));
}
} // namespace

void QMObjectComponentMovementMobile::EnqueueMobileMove(const QMCellPosition& position, int32_t direction,
                                                        int32_t speed)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    QMCellPosition reference = owner->GetPosition();
    int32_t referenceDirection = owner->GetDirection();
    if (!m_moves.empty())
    {
        reference = m_moves.back()->m_targetCell;
        referenceDirection = m_moves.back()->m_direction;
    }
    if (position == reference && direction == referenceDirection)
    {
        return;
    }
    if (CellDistance(position.x, position.y, reference.x, reference.y) < kJumpDistance)
    {
        auto move = std::make_unique<QMMoveMobile>();
        move->m_start = ToPoint(reference);
        move->m_end = ToPoint(position);
        move->m_targetCell = position;
        move->m_direction = direction;
        move->m_speed = speed;
        move->Bind(owner, weak_from_this().lock());
        move->m_worldOffset = move->m_worldOffset + m_worldOffset;
        m_currentSpeed = speed;
        m_moves.push_back(std::move(move));
        return;
    }
    ClearMoves();
    owner->SetDirection(direction);
    owner->SetPosition(position);
    if (QMObjectManager* const objects = GetObjectManager())
    {
        objects->MoveInGrid(owner);
    }
}

void QMObjectComponentMovementMobile::FinishMoves()
{
    size_t i = 0;
    while (i < m_moves.size())
    {
        QMMove& move = *m_moves[i];
        move.m_remaining = 0.0f;
        float none = 0.0f;
        move.Update(none);
        if (i == 0)
        {
            m_moves.pop_front();
            continue;
        }
        ++i;
    }
}
