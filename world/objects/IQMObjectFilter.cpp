// The five object filters.
#include "world/objects/IQMObjectFilter.h"

#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/QMObjectManager.h"
#include "world/objects/StatusAccessors.h"

namespace
{
constexpr uint8_t kNpcNotoriety = 7;
constexpr int32_t kVendorLayer = 26;
constexpr uint32_t kVendorText = 1062449;
constexpr int32_t kVendorTextEntries = 2;

bool IsServerMobile(const QMObjectPtr& object)
{
    return object != nullptr && object->IsServerObject() && object->IsMobile();
}

bool IsNpc(const QMObjectPtr& object)
{
    return IsServerMobile(object) && GetObjectNotoriety(object->GetId()) == kNpcNotoriety;
}

} // namespace

bool QMDynamicFilter::Accept(const QMObjectPtr& object)
{
    if (object == nullptr || !object->IsServerObject())
    {
        return false;
    }
    QMObjectManager* const manager = GetObjectManager();
    const bool unselectable = manager != nullptr && manager->IsUnselectableItem(object);
    if (!unselectable)
    {
        return true;
    }
    IQMRenderingServices* const rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
    return rendering != nullptr && rendering->GetShowHidden();
}

bool QMCorpseFilter::Accept(const QMObjectPtr& object)
{
    return object != nullptr && object->IsServerObject() && object->IsCorpse();
}

bool QMNPCFilter::Accept(const QMObjectPtr& object)
{
    return IsNpc(object);
}

bool QMNPCVendorFilter::Accept(const QMObjectPtr& object)
{
    if (!IsNpc(object))
    {
        return false;
    }
    if (object->HasComponent(kComponentEquipment))
    {
        if (GetService<IObjectManagerComponents>().GetEquippedItem(*object, kVendorLayer) != 0)
        {
            return true;
        }
    }
    return GetService<IObjectManagerInterface>().PropertyListHasText(object->GetId(), kVendorText,
                                                                     kVendorTextEntries);
}

bool QMMobileFilter::Accept(const QMObjectPtr& object)
{
    return IsServerMobile(object);
}
