// The five object filters and the manager's collecting walk and unselectable-item test.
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
constexpr int32_t kGargoyleRace = 3;

bool IsServerMobile(const QMObjectPtr& object)
{
    return object != nullptr && object->IsServerObject() && object->IsMobile();
}

bool IsNpc(const QMObjectPtr& object)
{
    return IsServerMobile(object) && GetObjectNotoriety(object->GetId()) == kNpcNotoriety;
}

// Types of ground and effect art that are never selected.
bool IsUnselectableType(uint32_t type)
{
    const uint32_t t = type & 0xFFFFu;
    return t <= 1 || (t >= 8600 && t <= 8612) || t == 8636 || t == 25555 || t == 40524 || t == 40548 ||
           t == 40549 || t == 40573 || (t >= 42337 && t <= 42340);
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
    IQMRenderingServices* const rendering = GetRenderingServices();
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
    ObjectManagerServices& services = GetObjectManagerServices();
    if (object->HasComponent(kComponentEquipment))
    {
        if (services.GetEquippedItem(*object, kVendorLayer) != 0)
        {
            return true;
        }
    }
    return services.PropertyListHasText(object->GetId(), kVendorText, kVendorTextEntries);
}

bool QMMobileFilter::Accept(const QMObjectPtr& object)
{
    return IsServerMobile(object);
}

void QMObjectManager::CollectObjects(IQMObjectFilter& filter, std::vector<QMObjectPtr>& list)
{
    CriticalSectionLock lock(m_objectLock);
    for (const auto& [id, object] : m_objects)
    {
        if (filter.Accept(object))
        {
            list.push_back(object);
        }
    }
}

bool QMObjectManager::IsUnselectableItem(const QMObjectPtr& object)
{
    if (object == nullptr || object->IsMobile())
    {
        return false;
    }
    if (IsUnselectableType(object->GetType()))
    {
        return true;
    }
    const int32_t race = GetPlayerRace();
    const uint64_t flags = object->GetFlags();
    if ((flags & (1ull << 33)) != 0 && (flags & 0x800000ull) == 0)
    {
        return true;
    }
    if ((flags & 0x2000000ull) != 0 && ((flags & 0x1000000ull) == 0 || race != kGargoyleRace))
    {
        return true;
    }
    if ((flags & 0x80ull) != 0)
    {
        return true;
    }
    return !(object->IsMovable() || object->IsContainer() || (flags & 0x20000000ull) != 0);
}
