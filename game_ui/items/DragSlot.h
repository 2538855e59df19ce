// Drag and drop: the one drag slot turns a mouse press on an item or an action into a drag (with
// the quantity window for stacks), mirrors what is dragged into SystemData.DragItem and the
// window "DragWindow", sends the pick-up, drop and wear requests (0x07, 0x08, 0x13), answers the
// server's 0x27, 0x28 and 0x29, and drops onto containers, objects, paperdolls, the world and
// hotbar or macro slots. Made at interface start and reached through one global pointer by the
// Lua functions and the input routing. Main thread only.
#pragma once

#include "game_ui/actions/UserActionTypes.h"
#include "game_ui/items/DragSlotServices.h"
#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <memory>

class GameServerConnection;
class IQMObject;
class LuaScriptHost;

namespace qm_items
{
// Where a press happened.
constexpr int32_t kSourceContainer = 0;
constexpr int32_t kSourcePaperdoll = 1;
constexpr int32_t kSourceObject = 2;
constexpr int32_t kSourceExistingAction = 3;
constexpr int32_t kSourceNewAction = 4;

// What is dragged.
constexpr int32_t kDragNone = 0;
constexpr int32_t kDragItem = 1;
constexpr int32_t kDragAction = 2;

// The hotbar id that stands for the macro list, and the action types drag and drop makes or tests.
constexpr int32_t kMacroListHotbar = qm_actions::kMacroListHotbarId;
constexpr int32_t kActionUseItem = qm_actions::kTypeUseItem;
constexpr int32_t kActionUseObjectType = qm_actions::kTypeUseObjectType;
constexpr int32_t kActionMacro = qm_actions::kTypeMacro;
constexpr int32_t kActionMacroReference = qm_actions::kTypeMacroReference;

// A press that may become a drag.
struct MouseClickData
{
    double time = 0.0;
    int32_t x = 0;
    int32_t y = 0;
    uint64_t objectId = 0;
    UserActionPtr action;
    int32_t kind = 0; // 0 none, 1 an object, 2 an action
    int32_t source = 0;
    int32_t hotbarId = 0;
    int32_t itemIndex = 0;
    int32_t subIndex = 0;
    // The pointer's travel since the press, summed from its moves as the input reports them.
    int32_t travelX = 0;
    int32_t travelY = 0;
};

// The dragged object as it was at pick-up, to put it back and to build the drop.
struct DragItemRecord
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    float worldX = 0.0f;
    float worldY = 0.0f;
    float worldZ = 0.0f;
    uint16_t type = 0;
    uint16_t artId = 0;
    uint32_t statusFlags = 0;
    uint64_t id = 0;
    uint32_t hue = 0;
    uint16_t dragAmount = 0;
    uint16_t objectAmount = 0;
    uint64_t flags = 0;
    uint64_t container = 0;
    uint64_t wearer = 0;
    int32_t layer = 0;
    int32_t gridIndex = 0;
    UserActionPtr action;
};

// The action target types.
int32_t DefaultActionTargetType(int32_t actionType, uint32_t actionId);

class DragSlot
{
public:
    DragSlot();
    ~DragSlot();
    DragSlot(const DragSlot&) = delete;
    DragSlot& operator=(const DragSlot&) = delete;

    // The SystemData.DragItem and DragSource constants, the Lua functions and the message
    // handlers 0x27, 0x29 and 0x28.
    void RegisterHandlers(LuaScriptHost* host);
    // Once a frame: a recorded press becomes a drag past 2 pixels or after more than 2 seconds.
    void Update();
    // Each move of the pointer while a press is recorded: past 2 pixels of travel the press
    // becomes a drag at once, so that a release handled in the same frame finds it dragged.
    void PointerMoved(int32_t dx, int32_t dy);

    void SetObjectMouseClickData(int32_t x, int32_t y, uint64_t objectId, int32_t source);
    void SetActionMouseClickData(int32_t x, int32_t y, int32_t actionType, uint32_t actionId,
                                 uint32_t iconId);
    void SetExistingActionMouseClickData(int32_t x, int32_t y, int32_t hotbarId, int32_t itemIndex,
                                         int32_t subIndex);
    void ClearMouseClickData();

    void StartItemDrag(uint64_t objectId, uint16_t amount);
    void StartActionDrag(const UserActionPtr& action);
    void EndDrag();
    // A dragged item goes back where it came from; then whatever is dragged is dropped.
    void CancelDrag();
    void QuantityRequestResult(uint16_t quantity);

    // The drop targets.
    bool DropOnWorld();
    bool DropOnObject(int32_t x, int32_t y, int32_t gridIndex, const std::shared_ptr<IQMObject>& target);
    bool DropObjectToContainer(uint64_t containerId, int32_t x, int32_t y, int32_t gridIndex);
    bool DropObjectToObject(uint64_t objectId, int32_t x, int32_t y, int32_t gridIndex);
    bool DropObjectToPaperdoll(uint64_t mobileId);
    void DropObjectToPaperdollEquipment(uint64_t objectId);
    bool DropObjectToSource();
    bool DropAction(int32_t hotbarId, int32_t itemIndex, int32_t subIndex);
    bool PickupAction(int32_t hotbarId, int32_t itemIndex, int32_t subIndex);
    void AutoPickupObject(uint64_t objectId);
    bool MoveItemToContainer(uint64_t objectId, uint16_t amount, uint64_t containerId);
    void SendDrop(uint64_t itemId, int32_t x, int32_t y, int32_t z, int32_t gridIndex, uint64_t containerId);

    // The server's answers.
    void OnPickUpRefused(QMNetMessageReceivePtr message);
    void OnDropAnswer(QMNetMessageReceivePtr message);

    int32_t GetState() const { return m_state; }
    bool IsQuantityPending() const { return m_quantityPending; }
    uint64_t GetQuantityObject() const { return m_quantityObject; }
    const MouseClickData& GetClickData() const { return m_click; }
    const DragItemRecord& GetRecord() const { return m_record; }

private:
    // Wearer and layer of the object for a pick-up; false when it may not be picked up.
    bool FindWearerAndLayer(const IQMObject& object, bool paperdollRule, uint64_t& wearer, int32_t& layer);
    // The checks shared by a drag and a move: an ordinary item, in range of the player, movable.
    bool CanPickUp(const std::shared_ptr<IQMObject>& object);
    void FillRecord(const IQMObject& object, uint16_t amount, uint64_t wearer, int32_t layer);
    void SetHotbarItemAt(int32_t hotbarId, int32_t itemIndex, int32_t subIndex, const UserActionPtr& action);
    UserActionPtr FindSlotAction(int32_t hotbarId, int32_t itemIndex, int32_t subIndex);
    void WriteDragItemVariables();
    void SetDragType(int32_t state);
    void BindMessageHandlers();
    // The recorded press becomes a drag (or a quantity request).
    void TurnPressIntoDrag();

    int32_t m_state = kDragNone;
    uint64_t m_quantityObject = 0;
    bool m_quantityPending = false;
    MouseClickData m_click;
    DragItemRecord m_record;
    // The art id whose icon reference the drag holds.
    bool m_holdsIcon = false;
    uint32_t m_iconArtId = 0;
    // The game connection that holds the handlers; a new connection (after a log-in) gets them at
    // the next frame update.
    std::weak_ptr<GameServerConnection> m_boundConnection;
};

// The fourteen Lua functions over the global drag slot.
void RegisterDragSlotLuaFunctions(LuaScriptHost& host);

// The global drag slot (interface start to shutdown).
DragSlot* CreateDragSlot();
DragSlot* GetDragSlot();
void DestroyDragSlot();

// The messages, built for the game connection. -1 for x or y goes out as 0xFFFF, for z or the
// grid index as 0xFF.
QMNetMessageSendPtr BuildPickUpItemRequest(uint32_t itemId, uint16_t amount);
QMNetMessageSendPtr BuildDropItemRequest(uint32_t itemId, int32_t x, int32_t y, int32_t z, int32_t gridIndex,
                                         uint32_t containerId);
QMNetMessageSendPtr BuildWearItemRequest(uint32_t itemId, int32_t layer, uint32_t mobileId);
// Sends on the game connection; nothing without one.
void SendDragMessage(const QMNetMessageSendPtr& message);
} // namespace qm_items
