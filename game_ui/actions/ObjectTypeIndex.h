// The index of the items the player carries by kind (object type and hue) and by the container
// that holds them, with the total amount per container: what a hotbar slot of "any potion of this
// kind" uses and counts without walking the containers. Kept current by the container components
// as items come and go, emptied when play ends; derived data, never saved. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qm_actions
{
// A kind of item in one number: object type in the high 16 bits, hue in the low 16 bits.
constexpr uint32_t MakeSpecialId(uint32_t type, uint32_t hue)
{
    return (type & 0xFFFF) << 16 | (hue & 0xFFFF);
}

// The mini-model that shows a kind's quantity; its instance id is the special id.
constexpr int32_t kMiniModelObjectTypeQuantity = 30;

class ObjectTypeIndex
{
public:
    // One container's items of one kind, in arrival order.
    struct ContainerEntry
    {
        uint64_t containerId = 0;
        std::vector<uint64_t> itemIds;
        uint32_t totalAmount = 0;
        uint32_t specialId = 0;
    };

    // An item has just joined the container's list: recorded when it is carried (in the
    // backpack or the containers worn on layers 20 and 12, at any depth).
    void OnItemAdded(uint64_t containerId, uint64_t itemId);
    // An item is leaving the container; one whose object is gone is taken out of every entry of
    // that container.
    void OnItemRemoved(uint64_t containerId, uint64_t itemId);
    // The object to use for the kind: the first worn one (layers 0-25), else the first item of
    // the oldest container entry; 0 when there is none.
    uint64_t GetNextObjectId(uint32_t specialId) const;
    // 1 for a worn item of the kind plus the carried amounts; 0 for a kind of type 0.
    uint32_t GetObjectTypeQuantity(uint32_t specialId) const;
    // Forgets everything (play ended).
    void Clear() { m_kinds.clear(); }

    // The entries of a kind in creation order; null when the kind is not carried.
    const std::vector<ContainerEntry>* FindKind(uint32_t specialId) const;

private:
    static void Publish(uint32_t specialId);
    void RemoveLostItem(uint64_t containerId, uint64_t itemId);

    std::map<uint32_t, std::vector<ContainerEntry>> m_kinds;
};

// The program's index.
ObjectTypeIndex& GetObjectTypeIndex();
// The index as the ObjectTypeQuantity mini-model's source, set among the mini-models' game
// sources and taken out again.
void InstallObjectTypeModelSource();
void RemoveObjectTypeModelSource();
} // namespace qm_actions
