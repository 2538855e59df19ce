// The objects the interface's life cycle creates, drives and deletes but does not own: the user
// actions and hotbar, the gumps and UI scenes, the game systems, the world, and the interface's
// own parts built by other work (drag slot, Lua functions,
// freeform container views, event and input handling). Each
// owner installs its implementation; until then the counting stand-ins of
// StandInNeighbours.h answer (see STANDINS.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Event;
class LuaScriptHost;

namespace CorvUi
{
class Window;
} // namespace CorvUi

namespace qm_interface
{
// The hotbar, the macro list, the user-action registry, the ability functions and the name
// requests.
class IInterfaceUserActions
{
public:
    virtual ~IInterfaceUserActions() = default;
    virtual void CreateHotbarSystem() = 0;
    virtual void RegisterHotbarHandlers() = 0;
    virtual void PublishHotbarIds() = 0;
    virtual void UnregisterHotbarHandlers() = 0;
    virtual void DestroyHotbarSystem() = 0;
    // The macro list, then SystemData.MacroSystem.
    virtual void CreateMacroList() = 0;
    virtual void ClearMacroList() = 0;
    virtual void DestroyMacroList() = 0;
    // The registry with every factory and the SystemData.UserAction type table.
    virtual void CreateUserActionRegistry() = 0;
    virtual void DestroyUserActionRegistry() = 0;
    // Runs the active action for dt; a finished one gives way to the waiting one.
    virtual void UpdateActiveAction(float elapsedSeconds) = 0;
    virtual void RegisterAbilityFunctions(LuaScriptHost& host) = 0;
    virtual void RequestAllNames() = 0;
};

// The radar texture and its functions, the managed and portrait textures, the paperdoll
// textures and the generic gumps.
class IInterfaceGumps
{
public:
    virtual ~IInterfaceGumps() = default;
    virtual void RegisterRadarFunctions(LuaScriptHost& host) = 0;
    // Created, its caches cleared, subscribed to 0x20020.
    virtual void CreateRadarTexture() = 0;
    virtual void DestroyRadarTexture() = 0;
    // Rebuilds the radar when it is marked dirty and clears the mark.
    virtual void RebuildRadarIfDirty() = 0;
    // "Data/Interface/InterfaceCore/Textures/ManagedTextures.xml" and the portrait textures.
    virtual void LoadManagedTextures() = 0;
    virtual void ClearPaperdollTextures() = 0;
    virtual void ResendGenericGumps() = 0;
};

// The game systems' data objects and functions.
class IInterfaceGameSystems
{
public:
    virtual ~IInterfaceGameSystems() = default;
    // With its WindowData.GG_Core variables.
    virtual void CreateGenericGumpData() = 0;
    // With ReturnWindowData.SkillSystem.SkillId, TargetType and SkillButtonState.
    virtual void CreateSkillSystemData() = 0;
    virtual void CreateBuffList() = 0;
    // WindowData.BuffDebuffSystem with its CurrentBuffId.
    virtual void BindBuffVariables() = 0;
    virtual void RegisterHasEntitlement(LuaScriptHost& host) = 0;
    virtual void BindDamageNumberData() = 0;
};

// The world objects and the world viewer.
class IInterfaceWorld
{
public:
    virtual ~IInterfaceWorld() = default;
    // Nothing while the container manager does not exist.
    virtual void UpdateContainerManager(float elapsedSeconds) = 0;
    // Empties the list of objects under the cursor and, when the mouse is not over the
    // interface, refills it with a pick ray.
    virtual void PickUnderCursor(bool overInterface) = 0;
    // The id of the first clickable object of that list; 0 when there is none.
    virtual uint64_t GetFirstClickableObjectUnderCursor() = 0;
    // The computed current target, or any object under the cursor.
    virtual bool HasTargetUnderCursor() { return GetFirstClickableObjectUnderCursor() != 0; }
    // Zooms the world viewer by one step at that rate; nothing without a world viewer.
    virtual void ZoomStep(float /*rate*/) {}
};

// The raw input the interface's raw-device handler receives.
struct InterfaceRawInput
{
    int32_t deviceId = 0;
    int32_t values[4] = {0, 0, 0, 0};
    bool pressed = false;
    bool isButton = false;
    uint16_t code = 0;
};

// The interface's own parts that other work builds.
class IInterfaceParts
{
public:
    virtual ~IInterfaceParts() = default;
    // The drag slot with its message handlers and Lua functions.
    virtual void CreateDragSlot() = 0;
    virtual void DestroyDragSlot() = 0;
    virtual void UpdateDragSlot() = 0;
    // The game's Lua functions.
    virtual void RegisterLuaFunctions(LuaScriptHost& host) = 0;
    virtual void RedrawDirtyFreeformViews() = 0;
    virtual void CloseFreeformViews() = 0;
    // The shared engine source texture the interface holds, if any.
    virtual void ReleaseSharedSourceTexture() = 0;
};

// What a recorded key binding is made of: the device (1 keyboard, 2 mouse) and 0 to 4 codes
// (the held modifiers' scan codes, then the key; a mouse record holds the button index).
struct KeyRecord
{
    int32_t device = 0;
    uint8_t count = 0;
    uint16_t codes[4] = {0, 0, 0, 0};
    bool operator==(const KeyRecord&) const = default;
};

// One entry of the global chat's roster.
struct GlobalChatRosterEntry
{
    std::string jid;
    std::string name;
};

// Where the freeform container views are offered a mouse input.
enum class FreeformMouse : int32_t
{
    kLeftDown,
    kLeftUp,
    kLeftDoubleClick,
    kRightDown,
    kRightUp,
    kMove,
};

// The neighbours of the input routing that other work builds: the hotbar's and the macros' key
// bindings, targeting, the user actions, the drag slot, the freeform container views, house
// customisation, the party, the global chat, the music, the gumps and the chat input box.
class IInterfaceInputNeighbours
{
public:
    virtual ~IInterfaceInputNeighbours() = default;
    // True when a binding used the record.
    virtual bool OfferKeyToHotbar(const KeyRecord& record, bool pressed) = 0;
    virtual bool OfferKeyToMacros(const KeyRecord& record, bool pressed) = 0;
    // Targeting: the click-position handler, the double-click use of the object under the
    // cursor, cycling by kind, the current target.
    virtual void TargetClickAt(int32_t x, int32_t y) = 0;
    virtual void UseObjectUnderCursor() = 0;
    virtual void CycleTarget(int32_t kind, bool next) = 0;
    virtual void SetCurrentTarget(uint64_t objectId) = 0;
    // Takes the factory of that SystemData.UserAction type, creates an action and makes it the
    // registry's active one.
    virtual void StartUserAction(int32_t actionType) = 0;
    // Drag slot: the state (1 an item, 2 an action being dragged), the click data of a press on
    // an object, the end of an action's drag and the drop of an item on the world.
    virtual int32_t GetDragState() = 0;
    virtual void SetObjectMouseClickData(int32_t x, int32_t y, uint64_t objectId, int32_t source) = 0;
    virtual void ClearMouseClickData() = 0;
    virtual void EndDrag() = 0;
    virtual void DropOnWorld() = 0;
    // True when a freeform container view used the input.
    virtual bool OfferFreeformMouse(FreeformMouse kind, uint32_t flags, int32_t x, int32_t y) = 0;
    // House customisation: active, and its mouse handlers (true when used).
    virtual bool IsHouseCustomizing() = 0;
    virtual bool HouseMouseDown(int32_t x, int32_t y) = 0;
    virtual bool HouseMouseUp(int32_t x, int32_t y) = 0;
    virtual bool HouseMouseMove(int32_t x, int32_t y) = 0;
    // The party member list emptied; the mini-model of that type published for the id.
    virtual void ClearPartyMembers() = 0;
    virtual void PublishMiniModel(int32_t type, uint64_t objectId) = 0;
    // The global chat; the rest is asked only while it exists.
    virtual bool GlobalChatExists() = 0;
    virtual bool IsGlobalChatConnected() = 0;
    virtual std::string GetGlobalChatOwnId() = 0;
    virtual int32_t GetGlobalChatPresence() = 0;
    virtual void SetGlobalChatPresence(int32_t state) = 0;
    virtual std::vector<GlobalChatRosterEntry> GetGlobalChatRoster() = 0;
    virtual void ResetGlobalChatChannel() = 0;
    virtual void DisconnectGlobalChat() = 0;
    virtual void PublishGlobalChatPresence() = 0;
    virtual void PlayMusic(int32_t track) = 0;
    // Gumps: the generic gump reply and the profile request of an object.
    virtual void SendGenericGumpReply(uint32_t serial, uint32_t gumpType, uint32_t button,
                                      const std::vector<uint32_t>& switches) = 0;
    virtual void RequestProfile(uint64_t objectId) = 0;
    // The chat input box, null when none exists.
    virtual CorvUi::Window* FindChatInputBox() = 0;
};

// The installed neighbours; a null member means its stand-in.
struct InterfaceNeighbours
{
    IInterfaceUserActions* userActions = nullptr;
    IInterfaceGumps* gumps = nullptr;
    IInterfaceGameSystems* gameSystems = nullptr;
    IInterfaceWorld* world = nullptr;
    IInterfaceParts* parts = nullptr;
    IInterfaceInputNeighbours* input = nullptr;
};

void SetInterfaceNeighbours(const InterfaceNeighbours& neighbours);
IInterfaceUserActions& GetInterfaceUserActions();
IInterfaceGumps& GetInterfaceGumps();
IInterfaceGameSystems& GetInterfaceGameSystems();
IInterfaceWorld& GetInterfaceWorld();
IInterfaceParts& GetInterfaceParts();
IInterfaceInputNeighbours& GetInterfaceInputNeighbours();
} // namespace qm_interface
