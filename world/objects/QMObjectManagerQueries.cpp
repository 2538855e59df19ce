// The object manager's queries: collecting objects through a filter and the test for items that
// cannot be selected.
#include "world/objects/IQMObjectFilter.h"
#include "world/objects/QMObjectManager.h"

namespace
{
constexpr int32_t kGargoyleRace = 3;

// Types of ground and effect art that are never selected.
bool IsUnselectableType(uint32_t type)
{
    const uint32_t t = type & 0xFFFFu;
    return t <= 1 || (t >= 8600 && t <= 8612) || t == 8636 || t == 25555 || t == 40524 || t == 40548 ||
           t == 40549 || t == 40573 || (t >= 42337 && t <= 42340);
}
} // namespace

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
