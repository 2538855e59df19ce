// The movement components' common state and the frame update that plays a mobile's queue.
#include "world/objects/QMObjectComponentMovement.h"

#include "world/movement/QMMove.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectMessageServices.h"

QMObjectComponentMovement::QMObjectComponentMovement() = default;

QMObjectComponentMovement::~QMObjectComponentMovement()
{
    // A component dropped without Detach must not stay in the manager's list.
    if (m_registered)
    {
        if (QMMovementManager* const manager = GetMovementManager())
        {
            manager->UnregisterMovementComponent(this);
        }
    }
}

bool QMObjectComponentMovement::Attach(const std::shared_ptr<IQMObject>& owner,
                                       const std::shared_ptr<const IQMObjectDefinition>&)
{
    m_owner = owner;
    if (QMMovementManager* const manager = GetMovementManager(); manager != nullptr && !m_registered)
    {
        m_registered = manager->RegisterMovementComponent(this);
    }
    return true;
}

bool QMObjectComponentMovement::Detach()
{
    if (m_registered)
    {
        if (QMMovementManager* const manager = GetMovementManager())
        {
            manager->UnregisterMovementComponent(this);
        }
        m_registered = false;
    }
    return true;
}

int32_t QMObjectComponentMovement::GetType() const
{
    return kComponentMovement;
}

void QMObjectComponentMovement::AddCellOffset(int32_t dx, int32_t dy, int32_t dz)
{
    m_cellOffset = QMCellPosition{dx, dy, dz};
    for (const std::unique_ptr<QMMove>& move : m_moves)
    {
        move->m_cellOffset.x += dx;
        move->m_cellOffset.y += dy;
        move->m_cellOffset.z += dz;
    }
}

void QMObjectComponentMovement::AddWorldOffset(float fx, float fy, float fz)
{
    m_worldOffset = NiPoint3(fx, fy, fz);
    if (fx == 0.0f && fy == 0.0f && fz == 0.0f)
    {
        return;
    }
    for (const std::unique_ptr<QMMove>& move : m_moves)
    {
        move->m_worldOffset = move->m_worldOffset + m_worldOffset;
    }
}

void QMObjectComponentMovement::SetCarrier(uint64_t carrierId, int32_t x, int32_t y, int32_t z)
{
    m_carrierId = carrierId;
    m_carrierOffset = QMCellPosition{x, y, z};
}

void QMObjectComponentMovement::ClearMoves()
{
    m_moves.clear();
}

bool QMObjectComponentMovement::HasUnfinished(const MoveQueue& queue)
{
    for (const std::unique_ptr<QMMove>& move : queue)
    {
        if (!move->IsDone())
        {
            return true;
        }
    }
    return false;
}

bool QMObjectComponentMovement::PopFinishedMoves()
{
    bool emptied = false;
    while (!m_moves.empty())
    {
        const QMMove& front = *m_moves.front();
        if (!front.IsDone() || (front.m_isPlayerMove != 0 && front.m_acknowledged == 0))
        {
            break;
        }
        m_moves.pop_front();
        emptied = m_moves.empty();
    }
    return emptied;
}

bool QMObjectComponentMovement::Update(float dt)
{
    // The frame may delete the owner and with it this component: keep it alive until the end.
    const std::shared_ptr<QMObjectComponentMovement> self = weak_from_this().lock();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return false;
    }
    const auto graphics =
        std::dynamic_pointer_cast<IQMObjectGraphics>(owner->GetComponent(kComponentGraphics));
    if (graphics != nullptr && graphics->GetKind() == kGraphicsMobileAnimation)
    {
        const auto animation = std::dynamic_pointer_cast<IQMMobileAnimation>(graphics);
        if (animation == nullptr || !animation->HasDrawnDrawable())
        {
            ClearMoves();
            return true;
        }
    }
    if (PopFinishedMoves() && owner->GetMultiId() != 0)
    {
        const QMCellPosition cell = owner->GetPosition();
        GetService<ObjectMessageServices>().AddPassenger(owner->GetMultiId(), owner->GetId(), cell.x, cell.y,
                                                         cell.z);
    }
    const std::shared_ptr<IQMMobileAnimation> animation = owner->GetMobileAnimation();
    if (!HasUnfinished(m_moves) && m_moves.size() < 2)
    {
        if (animation != nullptr && animation->ReturnToStand())
        {
            m_currentSpeed = 0;
        }
        return true;
    }
    for (size_t i = 0; i < m_moves.size() && dt > 0.0f; ++i)
    {
        QMMove& move = *m_moves[i];
        if (move.IsDone())
        {
            continue;
        }
        m_currentSpeed = move.GetSpeed();
        if (animation != nullptr && m_currentSpeed != 0)
        {
            animation->PlayMoveAnimation(m_currentSpeed == 1);
        }
        if (!move.Update(dt))
        {
            break;
        }
    }
    return true;
}
