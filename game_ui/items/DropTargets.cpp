// The drag slot's drop targets: objects, containers (with their legacy layout), paperdolls, the
// world, the item's own place, hotbar and macro slots, and the pick-ups without a drag.
#include "game_ui/items/DragSlot.h"

#include "files/gamedata/GameData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <cmath>
#include <cstdlib>

namespace qm_items
{
namespace
{
constexpr int32_t kDropRange = 8;
constexpr int32_t kWorldDropReach = 3;
constexpr uint64_t kFlagStacksOnDrop = 0x800;
constexpr uint64_t kFlagWearable = 0x400000;
constexpr uint64_t kFlagContainerItem = 0x200000;
constexpr uint64_t kFlagSurface = 0x200;
constexpr uint64_t kFlagBlocksDrop = 0x40;
constexpr uint32_t kGroundContainer = 0xFFFFFFFF;
constexpr int32_t kDefaultSlotsWide = 5;
constexpr int32_t kDefaultSlotsHigh = 25;
constexpr int32_t kNoLayer = 26;
constexpr uint32_t kForbiddenMoveType = 8270;

std::shared_ptr<QMObjectComponentContainer> DropContainerOf(const std::shared_ptr<IQMObject>& object)
{
    return object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentContainer>(
                                   object->GetComponent(kComponentContainer))
                             : nullptr;
}

std::shared_ptr<QMObjectComponentEquipment> DropEquipmentOf(const std::shared_ptr<IQMObject>& object)
{
    return object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentEquipment>(
                                   object->GetComponent(kComponentEquipment))
                             : nullptr;
}

// A SystemData number truncated to an integer; the fallback when it cannot be read.
int32_t ReadActiveContainerNumber(const char* dotted, int32_t fallback)
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    LuaData value(LuaData::kNumber);
    if (host == nullptr || !host->MakeVariablePath(0, path, dotted) ||
        !host->ReadAtPath(path, LuaData::kNumber, value))
        return fallback;
    return ScriptNumberClamped<int32_t>(value.GetNumber());
}

void SendWearRequest(uint64_t itemId, int32_t layer, uint64_t mobileId)
{
    SendDragMessage(BuildWearItemRequest(ObjectIdLow(itemId), layer, ObjectIdLow(mobileId)));
}
} // namespace

bool DragSlot::DropOnObject(int32_t x, int32_t y, int32_t gridIndex, const std::shared_ptr<IQMObject>& target)
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    if (player == nullptr || target == nullptr || !target->IsInRange(kDropRange, player))
        return false;
    if (target->IsMobile() || target->HasComponent(kComponentContainer))
    {
        SendDrop(m_record.id, x, y, 0, gridIndex, target->GetId());
        return true;
    }
    const bool targetStacks = (target->GetFlags() & kFlagStacksOnDrop) != 0;
    const bool draggedStacks = (m_record.flags & kFlagStacksOnDrop) != 0;
    if (target->GetStackAmount() != 0 && targetStacks && m_record.dragAmount != 0 && draggedStacks &&
        target->GetHue() == m_record.hue && static_cast<uint16_t>(target->GetType()) == m_record.type)
    {
        const QMCellPosition cell = target->GetPosition();
        SendDrop(m_record.id, cell.x, cell.y, cell.z, static_cast<int32_t>(target->GetGridIndex()),
                 target->GetId());
        return true;
    }
    if (target->GetContainerId() != 0)
    {
        SendDrop(m_record.id, x, y, 0, gridIndex, target->GetContainerId());
        return true;
    }
    return false;
}

bool DragSlot::DropObjectToObject(uint64_t objectId, int32_t x, int32_t y, int32_t gridIndex)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
    if (object == nullptr)
        return false;
    if (object->HasComponent(kComponentContainer))
    {
        x = -1;
        y = -1;
    }
    return DropOnObject(x, y, gridIndex, object);
}

bool DragSlot::DropObjectToContainer(uint64_t containerId, int32_t x, int32_t y, int32_t gridIndex)
{
    if (gridIndex < -1)
        gridIndex = m_record.gridIndex;
    const std::shared_ptr<IQMObject> containerObject = FindWorldObject(containerId);
    const std::shared_ptr<QMObjectComponentContainer> container = DropContainerOf(containerObject);
    if (x == 0 && y == 0 && container != nullptr)
    {
        if (const LegacyContainerRecord* layout = FindLegacyContainerRecord(container->GetGumpId()))
        {
            const int32_t width = layout->right - layout->left;
            const int32_t height = layout->bottom - layout->top;
            if (gridIndex > 0)
            {
                const int32_t wide =
                    ReadActiveContainerNumber("SystemData.ActiveContainer.SlotsWide", kDefaultSlotsWide);
                const int32_t high =
                    ReadActiveContainerNumber("SystemData.ActiveContainer.SlotsHigh", kDefaultSlotsHigh);
                // No grid yet (the scripts set it) or an empty layout: the layout's corner.
                if (wide <= 0 || high <= 0)
                {
                    x = layout->left;
                    y = layout->top;
                }
                else
                {
                    const auto cellWidth =
                        static_cast<int32_t>(static_cast<float>(width) / static_cast<float>(wide));
                    const auto cellHeight =
                        static_cast<int32_t>(static_cast<float>(height) / static_cast<float>(high));
                    x = layout->left + (gridIndex % wide) * cellWidth;
                    y = layout->top + ((gridIndex + 1) / wide) * cellHeight;
                }
            }
            else if (width <= 0 || height <= 0)
            {
                x = layout->left;
                y = layout->top;
            }
            else
            {
                IDragSlotShell& shell = GetService<IDragSlotShell>();
                const int32_t first = shell.NextRandom();
                const int32_t second = shell.NextRandom();
                x = first % width;
                y = second % height;
            }
        }
    }
    if (containerObject == nullptr)
        return false;
    return DropOnObject(x, y, gridIndex, containerObject);
}

bool DragSlot::DropObjectToPaperdoll(uint64_t mobileId)
{
    const std::shared_ptr<IQMObject> mobile = FindWorldObject(mobileId);
    if (mobile == nullptr)
        return true;
    const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(m_record.type);
    const int32_t layer =
        definition != nullptr ? static_cast<int32_t>(definition->GetProperty(kPropertySlot)) : kNoLayer;
    const std::shared_ptr<QMObjectComponentEquipment> equipment = DropEquipmentOf(mobile);
    if ((m_record.flags & kFlagWearable) != 0 && equipment != nullptr && layer >= 0 && layer < kNoLayer &&
        equipment->GetLayerItem(layer) == 0)
    {
        SendWearRequest(m_record.id, layer, mobileId);
        EndDrag();
    }
    return true;
}

void DragSlot::DropObjectToPaperdollEquipment(uint64_t objectId)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
    if (object == nullptr)
        return;
    if ((object->GetFlags() & kFlagContainerItem) != 0)
        SendDrop(m_record.id, -1, -1, -1, -1, objectId);
    else
        DropObjectToPaperdoll(object->GetWearerId());
}

bool DragSlot::DropObjectToSource()
{
    if (m_record.layer != 0)
    {
        DropObjectToPaperdoll(m_record.wearer);
        return true;
    }
    if (m_record.container != 0)
        return DropObjectToContainer(m_record.container, m_record.x, m_record.y, m_record.gridIndex);
    return false;
}

bool DragSlot::DropOnWorld()
{
    if (m_state != kDragItem)
        return false;
    IDragSlotWorld& world = GetService<IDragSlotWorld>();
    DragPickTarget pick;
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    if (!world.GetPickTarget(pick) || pick.objects.empty() || player == nullptr)
        return false;
    for (const std::shared_ptr<IQMObject>& object : pick.objects)
    {
        if (object != nullptr && ObjectIdHigh(object->GetId()) == 0 && DropOnObject(-1, -1, -1, object))
            return true;
    }
    const QMCellPosition at = player->GetPosition();
    // Out of reach, out of sight or blocked: the click is used and the item stays dragged.
    if (std::abs(pick.x - at.x) > kWorldDropReach || std::abs(pick.y - at.y) > kWorldDropReach)
        return true;
    if (!world.HasLineOfSight(at.x, at.y, at.z, pick.x, pick.y, pick.z))
        return true;
    std::shared_ptr<IQMObject> surface;
    for (const std::shared_ptr<IQMObject>& object : pick.objects)
    {
        if (object == nullptr)
            continue;
        if ((object->GetFlags() & kFlagSurface) != 0)
        {
            surface = object;
            break;
        }
        if ((object->GetFlags() & kFlagBlocksDrop) != 0)
            return true;
    }
    const int32_t z = surface != nullptr ? surface->GetPosition().z + surface->GetHeight()
                                         : world.GetTerrainAverageZ(pick.x, pick.y);
    SendDrop(m_record.id, pick.x, pick.y, z, 0, kGroundContainer);
    return true;
}

void DragSlot::AutoPickupObject(uint64_t objectId)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    if (object == nullptr || player == nullptr)
        return;
    const std::shared_ptr<QMObjectComponentEquipment> equipment = DropEquipmentOf(player);
    const uint64_t backpack =
        equipment != nullptr ? equipment->GetLayerItem(QMObjectComponentEquipment::kBackpackLayer) : 0;
    if (backpack == 0)
        return;
    uint64_t wearer = 0;
    int32_t layer = 0;
    if (!FindWearerAndLayer(*object, false, wearer, layer))
        return;
    const uint16_t amount = object->GetStackAmount();
    FillRecord(*object, amount, wearer, layer);
    SendDragMessage(BuildPickUpItemRequest(ObjectIdLow(objectId), amount));
    SendDragMessage(BuildDropItemRequest(ObjectIdLow(objectId), -1, -1, -1, -1, ObjectIdLow(backpack)));
}

bool DragSlot::MoveItemToContainer(uint64_t objectId, uint16_t amount, uint64_t containerId)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
    if (object == nullptr || ObjectIdHigh(objectId) != 0 || object->IsMobile() ||
        object->GetType() == kForbiddenMoveType)
        return false;
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    if (player == nullptr || DropContainerOf(FindWorldObject(containerId)) == nullptr)
        return false;
    if (!object->IsInRange(kDropRange, player) || !object->IsMovable())
        return false;
    const uint16_t own = object->GetStackAmount();
    // Unlike a drag, 0 asks for nothing rather than the whole stack.
    const uint16_t moved = (amount < own || own == 0) ? amount : own;
    uint64_t wearer = 0;
    int32_t layer = 0;
    if (!FindWearerAndLayer(*object, true, wearer, layer))
        return false;
    FillRecord(*object, moved, wearer, layer);
    SendDragMessage(BuildPickUpItemRequest(ObjectIdLow(objectId), moved));
    return DropObjectToObject(containerId, -1, -1, 0);
}

void DragSlot::SetHotbarItemAt(int32_t hotbarId, int32_t itemIndex, int32_t subIndex,
                               const UserActionPtr& action)
{
    IDragSlotHotbar& hotbar = GetService<IDragSlotHotbar>();
    if (hotbarId == kMacroListHotbar)
    {
        if (action != nullptr && hotbar.IsMacro(itemIndex) && action->GetType() != kActionMacro &&
            action->GetType() != kActionMacroReference)
            hotbar.InsertMacroStep(itemIndex, subIndex, action);
        return;
    }
    hotbar.SetHotbarItem(hotbarId, itemIndex, action);
}

bool DragSlot::DropAction(int32_t hotbarId, int32_t itemIndex, int32_t subIndex)
{
    IDragSlotUserActions& actions = GetService<IDragSlotUserActions>();
    IDragSlotHotbar& hotbar = GetService<IDragSlotHotbar>();
    UserActionPtr newAction;
    if (m_state == kDragAction)
    {
        newAction = m_record.action;
    }
    else if (m_state == kDragItem)
    {
        const uint64_t playerId = GetWorldPlayerId();
        IContainerQueries* containers = ServiceSlot<IContainerQueries>::GetInstalled();
        const bool worn = playerId != 0 && m_record.wearer == playerId;
        const bool carried = playerId != 0 && m_record.container != 0 && containers != nullptr &&
                             containers->GetTopmostContainer(m_record.container, true) == playerId;
        if (!worn && !carried)
            return false;
        const bool useItself = m_record.artId == 0x2100 || m_record.artId == 0xA407 ||
                               (m_record.flags & kFlagContainerItem) != 0;
        const int32_t actionType = useItself ? kActionUseItem : kActionUseObjectType;
        const uint32_t actionId =
            useItself ? ObjectIdLow(m_record.id)
                      : (static_cast<uint32_t>(m_record.type) << 16) | (m_record.hue & 0xFFFF);
        newAction = actions.CreateAction(actionType);
        if (newAction != nullptr)
        {
            newAction->SetId(actionId);
            newAction->SetIconId(m_record.type);
            newAction->SetTargetType(DefaultActionTargetType(actionType, actionId));
        }
        const uint64_t itemId = m_record.id;
        DropObjectToSource();
        if (hotbarId != kMacroListHotbar && actions.IsUiActionRequestPending())
            actions.SendUiActionRequest(actionType, itemId);
    }
    const UserActionPtr oldAction = hotbar.GetHotbarItem(hotbarId, itemIndex);
    SetHotbarItemAt(hotbarId, itemIndex, subIndex, newAction);
    EndDrag();
    // A drop onto an occupied slot swaps: the displaced action is dragged now.
    if (oldAction != nullptr)
        StartActionDrag(oldAction);
    return true;
}

bool DragSlot::PickupAction(int32_t hotbarId, int32_t itemIndex, int32_t subIndex)
{
    const UserActionPtr action = FindSlotAction(hotbarId, itemIndex, subIndex);
    if (action == nullptr)
        return false;
    StartActionDrag(action);
    return true;
}
} // namespace qm_items
