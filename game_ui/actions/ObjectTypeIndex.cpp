// The carried items by kind and container, answered from the index without walking containers.
#include "game_ui/actions/ObjectTypeIndex.h"

#include "game_ui/actions/ActingWorld.h"
#include "game_ui/minimodels/GameSystemSources.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <algorithm>

namespace qm_actions
{
namespace
{
// Kinds that are never used by kind: the server's internal item types.
constexpr uint32_t kIgnoredTypeA = 0x2100;
constexpr uint32_t kIgnoredTypeB = 0xA407;
constexpr uint64_t kIgnoredItemFlag = 0x200000;
// The containers whose contents count as carried: the backpack and the two other worn ones.
constexpr int32_t kCarriedLayers[] = {QMObjectComponentEquipment::kBackpackLayer, 20, 12};

bool IsTypeIndexable(const IQMObject& item)
{
    const uint32_t type = item.GetType() & 0xFFFF;
    return type != kIgnoredTypeA && type != kIgnoredTypeB && (item.GetFlags() & kIgnoredItemFlag) == 0;
}

uint32_t TypeIndexSpecialIdOf(const IQMObject& item)
{
    return MakeSpecialId(item.GetType(), item.GetHue());
}

bool IsCarriedByPlayer(uint64_t itemId)
{
    IContainerQueries* containers = ServiceSlot<IContainerQueries>::GetInstalled();
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetPlayerEquipment();
    if (containers == nullptr || equipment == nullptr)
        return false;
    const uint64_t top = containers->GetTopmostContainer(itemId, false);
    const std::shared_ptr<IQMObject> topObject = FindWorldObject(top);
    if (topObject == nullptr || topObject->GetWearerId() != GetWorldPlayerId())
        return false;
    return std::any_of(std::begin(kCarriedLayers), std::end(kCarriedLayers),
                       [&](int32_t layer) { return equipment->GetLayerItem(layer) == top; });
}

uint32_t SumTypeIndexAmounts(const std::vector<uint64_t>& itemIds)
{
    uint32_t total = 0;
    for (uint64_t id : itemIds)
    {
        if (const std::shared_ptr<IQMObject> item = FindWorldObject(id))
            total += item->GetAmount();
    }
    return total;
}

// The first layer (0-25) whose item has the kind; 0 when none is worn.
uint64_t FindWornItemOfKind(uint32_t specialId)
{
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetPlayerEquipment();
    if (equipment == nullptr)
        return 0;
    for (int32_t layer = 0; layer < QMObjectComponentEquipment::kScannedLayers; ++layer)
    {
        const uint64_t id = equipment->GetLayerItem(layer);
        const std::shared_ptr<IQMObject> item = id != 0 ? FindWorldObject(id) : nullptr;
        if (item != nullptr && TypeIndexSpecialIdOf(*item) == specialId)
            return id;
    }
    return 0;
}
class ObjectTypeModelSource final : public qm_minimodels::IMiniModelObjectTypes
{
public:
    uint32_t GetQuantity(uint32_t key) override { return GetObjectTypeIndex().GetObjectTypeQuantity(key); }
    uint64_t GetRepresentativeObject(uint32_t key) override
    {
        return GetObjectTypeIndex().GetNextObjectId(key);
    }
};

ObjectTypeModelSource g_objectTypeModelSource;
} // namespace

void InstallObjectTypeModelSource()
{
    qm_minimodels::GameSystemSources sources = qm_minimodels::GetGameSystemSources();
    sources.objectTypes = &g_objectTypeModelSource;
    qm_minimodels::SetGameSystemSources(sources);
}

void RemoveObjectTypeModelSource()
{
    qm_minimodels::GameSystemSources sources = qm_minimodels::GetGameSystemSources();
    if (sources.objectTypes != &g_objectTypeModelSource)
        return;
    sources.objectTypes = nullptr;
    qm_minimodels::SetGameSystemSources(sources);
}

ObjectTypeIndex& GetObjectTypeIndex()
{
    static ObjectTypeIndex index;
    return index;
}

void ObjectTypeIndex::OnItemAdded(uint64_t containerId, uint64_t itemId)
{
    const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
    if (item == nullptr || !IsTypeIndexable(*item) || !IsCarriedByPlayer(itemId))
        return;
    const uint32_t specialId = TypeIndexSpecialIdOf(*item);
    std::vector<ContainerEntry>& entries = m_kinds[specialId];
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const ContainerEntry& e) { return e.containerId == containerId; });
    if (entry == entries.end())
    {
        entries.push_back({containerId, {itemId}, item->GetAmount(), specialId});
    }
    else if (std::find(entry->itemIds.begin(), entry->itemIds.end(), itemId) != entry->itemIds.end())
    {
        entry->totalAmount = SumTypeIndexAmounts(entry->itemIds);
    }
    else
    {
        entry->itemIds.push_back(itemId);
        entry->totalAmount += item->GetAmount();
    }
    Publish(specialId);
}

void ObjectTypeIndex::OnItemRemoved(uint64_t containerId, uint64_t itemId)
{
    const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
    if (item == nullptr)
    {
        RemoveLostItem(containerId, itemId);
        return;
    }
    if (!IsTypeIndexable(*item))
        return;
    const uint32_t specialId = TypeIndexSpecialIdOf(*item);
    const auto kind = m_kinds.find(specialId);
    if (kind == m_kinds.end())
        return;
    std::vector<ContainerEntry>& entries = kind->second;
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const ContainerEntry& e) { return e.containerId == containerId; });
    if (entry == entries.end())
        return;
    const auto listed = std::find(entry->itemIds.begin(), entry->itemIds.end(), itemId);
    if (listed != entry->itemIds.end())
    {
        entry->itemIds.erase(listed);
        // An amount that grew since the item arrived would take the total below zero.
        const uint32_t amount = item->GetAmount();
        entry->totalAmount =
            entry->totalAmount >= amount ? entry->totalAmount - amount : SumTypeIndexAmounts(entry->itemIds);
    }
    if (entry->itemIds.empty())
        entries.erase(entry);
    if (entries.empty())
        m_kinds.erase(kind);
    Publish(specialId);
}

void ObjectTypeIndex::RemoveLostItem(uint64_t containerId, uint64_t itemId)
{
    // The kind of a vanished item is unknown: a stale id would make every use of its kind fail
    // while other items of it remain.
    std::vector<uint32_t> changed;
    for (auto kind = m_kinds.begin(); kind != m_kinds.end();)
    {
        std::vector<ContainerEntry>& entries = kind->second;
        bool touched = false;
        for (auto entry = entries.begin(); entry != entries.end();)
        {
            const auto listed = std::find(entry->itemIds.begin(), entry->itemIds.end(), itemId);
            if (entry->containerId != containerId || listed == entry->itemIds.end())
            {
                ++entry;
                continue;
            }
            touched = true;
            entry->itemIds.erase(listed);
            entry->totalAmount = SumTypeIndexAmounts(entry->itemIds);
            entry = entry->itemIds.empty() ? entries.erase(entry) : entry + 1;
        }
        if (touched)
            changed.push_back(kind->first);
        kind = entries.empty() ? m_kinds.erase(kind) : std::next(kind);
    }
    for (uint32_t specialId : changed)
        Publish(specialId);
}

uint64_t ObjectTypeIndex::GetNextObjectId(uint32_t specialId) const
{
    if (const uint64_t worn = FindWornItemOfKind(specialId))
        return worn;
    if (const std::vector<ContainerEntry>* entries = FindKind(specialId))
    {
        for (const ContainerEntry& entry : *entries)
        {
            if (!entry.itemIds.empty() && entry.itemIds.front() != 0)
                return entry.itemIds.front();
        }
    }
    return 0;
}

uint32_t ObjectTypeIndex::GetObjectTypeQuantity(uint32_t specialId) const
{
    if (specialId < 0x10000)
        return 0;
    uint32_t count = FindWornItemOfKind(specialId) != 0 ? 1 : 0;
    if (const std::vector<ContainerEntry>* entries = FindKind(specialId))
    {
        for (const ContainerEntry& entry : *entries)
            count += entry.totalAmount;
    }
    return count;
}

const std::vector<ObjectTypeIndex::ContainerEntry>* ObjectTypeIndex::FindKind(uint32_t specialId) const
{
    const auto kind = m_kinds.find(specialId);
    return kind != m_kinds.end() ? &kind->second : nullptr;
}

void ObjectTypeIndex::Publish(uint32_t specialId)
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
        gameInterface->UpdateMiniModel(specialId, kMiniModelObjectTypeQuantity);
}
} // namespace qm_actions
