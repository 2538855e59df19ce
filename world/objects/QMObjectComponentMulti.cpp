// Multi component: built-multi and collection lookups, bounds and visibility, and the hand-over
// of the owner's position and hue to the built multi.
#include "world/objects/QMObjectComponentMulti.h"

#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

#include <cstdlib>

namespace
{

// How far beyond a collection's radius a multi still counts as nearby.
constexpr int64_t kNearbyMargin = 24;

} // namespace

QMObjectComponentMulti::QMObjectComponentMulti(uint32_t collectionId) : m_collectionId(collectionId) {}

bool QMObjectComponentMulti::Attach(const std::shared_ptr<IQMObject>& owner,
                                    const std::shared_ptr<const IQMObjectDefinition>&)
{
    if (owner == nullptr)
    {
        return false;
    }
    m_position = owner->GetPosition();
    m_worldPosition = owner->GetWorldPosition();
    m_ownerId = owner->GetId();
    m_owner = owner;
    // The owner's position was set before this component existed, so no change will bring the
    // bounds; without them a standing house would never be found at its cells.
    UpdateBounds();
    if (GetBuiltMulti() == nullptr)
    {
        return false;
    }
    WorldDebugPrintf("MULTI: Create multi Object %u, base %u\n", ObjectIdLow(m_ownerId), m_collectionId);
    return true;
}

int32_t QMObjectComponentMulti::GetType() const
{
    return kComponentMulti;
}

void QMObjectComponentMulti::OnObjectChanged(int32_t change)
{
    m_changedFlag = 0;
    const std::shared_ptr<IQMObject> owner = FindWorldObject(m_ownerId);
    if (owner == nullptr)
    {
        return;
    }
    switch (change)
    {
    case kChangePosition:
        SyncCellPosition(owner->GetPosition());
        break;
    case kChangeWorldPosition:
        SyncWorldPosition(owner->GetWorldPosition());
        break;
    case kChangeHue:
        SyncHue(owner->GetHue());
        break;
    default:
        break;
    }
}

std::shared_ptr<QMMultiStatics> QMObjectComponentMulti::GetBuiltMulti()
{
    m_changedFlag = 0;
    if (std::shared_ptr<QMMultiStatics> built = m_built.lock())
    {
        return built;
    }
    IMultiServices* multis = ServiceSlot<IMultiServices>::GetInstalled();
    if (multis == nullptr)
    {
        return nullptr;
    }
    bool ok = true;
    std::shared_ptr<QMMultiStatics> built = multis->GetOrBuildMulti(weak_from_this().lock(), ok);
    m_built = built;
    return built;
}

std::shared_ptr<QMMultiCollection> QMObjectComponentMulti::GetMultiDefinition()
{
    if (std::shared_ptr<QMMultiCollection> collection = m_collection.lock())
    {
        return collection;
    }
    IWorldAssets* assets = ServiceSlot<IWorldAssets>::GetInstalled();
    if (assets == nullptr)
    {
        return nullptr;
    }
    std::shared_ptr<QMMultiCollection> collection = assets->RequestMultiCollection(m_collectionId);
    m_collection = collection;
    return collection;
}

void QMObjectComponentMulti::UpdateBounds()
{
    MultiCollectionExtents extents;
    if (const std::shared_ptr<QMMultiCollection> collection = GetMultiDefinition())
    {
        extents = ServiceSlot<IWorldAssets>::GetInstalled()->GetExtents(*collection);
    }
    m_minX.store(m_position.x + extents.minX, std::memory_order_relaxed);
    m_maxX.store(m_position.x + extents.maxX, std::memory_order_relaxed);
    m_minY.store(m_position.y + extents.minY, std::memory_order_relaxed);
    m_maxY.store(m_position.y + extents.maxY, std::memory_order_relaxed);
}

uint32_t QMObjectComponentMulti::DistanceOutside(int32_t x, int32_t y) const
{
    int64_t dx = 0;
    const int32_t minX = GetMinX();
    const int32_t maxX = GetMaxX();
    const int32_t minY = GetMinY();
    const int32_t maxY = GetMaxY();
    if (x < minX)
    {
        dx = int64_t{minX} - x;
    }
    else if (x > maxX)
    {
        dx = int64_t{x} - maxX;
    }
    int64_t dy = 0;
    if (y < minY)
    {
        dy = int64_t{minY} - y;
    }
    else if (y > maxY)
    {
        dy = int64_t{y} - maxY;
    }
    return static_cast<uint32_t>(dx > dy ? dx : dy);
}

bool QMObjectComponentMulti::IsNearby(int32_t x, int32_t y, std::optional<int32_t> wideningRadius)
{
    const std::shared_ptr<QMMultiCollection> collection = GetMultiDefinition();
    if (collection == nullptr)
    {
        return false;
    }
    int64_t radius = ServiceSlot<IWorldAssets>::GetInstalled()->GetExtents(*collection).radius;
    if (wideningRadius.has_value() && *wideningRadius > radius)
    {
        radius = *wideningRadius;
    }
    const int64_t reach = radius + kNearbyMargin;
    return std::llabs(int64_t{m_position.x} - x) <= reach && std::llabs(int64_t{m_position.y} - y) <= reach;
}

void QMObjectComponentMulti::CheckVisibility(int32_t x, int32_t y, std::optional<int32_t> wideningRadius,
                                             bool& show, bool& hide)
{
    const bool inRange = IsNearby(x, y, wideningRadius);
    hide = !inRange;
    show = inRange;
    if (inRange)
    {
        // The house being customised is shown by the design editor, not by the multi.
        IHousingAccess* housing = ServiceSlot<IHousingAccess>::GetInstalled();
        if (housing != nullptr && housing->IsCustomizing() && housing->GetCustomizedHouseId() == m_ownerId)
        {
            show = false;
        }
    }
}

void QMObjectComponentMulti::SyncCellPosition(const QMCellPosition& position)
{
    if (position == m_position)
    {
        return;
    }
    m_position = position;
    if (IWorldViewerAccess* viewer = ServiceSlot<IWorldViewerAccess>::GetInstalled())
    {
        const NiPoint3 axis = viewer->GetHeightAxis();
        const float h = -(static_cast<float>(position.z) * kCellHeightScale);
        m_worldPosition = NiPoint3(static_cast<float>(position.x) + axis.x * h, axis.y * h,
                                   -static_cast<float>(position.y) + axis.z * h);
    }
    UpdateBounds();
    if (m_frozen)
    {
        return;
    }
    if (const std::shared_ptr<QMMultiStatics> built = GetBuiltMulti())
    {
        ServiceSlot<IMultiServices>::GetInstalled()->MoveTo(*built, position.x, position.y, position.z);
    }
}

void QMObjectComponentMulti::SyncWorldPosition(const NiPoint3& position)
{
    if (position == m_worldPosition)
    {
        return;
    }
    const NiPoint3 previous = m_worldPosition;
    m_worldPosition = position;
    if (m_frozen)
    {
        return;
    }
    if (const std::shared_ptr<QMMultiStatics> built = GetBuiltMulti())
    {
        const NiPoint3 delta = position - previous;
        ServiceSlot<IMultiServices>::GetInstalled()->MoveWorldBy(*built, delta.x, delta.y, delta.z);
    }
}

void QMObjectComponentMulti::SyncHue(uint32_t hue)
{
    if (const std::shared_ptr<QMMultiStatics> built = GetBuiltMulti())
    {
        ServiceSlot<IMultiServices>::GetInstalled()->SetHue(*built, hue);
    }
}
