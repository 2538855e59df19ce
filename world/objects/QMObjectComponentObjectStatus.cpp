// The status components' common interface operations.
#include "world/objects/QMObjectComponentObjectStatus.h"

#include "world/objects/ObjectTypes.h"

bool QMObjectComponentObjectStatus::Attach(const std::shared_ptr<IQMObject>& owner,
                                           const std::shared_ptr<const IQMObjectDefinition>&)
{
    m_owner = owner;
    return true;
}

int32_t QMObjectComponentObjectStatus::GetType() const
{
    return kComponentStatus;
}
