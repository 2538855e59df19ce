// A projectile's flight along its path.
#include "world/objects/QMObjectComponentMovementProjectile.h"

#include "world/movement/CubicSplinePath.h"
#include "world/movement/QMMove.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"

#include <algorithm>

QMObjectComponentMovementProjectile::QMObjectComponentMovementProjectile() = default;

QMObjectComponentMovementProjectile::~QMObjectComponentMovementProjectile() = default;

bool QMObjectComponentMovementProjectile::Attach(const std::shared_ptr<IQMObject>& owner,
                                                 const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    m_ownerZ = owner != nullptr ? owner->GetPosition().z : 0;
    return QMObjectComponentMovement::Attach(owner, definition);
}

void QMObjectComponentMovementProjectile::SetFlightPath(const std::vector<NiPoint3>& points)
{
    m_path = std::make_unique<CubicSplinePath>(points);
}

bool QMObjectComponentMovementProjectile::Update(float dt)
{
    const std::shared_ptr<QMObjectComponentMovement> self = weak_from_this().lock();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return false;
    }
    const auto graphics =
        std::dynamic_pointer_cast<IQMObjectGraphics>(owner->GetComponent(kComponentGraphics));
    if (graphics != nullptr)
    {
        dt = std::min(dt, kMaxDrawnFrameSeconds);
    }
    m_elapsed = std::min(m_elapsed + dt, m_flightTime);
    // Without a path there is nowhere to draw the projectile yet.
    if (m_flightTime >= 0.000001f && m_path != nullptr && !m_path->IsEmpty())
    {
        const float t = 1.0f - (m_flightTime - m_elapsed) / m_flightTime;
        const NiPoint3 point = m_path->Evaluate(t);
        owner->SetWorldPosition(point);
        if (graphics != nullptr)
        {
            const NiPoint3 cell = WorldToCell(point);
            owner->SetPosition(QMCellPosition{static_cast<int32_t>(cell.x), static_cast<int32_t>(cell.y),
                                              static_cast<int32_t>(cell.z) + m_ownerZ});
            if (HasArrived())
            {
                graphics->OnProjectileArrived();
            }
            else
            {
                graphics->OnProjectileMoved();
            }
        }
    }
    return true;
}
