// The movement components' common state: owner, offsets and carrier.
#include "world/objects/QMObjectComponentMovement.h"

bool QMObjectComponentMovement::Attach(const std::shared_ptr<IQMObject>& owner,
                                       const std::shared_ptr<const IQMObjectDefinition>&)
{
    m_owner = owner;
    return true;
}

int32_t QMObjectComponentMovement::GetType() const
{
    return kComponentMovement;
}

void QMObjectComponentMovement::AddCellOffset(int32_t dx, int32_t dy, int32_t dz)
{
    m_cellOffset = QMCellPosition{dx, dy, dz};
}

void QMObjectComponentMovement::AddWorldOffset(float fx, float fy, float fz)
{
    m_worldOffset = NiPoint3(fx, fy, fz);
}

void QMObjectComponentMovement::SetCarrier(uint64_t carrierId, int32_t x, int32_t y, int32_t z)
{
    m_carrierId = carrierId;
    m_carrierOffset = QMCellPosition{x, y, z};
}
