// The drag slot: presses, the start and end of drags, the quantity answer, the server's answers
// and the three messages.
#include "game_ui/items/DragSlot.h"

#include "files/gamedata/GameData.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/NamedWindows.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "render/components/HueManager.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qm_items
{
namespace
{
constexpr uint8_t kPickUpItemRequest = 0x07;
constexpr uint8_t kDropItemRequest = 0x08;
constexpr uint8_t kWearItemRequest = 0x13;
constexpr uint8_t kPickUpRefused = 0x27;
constexpr uint8_t kDropAccepted = 0x29;
constexpr uint8_t kDropRefused = 0x28;
constexpr uint32_t kForbiddenPickUpType = 8270;
constexpr int32_t kPickUpRange = 8;
constexpr int32_t kPressSlack = 2;
constexpr double kPressHoldSeconds = 2.0;
constexpr uint64_t kFlagStacks = 0x800;
constexpr float kDragItemScale = 1.2f;
constexpr uint32_t kUpdateActionItemEvent = 0x1000A;
constexpr uint32_t kRefusalTextBase = 3000267;
constexpr uint8_t kRefusalEndOnly = 5;
constexpr uint8_t kRefusalsWithText = 5;
constexpr int32_t kChatSystemChannel = 1;
constexpr const char* kDragWindow = "DragWindow";
constexpr const char* kDragWindowTemplate = "DragWindowTemplate";
constexpr const char* kQuantityWindow = "GenericQuantityWindow";
constexpr const char* kQuantityWindowTemplate = "GenericQuantityWindowTemplate";
constexpr const char* kRootWindow = "Root";

DragSlot* g_dragSlot = nullptr;

bool DragPath(const char* dotted, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, dotted);
}

void SetDragInt(const char* dotted, int32_t value)
{
    LuaVariablePath path;
    if (DragPath(dotted, path))
        ScriptVarSetInt(path, value);
}

void SetDragUInt(const char* dotted, uint32_t value)
{
    LuaVariablePath path;
    if (DragPath(dotted, path))
        ScriptVarSetUInt(path, value);
}

void SetDragFloat(const char* dotted, float value)
{
    LuaVariablePath path;
    if (DragPath(dotted, path))
        ScriptVarSetFloat(path, value);
}

void SetDragString(const char* dotted, const std::string& value)
{
    LuaVariablePath path;
    if (DragPath(dotted, path))
        ScriptVarSetStringObject(path, value);
}

void CreateInterfaceWindow(const char* name, const char* templateName)
{
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
        ui->CreateWindowFromTemplate(name, templateName, kRootWindow, true);
}

void DestroyInterfaceWindow(const char* name, bool deferred)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    if (CorvUi::Window* window = ui != nullptr ? ui->FindWindow(name) : nullptr)
        ui->DestroyWindow(window, deferred);
}

bool IsRefusedLayer(int32_t layer)
{
    return layer == 11 || layer == 15 || layer == 16 || layer == 25;
}
} // namespace

int32_t DefaultActionTargetType(int32_t actionType, uint32_t actionId)
{
    constexpr int32_t kCastSpell = 1;
    if (actionType != kCastSpell)
        return 2;
    const AbilityRecord* row = FindAbilityRecord(actionId);
    // A spell the table does not know gives no target type at all.
    if (row == nullptr)
        return -1;
    const std::string target(row->targetMode);
    if (target == "Current")
        return 1;
    if (target == "Self")
        return 3;
    return 2;
}

DragSlot::DragSlot() = default;

DragSlot::~DragSlot()
{
    if (m_holdsIcon)
        GetService<IDragSlotArt>().ReleaseTileArtIcon(m_iconArtId);
    // The connection must not call into a gone slot.
    if (const std::shared_ptr<GameServerConnection> bound = m_boundConnection.lock();
        bound != nullptr && bound == GetGameServerConnection())
    {
        RegisterMessageHandler(kPickUpRefused, nullptr);
        RegisterMessageHandler(kDropAccepted, nullptr);
        RegisterMessageHandler(kDropRefused, nullptr);
    }
}

void DragSlot::SetDragType(int32_t state)
{
    SetDragInt("SystemData.DragItem.DragType", state);
}

void DragSlot::RegisterHandlers(LuaScriptHost* host)
{
    SetDragInt("SystemData.DragItem.TYPE_NONE", kDragNone);
    SetDragInt("SystemData.DragItem.TYPE_ITEM", kDragItem);
    SetDragInt("SystemData.DragItem.TYPE_ACTION", kDragAction);
    SetDragType(kDragNone);
    SetDragInt("SystemData.DragSource.SOURCETYPE_CONTAINER", kSourceContainer);
    SetDragInt("SystemData.DragSource.SOURCETYPE_PAPERDOLL", kSourcePaperdoll);
    SetDragInt("SystemData.DragSource.SOURCETYPE_OBJECT", kSourceObject);
    if (host != nullptr)
        RegisterDragSlotLuaFunctions(*host);
    BindMessageHandlers();
}

void DragSlot::BindMessageHandlers()
{
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    if (connection == nullptr || connection == m_boundConnection.lock())
        return;
    RegisterMessageHandler(kPickUpRefused, MakeClassCallback(this, &DragSlot::OnPickUpRefused));
    RegisterMessageHandler(kDropAccepted, MakeClassCallback(this, &DragSlot::OnDropAnswer));
    RegisterMessageHandler(kDropRefused, MakeClassCallback(this, &DragSlot::OnDropAnswer));
    m_boundConnection = connection;
}

// ---- Presses -----------------------------------------------------------------------------------

void DragSlot::SetObjectMouseClickData(int32_t x, int32_t y, uint64_t objectId, int32_t source)
{
    // A multi (a house, a boat) is never dragged.
    if (const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
        object != nullptr && object->HasComponent(kComponentMulti))
        return;
    m_click.time = GetService<IDragSlotShell>().GetTimeSeconds();
    m_click.x = x;
    m_click.y = y;
    m_click.objectId = objectId;
    m_click.action.reset();
    m_click.kind = 1;
    m_click.source = source;
    m_click.travelX = 0;
    m_click.travelY = 0;
}

void DragSlot::SetActionMouseClickData(int32_t x, int32_t y, int32_t actionType, uint32_t actionId,
                                       uint32_t iconId)
{
    IDragSlotShell& shell = GetService<IDragSlotShell>();
    IDragSlotUserActions& actions = GetService<IDragSlotUserActions>();
    const int32_t targetType = DefaultActionTargetType(actionType, actionId);
    if (targetType < 0)
        return;
    UserActionPtr action = actions.CreateAction(actionType);
    if (action == nullptr)
        return;
    action->SetId(actionId);
    action->SetIconId(iconId);
    action->SetTargetType(targetType);
    m_click.time = shell.GetTimeSeconds();
    m_click.x = x;
    m_click.y = y;
    m_click.action = std::move(action);
    m_click.kind = 2;
    m_click.source = kSourceNewAction;
    m_click.travelX = 0;
    m_click.travelY = 0;
}

UserActionPtr DragSlot::FindSlotAction(int32_t hotbarId, int32_t itemIndex, int32_t subIndex)
{
    IDragSlotHotbar& hotbar = GetService<IDragSlotHotbar>();
    if (hotbarId == kMacroListHotbar)
        return hotbar.IsMacro(itemIndex) ? hotbar.GetMacroStep(itemIndex, subIndex) : nullptr;
    return hotbar.GetHotbarItem(hotbarId, itemIndex);
}

void DragSlot::SetExistingActionMouseClickData(int32_t x, int32_t y, int32_t hotbarId, int32_t itemIndex,
                                               int32_t subIndex)
{
    UserActionPtr action = FindSlotAction(hotbarId, itemIndex, subIndex);
    if (action == nullptr)
        return;
    m_click.time = GetService<IDragSlotShell>().GetTimeSeconds();
    m_click.x = x;
    m_click.y = y;
    m_click.action = std::move(action);
    m_click.kind = 2;
    m_click.source = kSourceExistingAction;
    m_click.hotbarId = hotbarId;
    m_click.itemIndex = itemIndex;
    m_click.subIndex = subIndex;
    m_click.travelX = 0;
    m_click.travelY = 0;
}

void DragSlot::ClearMouseClickData()
{
    m_click.action.reset();
    m_click.kind = 0;
}

void DragSlot::Update()
{
    BindMessageHandlers();
    if (m_click.kind == 0 || m_state != kDragNone)
        return;
    IDragSlotShell& shell = GetService<IDragSlotShell>();
    int32_t x = 0;
    int32_t y = 0;
    if (!shell.GetCursorPosition(x, y))
    {
        x = m_click.x;
        y = m_click.y;
    }
    const bool still = x >= m_click.x - kPressSlack && x <= m_click.x + kPressSlack &&
                       y >= m_click.y - kPressSlack && y <= m_click.y + kPressSlack;
    if (still && shell.GetTimeSeconds() - m_click.time <= kPressHoldSeconds)
        return;
    TurnPressIntoDrag();
}

void DragSlot::PointerMoved(int32_t dx, int32_t dy)
{
    if (m_click.kind == 0 || m_state != kDragNone)
        return;
    // Summed in 64 bits and kept within the slack's reach of overflow.
    const auto sum = [](int32_t travel, int32_t step)
    { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{travel} + step, -1000000, 1000000)); };
    m_click.travelX = sum(m_click.travelX, dx);
    m_click.travelY = sum(m_click.travelY, dy);
    if (std::abs(m_click.travelX) <= kPressSlack && std::abs(m_click.travelY) <= kPressSlack)
        return;
    TurnPressIntoDrag();
}

void DragSlot::TurnPressIntoDrag()
{
    IDragSlotShell& shell = GetService<IDragSlotShell>();
    IDragSlotHotbar& hotbar = GetService<IDragSlotHotbar>();
    if (m_click.kind == 1)
    {
        const std::shared_ptr<IQMObject> object = FindWorldObject(m_click.objectId);
        if (object == nullptr)
            return;
        const uint16_t amount = object->GetStackAmount();
        const bool shift = shell.IsShiftHeld();
        const bool holdShift = shell.HoldShiftToUnstack();
        if (amount >= 2 && (object->GetFlags() & kFlagStacks) != 0 && shift == holdShift)
        {
            SetDragUInt("SystemData.DragItem.GenericQuantity", amount);
            DestroyInterfaceWindow(kQuantityWindow, false);
            CreateInterfaceWindow(kQuantityWindow, kQuantityWindowTemplate);
            m_quantityObject = m_click.objectId;
            m_quantityPending = true;
        }
        else
        {
            StartItemDrag(m_click.objectId, amount);
        }
        ClearMouseClickData();
        return;
    }

    if (m_click.kind == 2)
    {
        const UserActionPtr action = m_click.action;
        StartActionDrag(action);
        if (m_click.source == kSourceExistingAction)
        {
            if (m_click.hotbarId == kMacroListHotbar)
            {
                if (hotbar.IsMacro(m_click.itemIndex))
                    hotbar.RemoveMacroStep(m_click.itemIndex, m_click.subIndex);
            }
            else
            {
                hotbar.RemoveHotbarItem(m_click.hotbarId, m_click.itemIndex);
            }
            SetDragInt("SystemData.UpdateActionItem.hotbarId", m_click.hotbarId);
            SetDragInt("SystemData.UpdateActionItem.itemIndex", m_click.itemIndex);
            SetDragInt("SystemData.UpdateActionItem.subIndex", m_click.subIndex);
            if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
                ui->QueueEvent(kUpdateActionItemEvent);
        }
        ClearMouseClickData();
    }
}

// ---- Item drags --------------------------------------------------------------------------------

bool DragSlot::CanPickUp(const std::shared_ptr<IQMObject>& object)
{
    if (object == nullptr || ObjectIdHigh(object->GetId()) != 0 || object->IsMobile() ||
        object->GetType() == kForbiddenPickUpType)
        return false;
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    return player != nullptr && object->IsInRange(kPickUpRange, player) && object->IsMovable();
}

bool DragSlot::FindWearerAndLayer(const IQMObject& object, bool paperdollRule, uint64_t& wearer,
                                  int32_t& layer)
{
    layer = 0;
    wearer = object.GetWearerId();
    if (wearer == 0)
        return true;
    // Another character's paperdoll lends its items only when the server flagged it.
    if (paperdollRule && m_click.source == kSourcePaperdoll && wearer != GetWorldPlayerId() &&
        !qm_interface::IsPaperdollFlagged(wearer))
        return false;
    const std::shared_ptr<IQMObject> mobile = FindWorldObject(wearer);
    if (mobile == nullptr)
    {
        wearer = 0;
        return true;
    }
    const auto equipment =
        std::dynamic_pointer_cast<QMObjectComponentEquipment>(mobile->GetComponent(kComponentEquipment));
    layer = equipment != nullptr ? equipment->FindLayerOfItem(object.GetId())
                                 : QMObjectComponentEquipment::kScannedLayers;
    return !IsRefusedLayer(layer);
}

void DragSlot::FillRecord(const IQMObject& object, uint16_t amount, uint64_t wearer, int32_t layer)
{
    const QMCellPosition cell = object.GetPosition();
    const NiPoint3 world = object.GetWorldPosition();
    m_record.x = cell.x;
    m_record.y = cell.y;
    m_record.z = cell.z;
    m_record.worldX = world.x;
    m_record.worldY = world.y;
    m_record.worldZ = world.z;
    m_record.type = static_cast<uint16_t>(object.GetType());
    m_record.artId = static_cast<uint16_t>(object.GetDisplayGraphic());
    m_record.statusFlags = object.GetStatusFlags();
    m_record.id = object.GetId();
    m_record.hue = object.GetHue();
    m_record.dragAmount = amount;
    m_record.objectAmount = object.GetStackAmount();
    m_record.flags = object.GetFlags();
    m_record.container = object.GetContainerId();
    m_record.wearer = wearer;
    m_record.layer = layer;
    m_record.gridIndex = static_cast<int32_t>(object.GetGridIndex());
}

void DragSlot::WriteDragItemVariables()
{
    SetDragType(kDragItem);
    SetDragUInt("SystemData.DragItem.itemId", ObjectIdLow(m_record.id));
    SetDragUInt("SystemData.DragItem.itemType", m_record.type);
    SetDragUInt("SystemData.DragItem.itemContainerId", ObjectIdLow(m_record.container));
    SetDragInt("SystemData.DragItem.itemEqPos", m_record.layer);
    SetDragUInt("SystemData.DragItem.itemHueId", m_record.hue);
    uint8_t rgba[4] = {255, 255, 255, 255};
    HueManager::GetHueColor(m_record.hue, rgba[0], rgba[1], rgba[2], rgba[3]);
    SetDragUInt("SystemData.DragItem.itemHue.r", rgba[0]);
    SetDragUInt("SystemData.DragItem.itemHue.g", rgba[1]);
    SetDragUInt("SystemData.DragItem.itemHue.b", rgba[2]);
    SetDragUInt("SystemData.DragItem.itemHue.a", rgba[3]);
    DragArtIcon icon;
    m_holdsIcon = GetService<IDragSlotArt>().GetLegacyTileArtIcon(m_record.artId, icon);
    m_iconArtId = m_record.artId;
    if (!m_holdsIcon)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "%08d_LegacyTileArt", static_cast<int>(m_record.artId));
        icon = DragArtIcon{name, 0, 0};
    }
    SetDragString("SystemData.DragItem.itemName", icon.name);
    SetDragFloat("SystemData.DragItem.itemScale", kDragItemScale);
    SetDragFloat("SystemData.DragItem.itemWidth", static_cast<float>(icon.width) * kDragItemScale);
    SetDragFloat("SystemData.DragItem.itemHeight", static_cast<float>(icon.height) * kDragItemScale);
}

void DragSlot::StartItemDrag(uint64_t objectId, uint16_t amount)
{
    if (m_state != kDragNone)
        return;
    const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
    if (!CanPickUp(object))
        return;
    if (object->GetStackAmount() < amount || amount == 0)
        amount = object->GetStackAmount();
    uint64_t wearer = 0;
    int32_t layer = 0;
    if (!FindWearerAndLayer(*object, true, wearer, layer))
        return;
    m_state = kDragItem;
    FillRecord(*object, amount, wearer, layer);
    // While it is dragged the item is not in the client's world.
    if (IObjectDirectory* objects = ServiceSlot<IObjectDirectory>::GetInstalled())
        objects->DeleteObject(objectId);
    WriteDragItemVariables();
    SendDragMessage(BuildPickUpItemRequest(ObjectIdLow(objectId), amount));
    CreateInterfaceWindow(kDragWindow, kDragWindowTemplate);
}

void DragSlot::StartActionDrag(const UserActionPtr& action)
{
    m_state = kDragAction;
    m_record.action = action;
    SetDragType(kDragAction);
    if (action != nullptr)
    {
        SetDragInt("SystemData.DragItem.actionType", action->GetType());
        SetDragUInt("SystemData.DragItem.actionId", action->GetId());
        SetDragUInt("SystemData.DragItem.actionIconId", action->GetIconId());
    }
    CreateInterfaceWindow(kDragWindow, kDragWindowTemplate);
}

void DragSlot::EndDrag()
{
    DestroyInterfaceWindow(kDragWindow, false);
    SetDragType(kDragNone);
    if (m_state == kDragItem && m_holdsIcon)
    {
        GetService<IDragSlotArt>().ReleaseTileArtIcon(m_iconArtId);
        m_holdsIcon = false;
    }
    if (m_state == kDragAction)
        m_record.action.reset();
    m_state = kDragNone;
}

void DragSlot::CancelDrag()
{
    if (m_state == kDragItem)
        DropObjectToSource();
    if (m_state != kDragNone)
        EndDrag();
}

void DragSlot::QuantityRequestResult(uint16_t quantity)
{
    if (m_quantityPending && quantity != 0)
        StartItemDrag(m_quantityObject, quantity);
    m_quantityPending = false;
    // The answer comes from the window's own script, which is still running.
    DestroyInterfaceWindow(kQuantityWindow, true);
}

void DragSlot::SendDrop(uint64_t itemId, int32_t x, int32_t y, int32_t z, int32_t gridIndex,
                        uint64_t containerId)
{
    SendDragMessage(BuildDropItemRequest(ObjectIdLow(itemId), x, y, z, gridIndex, ObjectIdLow(containerId)));
    EndDrag();
}

// ---- Server answers ----------------------------------------------------------------------------

void DragSlot::OnPickUpRefused(QMNetMessageReceivePtr message)
{
    uint8_t reason = 0;
    if (message != nullptr)
        message->ReadUInt8(reason);
    if (reason != kRefusalEndOnly)
    {
        IDragSlotWorld& world = GetService<IDragSlotWorld>();
        if (m_record.container != 0)
            world.RestoreToContainer(m_record);
        else if (m_record.wearer != 0)
            world.RestoreToWearer(m_record);
        else
            world.RestoreToGround(m_record);
    }
    EndDrag();
    if (reason < kRefusalsWithText)
        qm_interface::AddChatTextFromTid(kRefusalTextBase + reason, kChatSystemChannel);
}

void DragSlot::OnDropAnswer(QMNetMessageReceivePtr)
{
    if (m_state == kDragItem)
        EndDrag();
}

// ---- Messages ----------------------------------------------------------------------------------

QMNetMessageSendPtr BuildPickUpItemRequest(uint32_t itemId, uint16_t amount)
{
    QMNetMessageSendPtr message = CreateGameMessage(kPickUpItemRequest, false);
    message->WriteUInt32(itemId);
    message->WriteUInt16(amount);
    return message;
}

QMNetMessageSendPtr BuildDropItemRequest(uint32_t itemId, int32_t x, int32_t y, int32_t z, int32_t gridIndex,
                                         uint32_t containerId)
{
    QMNetMessageSendPtr message = CreateGameMessage(kDropItemRequest, false);
    message->WriteUInt32(itemId);
    message->WriteUInt16(static_cast<uint16_t>(x));
    message->WriteUInt16(static_cast<uint16_t>(y));
    message->WriteUInt8(static_cast<uint8_t>(z));
    message->WriteUInt8(static_cast<uint8_t>(gridIndex));
    message->WriteUInt32(containerId);
    return message;
}

QMNetMessageSendPtr BuildWearItemRequest(uint32_t itemId, int32_t layer, uint32_t mobileId)
{
    QMNetMessageSendPtr message = CreateGameMessage(kWearItemRequest, false);
    message->WriteUInt32(itemId);
    message->WriteUInt8(static_cast<uint8_t>(layer));
    message->WriteUInt32(mobileId);
    return message;
}

void SendDragMessage(const QMNetMessageSendPtr& message)
{
    if (const auto connection = GetGameServerConnection())
        connection->Send(message);
}

// ---- The global slot ---------------------------------------------------------------------------

DragSlot* CreateDragSlot()
{
    if (g_dragSlot == nullptr)
        g_dragSlot = new DragSlot();
    return g_dragSlot;
}

DragSlot* GetDragSlot()
{
    return g_dragSlot;
}

void DestroyDragSlot()
{
    delete g_dragSlot;
    g_dragSlot = nullptr;
}
} // namespace qm_items
