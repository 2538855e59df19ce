// The interface's input handlers and the state they keep between calls.
#include "game_ui/interface/InterfaceInput.h"

#include "game/handlers/PartyPacketHandler.h"
#include "game/handlers/PlayerRequests.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceEventIds.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceMessages.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "net/core/MessageFieldWriters.h"
#include "net/core/QMNetMessage.h"
#include "net/login/LoginManager.h"
#include "script/LuaData.h"
#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"
#include "world/objects/QMObjectManager.h"

#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <utility>

namespace qm_interface
{
namespace
{
constexpr int32_t kKeyboard = 1;
constexpr int32_t kMouse = 2;

// Scan codes of the modifier keys and of Escape.
constexpr uint16_t kLeftCtrl = 0x1D;
constexpr uint16_t kRightCtrl = 0x9D;
constexpr uint16_t kLeftShift = 0x2A;
constexpr uint16_t kRightShift = 0x36;
constexpr uint16_t kLeftAlt = 0x38;
constexpr uint16_t kRightAlt = 0xB8;
constexpr uint16_t kEscapeScan = 1;

// Mouse buttons and axes as the input system numbers them.
constexpr uint16_t kLeftButton = 0;
constexpr uint16_t kRightButton = 1;
constexpr uint16_t kWheelAxis = 2;
constexpr int32_t kWheelDelta = 120;

// Characters and virtual keys the character handler knows.
constexpr char16_t kTab = 9;
constexpr char16_t kEnter = 13;
constexpr char16_t kSlash = 47;

// Events the handlers raise.
constexpr uint32_t kEventInterfaceRecordKey = 0x2000E;
constexpr uint32_t kEventInterfaceKeyRecorded = 0x2000F;
constexpr uint32_t kEventInterfaceKeyCancelRecord = 0x20010;
constexpr uint32_t kEventCharacterSettingsUpdated = 0x20012;
constexpr uint32_t kEventTargetModeNone = 0x2002A;
constexpr uint32_t kEventTargetModeClient = 0x2002B;
constexpr uint32_t kEventTargetModeServer = 0x2002C;
constexpr uint32_t kEventExitGame = 0x10003;
constexpr uint32_t kEventLogOut = 0x10004;
constexpr uint32_t kEventResetSettings = 0x10006;
constexpr uint32_t kEventKeybindingsUpdated = 0x10008;
constexpr uint32_t kEventContextMenuSelected = 0x1001F;
constexpr uint32_t kEventOpenQuestLog = 0x10020;
constexpr uint32_t kEventOpenHelpMenu = 0x10021;
constexpr uint32_t kEventOpenVirtues = 0x10022;
constexpr uint32_t kEventOpenGuild = 0x10023;
constexpr uint32_t kEventOpenProfile = 0x10024;
constexpr uint32_t kEventTargetSendIdServer = 0x1002B;
constexpr uint32_t kEventBeginDragHealthbar = 0x1002E;
constexpr uint32_t kEventEndDragHealthbar = 0x1002F;
constexpr uint32_t kEventRenameMobile = 0x10034;
constexpr uint32_t kEventQueryWindowSelections = 0x10039;
constexpr uint32_t kEventStoreRequest = 0x10044;
constexpr uint32_t kEventToggleGlobalChatPresence = 0x10045;
constexpr uint32_t kEventAddGlobalChatFriend = 0x10046;
constexpr uint32_t kEventRemoveGlobalChatFriend = 0x10047;
constexpr uint32_t kEventStaticTextDestroyAll = 0x30014;
constexpr uint32_t kEventUpdateQueryWindow = 0x30017;

// Messages the handlers send.
constexpr uint8_t kStanzaPresence = 0;
constexpr uint8_t kStanzaRoster = 2;
constexpr uint32_t kVirtuesGump = 0x1CD;
constexpr size_t kMaxPetName = 31;

// Music of the log-out, the party-member mini-model, the source of a world click.
constexpr int32_t kLogOutMusic = 8;
constexpr int32_t kPartyMemberModel = 20;
constexpr int32_t kWorldClickSource = 2;
constexpr int32_t kDragItem = 1;
constexpr int32_t kDragAction = 2;
constexpr double kDoubleClickSeconds = 0.5;
constexpr int32_t kCursorOverWindow = 6;
// The application's cursor kind of the target cursor, which targeting puts up and takes down.
constexpr int32_t kCursorTarget = 4;
constexpr int32_t kCursorRequestTarget = 4;

// Events of the player's autorun state machine.
constexpr int32_t kSteerPress = 0;
constexpr int32_t kSteerRelease = 1;
constexpr int32_t kSteerLeftPress = 2;
constexpr int32_t kSteerLeftRelease = 3;

struct InputState
{
    uint32_t modifiers = 0;
    int32_t side = kSideLeft;
    bool keyboardCaptured = false;
    bool recording = false;
    int32_t targetMode = 2; // no target cursor
    uint64_t leftPressed = 0;
    uint64_t rightPressed = 0;
    bool hasLastRelease = false;
    double lastReleaseTime = 0.0;
    uint64_t lastReleasePair = 0;
    // A log-out asked while the interface's Lua ran, done at the next interface update.
    bool logOutPending = false;
};

InputState& Input()
{
    static InputState state;
    return state;
}

bool Send(const QMNetMessageSendPtr& message)
{
    return message != nullptr && SendGameMessage(message);
}

// ---- Script variables --------------------------------------------------------------------------

bool PathOf(const char* name, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, name);
}

// Scripts assign these variables themselves: the live Lua value counts, bound or not.
bool ReadLive(const char* name, LuaData::Type type, LuaData& value)
{
    LuaVariablePath path;
    return PathOf(name, path) && GetScriptVarHost()->ReadAtPath(path, type, value);
}

double ReadNumber(const char* name)
{
    LuaData value;
    return ReadLive(name, LuaData::kNumber, value) ? value.GetNumber() : 0.0;
}

bool ReadBoolean(const char* name)
{
    LuaData value;
    return ReadLive(name, LuaData::kBoolean, value) && value.GetBoolean();
}

// A script's number as an unsigned 32-bit id: cut toward zero, then wrapped.
uint32_t ReadId(const char* name)
{
    return ScriptNumberLowBits<uint32_t>(ReadNumber(name)).value_or(0);
}

void SetUInt(const char* name, uint32_t value)
{
    LuaVariablePath path;
    if (PathOf(name, path))
        ScriptVarSetUInt(path, value);
}

void SetInt(const char* name, int32_t value)
{
    LuaVariablePath path;
    if (PathOf(name, path))
        ScriptVarSetInt(path, value);
}

void SetWString(const char* name, const std::u16string& value)
{
    LuaVariablePath path;
    if (PathOf(name, path))
        ScriptVarSetWString(path, value.c_str());
}

// ---- Events ------------------------------------------------------------------------------------

// At once, through the application's event processor (the UI host's processor hears it).
void DispatchNow(uint32_t eventId)
{
    LuaScriptEvent event(eventId);
    if (CorvUi::IUiEventBus* bus = GetService<IInterfaceApplication>().GetEventBus())
        bus->Dispatch(static_cast<Event&>(event));
    else if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
        ui->DispatchEvent(event);
}

void QueueOnHost(uint32_t eventId)
{
    if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
        ui->QueueEvent(eventId);
}

void HideContextMenus()
{
    if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
    {
        ui->SetShowing("ContextMenu", false);
        ui->SetShowing("ContextMenuSubMenu", false);
    }
}

void DropPendingContextMenu()
{
    if (GetPendingContextMenuObject() != 0)
        ArmContextMenuRequest(0);
}

// ---- The world ---------------------------------------------------------------------------------

QMObjectPtr FindWorldObject(uint64_t id)
{
    QMObjectManager* manager = GetObjectManager();
    return manager != nullptr && id != 0 ? manager->FindObject(id) : nullptr;
}

uint64_t GetPlayerId()
{
    QMObjectManager* manager = GetObjectManager();
    const QMObjectPtr player = manager != nullptr ? manager->GetPlayer() : nullptr;
    return player != nullptr ? player->GetId() : 0;
}

std::shared_ptr<QMObjectComponentMovementPlayer> PlayerMovement()
{
    return std::dynamic_pointer_cast<QMObjectComponentMovementPlayer>(
        GetMovementComponent(GetObjectManager()));
}

int32_t MovementMode()
{
    const auto movement = PlayerMovement();
    return movement != nullptr ? movement->GetAutorunState() : 0;
}

void AdvanceMovementMode(int32_t steerEvent)
{
    if (const auto movement = PlayerMovement())
        movement->UpdateAutorunState(steerEvent);
}

// ---- Key records -------------------------------------------------------------------------------

void RecordKey(const KeyRecord& record)
{
    IInterfaceInputDevices& devices = GetService<IInterfaceInputDevices>();
    std::u16string text;
    std::u16string shortText;
    if (record.count != 0)
        devices.GetKeyRecordTexts(record, text, shortText);
    constexpr size_t kMaxText = 255;
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    SetWString("SystemData.RecordedKey", text);
    SetWString("SystemData.RecordedKeySmallDisplay", shortText);
    const bool recordingSettings = ReadBoolean("SystemData.IsRecordingSettings");
    int32_t hotbarId = 0;
    int32_t itemIndex = 0;
    int32_t type = 0;
    devices.FindBindingConflict(record, recordingSettings, hotbarId, itemIndex, type);
    SetInt("SystemData.BindingConflictHotbarId", hotbarId);
    SetInt("SystemData.BindingConflictItemIndex", itemIndex);
    SetInt("SystemData.BindingConflictType", type);
    Input().recording = false;
    RequestInputRelease();
    DispatchNow(kEventInterfaceKeyRecorded);
}

void CancelRecording()
{
    Input().recording = false;
    RequestInputRelease();
    DispatchNow(kEventInterfaceKeyCancelRecord);
}

uint32_t ModifierBit(uint16_t code)
{
    switch (code)
    {
    case kLeftCtrl:
    case kRightCtrl:
        return kModifierCtrl;
    case kLeftShift:
    case kRightShift:
        return kModifierShift;
    case kLeftAlt:
    case kRightAlt:
        return kModifierAlt;
    default:
        return 0;
    }
}

bool IsRightModifier(uint16_t code)
{
    return code == kRightCtrl || code == kRightShift || code == kRightAlt;
}

// ---- Global chat -------------------------------------------------------------------------------

std::string PrintStanza(TiXmlElement* child)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("varrow_stanza");
    document.LinkEndChild(root);
    root->LinkEndChild(child);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return printer.Str();
}

void SendStanza(uint8_t type, const std::string& text)
{
    // A text over the stanza limit builds no message.
    Send(BuildGlobalChatStanza(type, text));
}

bool GlobalChatReady()
{
    IInterfaceInputGlobalChat& globalChat = GetService<IInterfaceInputGlobalChat>();
    return globalChat.GlobalChatExists() && globalChat.IsGlobalChatConnected();
}

void TogglePresence()
{
    if (!GlobalChatReady())
        return;
    IInterfaceInputGlobalChat& globalChat = GetService<IInterfaceInputGlobalChat>();
    const int32_t show = globalChat.GetGlobalChatPresence() == 0 ? 1 : 0;
    SendStanza(kStanzaPresence, BuildPresenceStanza(globalChat.GetGlobalChatOwnId(), show));
    globalChat.SetGlobalChatPresence(show);
}

void AddFriend()
{
    if (GlobalChatReady())
        SendStanza(kStanzaRoster, BuildAddFriendStanza());
}

void RemoveFriend()
{
    if (!GlobalChatReady())
        return;
    IInterfaceInputGlobalChat& globalChat = GetService<IInterfaceInputGlobalChat>();
    // Taken as unsigned, so that an index of 0 (nothing chosen) is beyond any roster.
    const uint32_t index = ReadId("WindowData.RemoveGChatIndex") - 1u;
    const std::vector<GlobalChatRosterEntry> roster = globalChat.GetGlobalChatRoster();
    if (index >= roster.size())
        return;
    const GlobalChatRosterEntry& entry = roster[index];
    SendStanza(kStanzaRoster, BuildRemoveFriendStanza(globalChat.GetGlobalChatOwnId(),
                                                      GetService<IInterfaceApplication>().GetWallSeconds(),
                                                      entry.jid, entry.name));
}

// ---- Event processor ---------------------------------------------------------------------------

void SendEncodedCommand(uint16_t command)
{
    const uint64_t player = GetPlayerId();
    if (player == 0)
        return;
    Send(BuildEncodedCommand(static_cast<uint32_t>(player), command));
}

void LogOut()
{
    // Asked from a script (an OnUpdate that broadcast LOG_OUT), the log-out would unload the
    // interface, its mods and the world under the running call: it waits for the next update.
    const CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui != nullptr && ui->IsLuaRunning())
    {
        Input().logOutPending = true;
        return;
    }
    Input().logOutPending = false;
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceInputParty& party = GetService<IInterfaceInputParty>();
    IInterfaceInputGlobalChat& globalChat = GetService<IInterfaceInputGlobalChat>();
    IInterfaceInputAudio& audio = GetService<IInterfaceInputAudio>();
    // As UndoLogin: both connections closed, the login state and the pinger's connected mode
    // cleared, the default title back.
    if (LoginManager* login = GetLoginManager())
        login->Logout();
    application.ChangeToLoginState();
    QueueOnHost(kEventReloadInterface);
    party.ClearPartyMembers();
    party.PublishMiniModel(kPartyMemberModel, 0);
    if (globalChat.GlobalChatExists())
    {
        globalChat.ResetGlobalChatChannel();
        globalChat.DisconnectGlobalChat();
        globalChat.PublishGlobalChatPresence();
    }
    audio.PlayMusic(kLogOutMusic);
}

void RenameMobile()
{
    const uint32_t id = ReadId("WindowData.Pets.RenameId");
    LuaData value;
    std::u16string wide;
    if (ReadLive("WindowData.Pets.Name", LuaData::kWString, value))
        wide.assign(value.GetWString());
    // The rename message carries narrow text: each character's low byte.
    std::string name;
    for (size_t i = 0; i < wide.size() && i < kMaxPetName; ++i)
        name.push_back(static_cast<char>(wide[i] & 0xFF));
    SendRenameRequest(name, id);
}

// ---- Mouse -------------------------------------------------------------------------------------

struct MousePoint
{
    int32_t x = 0;
    int32_t y = 0;
    float fx() const { return static_cast<float>(x); }
    float fy() const { return static_cast<float>(y); }
};

uint64_t WindowPairUnderMouse()
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    const CorvUi::Window* window = ui != nullptr ? ui->GetWindowUnderMouse() : nullptr;
    if (window == nullptr || window->IsRoot())
        return 0;
    return window->GetIdPair();
}

bool LeftPressed(const MousePoint& at)
{
    InputState& state = Input();
    IInterfaceInputDragSlot& dragSlot = GetService<IInterfaceInputDragSlot>();
    IInterfaceInputHousing& housing = GetService<IInterfaceInputHousing>();
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (state.recording)
        CancelRecording();
    DropPendingContextMenu();
    bool consumed = housing.IsHouseCustomizing() && housing.HouseMouseDown(at.x, at.y);
    if (!consumed)
        consumed = dragSlot.OfferFreeformMouse(FreeformMouse::kLeftDown, state.modifiers, at.x, at.y);
    if (!consumed && ui != nullptr)
        consumed = ui->LButtonDown(state.modifiers, at.fx(), at.fy());
    if (consumed || !GetService<IInterfaceApplication>().IsInPlayState())
        return consumed;
    if (MovementMode() == 1)
        AdvanceMovementMode(kSteerLeftPress);
    state.leftPressed = 0;
    const uint64_t id = GetService<IInterfaceWorld>().GetFirstClickableObjectUnderCursor();
    if (id == 0)
        return false;
    const QMObjectPtr object = FindWorldObject(id);
    if (object != nullptr && object->IsMobile())
    {
        SetUInt("SystemData.ActiveMobile.Id", static_cast<uint32_t>(id));
        QueueOnHost(kEventBeginDragHealthbar);
    }
    else
    {
        dragSlot.SetObjectMouseClickData(at.x, at.y, id, kWorldClickSource);
    }
    state.leftPressed = id;
    return false;
}

bool LeftReleased(const MousePoint& at)
{
    InputState& state = Input();
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    IInterfaceCursor& cursor = GetService<IInterfaceCursor>();
    IInterfaceInputTargeting& targeting = GetService<IInterfaceInputTargeting>();
    IInterfaceInputDragSlot& dragSlot = GetService<IInterfaceInputDragSlot>();
    IInterfaceInputHousing& housing = GetService<IInterfaceInputHousing>();
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    const bool play = application.IsInPlayState();
    const bool menuShowing = ui != nullptr && ui->IsShowing("ContextMenu");
    bool consumed = housing.IsHouseCustomizing() && housing.HouseMouseUp(at.x, at.y);
    if (!consumed)
        consumed = dragSlot.OfferFreeformMouse(FreeformMouse::kLeftUp, state.modifiers, at.x, at.y);
    if (!consumed && ui != nullptr)
    {
        consumed = ui->LButtonUp(state.modifiers, at.fx(), at.fy());
        ui->QueueEvent(kEventEndDragHealthbar);
    }
    if (!consumed && play)
    {
        if (MovementMode() == 2)
            AdvanceMovementMode(kSteerLeftRelease);
        if (GetService<IInterfaceWorld>().HasTargetUnderCursor() && dragSlot.GetDragState() == kDragItem)
        {
            dragSlot.DropOnWorld();
        }
        else if (state.leftPressed != 0)
        {
            if (GetService<IInterfaceWorld>().GetFirstClickableObjectUnderCursor() == state.leftPressed &&
                !settings.IsShiftRightClickContextMenus() &&
                cursor.GetCursorState().request != kCursorRequestTarget)
                ArmContextMenuRequest(state.leftPressed);
            state.leftPressed = 0;
        }
        targeting.TargetClickAt(at.x, at.y);
    }
    if (play && menuShowing)
        HideContextMenus();
    dragSlot.ClearMouseClickData();

    const double now = application.GetTimeSeconds();
    const uint64_t pair = WindowPairUnderMouse();
    if (state.hasLastRelease && now - state.lastReleaseTime <= kDoubleClickSeconds &&
        pair == state.lastReleasePair)
    {
        bool used = dragSlot.OfferFreeformMouse(FreeformMouse::kLeftDoubleClick, state.modifiers, at.x, at.y);
        if (!used && ui != nullptr)
            used = ui->LButtonDblClk(state.modifiers, at.fx(), at.fy());
        if (!used && play)
            targeting.UseObjectUnderCursor();
        DropPendingContextMenu();
    }
    state.hasLastRelease = true;
    state.lastReleaseTime = now;
    state.lastReleasePair = pair;
    return consumed;
}

bool RightPressed(const MousePoint& at)
{
    InputState& state = Input();
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    IInterfaceInputDragSlot& dragSlot = GetService<IInterfaceInputDragSlot>();
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (state.recording)
        CancelRecording();
    bool consumed = dragSlot.OfferFreeformMouse(FreeformMouse::kRightDown, state.modifiers, at.x, at.y);
    if (!consumed && ui != nullptr)
        consumed = ui->RButtonDown(state.modifiers, at.fx(), at.fy());
    if (dragSlot.GetDragState() == kDragAction)
        dragSlot.EndDrag();
    HideContextMenus();
    DropPendingContextMenu();
    state.rightPressed = GetService<IInterfaceWorld>().GetFirstClickableObjectUnderCursor();
    const bool onPlayer = state.rightPressed != 0 && state.rightPressed == GetPlayerId();
    if (consumed || !application.IsInPlayState())
        return consumed;
    if ((state.modifiers & kModifierShift) != 0 && settings.IsShiftRightClickContextMenus() &&
        state.rightPressed != 0)
        return false;
    if (onPlayer)
        return false;
    if (const auto movement = PlayerMovement())
    {
        movement->UpdateAutorunState(kSteerPress);
        constexpr int32_t kSteerSkipFrames = 3;
        movement->MouseSteer(at.x, at.y, kSteerSkipFrames);
    }
    DispatchNow(kEventStaticTextDestroyAll);
    return false;
}

bool RightReleased(const MousePoint& at)
{
    InputState& state = Input();
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    IInterfaceInputDragSlot& dragSlot = GetService<IInterfaceInputDragSlot>();
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    bool consumed = dragSlot.OfferFreeformMouse(FreeformMouse::kRightUp, state.modifiers, at.x, at.y);
    if (application.IsInPlayState())
    {
        if (const auto movement = PlayerMovement())
        {
            movement->UpdateAutorunState(kSteerRelease);
            movement->StopMouseSteer();
        }
    }
    if (!consumed && ui != nullptr)
        consumed = ui->RButtonUp(state.modifiers, at.fx(), at.fy());
    if (!consumed && (state.modifiers & kModifierShift) != 0 && state.rightPressed != 0 &&
        GetService<IInterfaceWorld>().GetFirstClickableObjectUnderCursor() == state.rightPressed)
    {
        if (settings.IsShiftRightClickContextMenus())
            SendContextMenuRequest(state.rightPressed);
        state.rightPressed = 0;
    }
    return consumed;
}

bool OtherButton(uint16_t button, bool pressed)
{
    InputState& state = Input();
    const KeyRecord record = BuildMouseRecord(button);
    if (state.recording && !pressed)
        RecordKey(record);
    IInterfaceInputHotbar& bindings = GetService<IInterfaceInputHotbar>();
    const bool hotbar = bindings.OfferKeyToHotbar(record, pressed);
    const bool macros = bindings.OfferKeyToMacros(record, pressed);
    return hotbar || macros;
}

void RunWheelAction(int32_t action)
{
    IInterfaceInputTargeting& targeting = GetService<IInterfaceInputTargeting>();
    IInterfaceInputUserActions& actions = GetService<IInterfaceInputUserActions>();
    // Target kinds of the cycling: friendly (with group members and followers), enemy, any but
    // objects.
    constexpr int32_t kFriendly = 1;
    constexpr int32_t kEnemy = 2;
    constexpr int32_t kAnyButObjects = 6;
    constexpr float kZoomStepRate = 2.0f;
    switch (action)
    {
    case 0:
        GetService<IInterfaceWorld>().ZoomStep(kZoomStepRate);
        break;
    case 1:
        GetService<IInterfaceWorld>().ZoomStep(-kZoomStepRate);
        break;
    case 2:
    case 3:
        targeting.CycleTarget(kFriendly, action == 2);
        break;
    case 4:
    case 5:
        targeting.CycleTarget(kEnemy, action == 4);
        break;
    case 6:
    case 7:
        targeting.CycleTarget(kAnyButObjects, action == 6);
        break;
    case 8:
        actions.StartUserAction(31); // TYPE_CURSOR_TARGET_LAST
        break;
    case 9:
        actions.StartUserAction(29); // TYPE_CURSOR_TARGET_SELF
        break;
    case 10:
        actions.StartUserAction(30); // TYPE_CURSOR_TARGET_CURRENT
        break;
    case 11:
        actions.StartUserAction(32); // TYPE_CYCLE_CURSOR_TARGET
        break;
    case 12:
        actions.StartUserAction(33); // TYPE_CLEAR_TARGET_QUEUE
        break;
    default:
        break;
    }
}

bool Wheel(const MousePoint& at, int32_t delta)
{
    InputState& state = Input();
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    const bool consumed =
        ui != nullptr && ui->MouseWheel(state.modifiers, delta / kWheelDelta, at.fx(), at.fy());
    if (state.recording)
        CancelRecording();
    if (!consumed && application.IsInPlayState())
        RunWheelAction(settings.GetMouseWheelAction(delta >= 0));
    return consumed;
}

// One axis of the mouse moved by change (axis 0 across, 1 down).
bool Moved(const MousePoint& at, uint16_t axis, int32_t change)
{
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceCursor& cursor = GetService<IInterfaceCursor>();
    IInterfaceInputDragSlot& dragSlot = GetService<IInterfaceInputDragSlot>();
    IInterfaceInputHousing& housing = GetService<IInterfaceInputHousing>();
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    dragSlot.OfferFreeformMouse(FreeformMouse::kMove, Input().modifiers, at.x, at.y);
    if (ui != nullptr)
        ui->MouseMove(at.fx(), at.fy());
    // A press and the moves and release after it may all be handled in one frame, before the
    // frame's drag check: the move itself turns the press into a drag.
    dragSlot.PointerMoved(axis == 0 ? change : 0, axis == 1 ? change : 0);
    // The target cursor stays up while the pointer moves: targeting and its actions read the
    // cursor's kind to know whether a target is being asked for.
    if (application.IsInPlayState() && cursor.GetCursorState().kind != kCursorTarget)
    {
        const CorvUi::Window* over = ui != nullptr ? ui->GetWindowUnderMouse() : nullptr;
        if (over != nullptr && !over->IsRoot())
            cursor.SetCursorKind(kCursorOverWindow);
        else
            cursor.SetCursorDirectionKind(at.x, at.y);
    }
    return housing.IsHouseCustomizing() && housing.HouseMouseMove(at.x, at.y);
}

bool MouseInput(const InterfaceRawInput& raw)
{
    IInterfaceCursor& cursor = GetService<IInterfaceCursor>();
    if (!cursor.HasMouseCursor())
        return false;
    MousePoint at;
    cursor.GetMousePosition(at.x, at.y);
    if (!raw.isButton)
    {
        if (raw.code == kWheelAxis)
            return Wheel(at, raw.values[3]);
        return Moved(at, raw.code, raw.values[3]);
    }
    // The frame's pick was made where the pointer was then; a press that comes in the same frame
    // as the move that brought the pointer here acts on what lies under it now.
    if (GetService<IInterfaceApplication>().IsInPlayState())
        GetService<IInterfaceWorld>().PickUnderCursor(IsMouseOverInterface());
    uint16_t button = raw.code;
    if (button <= kRightButton && cursor.AreMouseButtonsSwapped())
        button = button == kLeftButton ? kRightButton : kLeftButton;
    if (button == kLeftButton)
        return raw.pressed ? LeftPressed(at) : LeftReleased(at);
    if (button == kRightButton)
        return raw.pressed ? RightPressed(at) : RightReleased(at);
    return OtherButton(button, raw.pressed);
}

bool KeyboardInput(const InterfaceRawInput& raw)
{
    InputState& state = Input();
    if (const uint32_t bit = ModifierBit(raw.code))
    {
        if (raw.pressed)
        {
            // A chord keeps the side of the modifier that began it.
            if (state.modifiers == 0 || state.side == kSideNone)
                state.side = IsRightModifier(raw.code) ? kSideRight : kSideLeft;
            state.modifiers |= bit;
        }
        else
        {
            state.modifiers &= ~bit;
        }
        return false;
    }
    if (!raw.pressed)
        return false;
    const KeyRecord record = BuildKeyboardRecord(raw.code);
    if (state.recording)
    {
        RecordKey(record);
        return true;
    }
    if (state.keyboardCaptured)
        return false;
    IInterfaceInputHotbar& bindings = GetService<IInterfaceInputHotbar>();
    const bool hotbar = bindings.OfferKeyToHotbar(record, true);
    const bool macros = bindings.OfferKeyToMacros(record, true);
    return hotbar || macros;
}

bool IsNavigationKey(char16_t key)
{
    return (key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E;
}
} // namespace

// ---- Public ------------------------------------------------------------------------------------

uint32_t GetModifierWord()
{
    return Input().modifiers;
}

int32_t GetModifierSide()
{
    return Input().side;
}

bool IsKeyboardCaptured()
{
    return Input().keyboardCaptured;
}

bool IsKeyRecording()
{
    return Input().recording;
}

int32_t GetTargetCursorMode()
{
    return Input().targetMode;
}

uint64_t GetLeftPressedObject()
{
    return Input().leftPressed;
}

uint64_t GetRightPressedObject()
{
    return Input().rightPressed;
}

void ResetInputState()
{
    Input() = InputState{};
}

void RunPendingLogOut()
{
    if (Input().logOutPending)
        LogOut();
}

KeyRecord BuildKeyboardRecord(uint16_t key)
{
    KeyRecord record;
    record.device = kKeyboard;
    if (key == kEscapeScan)
        return record;
    const InputState& state = Input();
    const bool right = state.side == kSideRight;
    const auto add = [&record](uint16_t code) { record.codes[record.count++] = code; };
    if ((state.modifiers & kModifierAlt) != 0)
        add(right ? kRightAlt : kLeftAlt);
    if ((state.modifiers & kModifierCtrl) != 0)
        add(right ? kRightCtrl : kLeftCtrl);
    if ((state.modifiers & kModifierShift) != 0)
        add(right ? kRightShift : kLeftShift);
    add(key);
    return record;
}

KeyRecord BuildMouseRecord(uint16_t button)
{
    KeyRecord record;
    record.device = kMouse;
    if (button == kEscapeScan)
        return record;
    record.count = 1;
    record.codes[0] = button;
    return record;
}

std::string BuildPresenceStanza(const std::string& ownId, int32_t show)
{
    auto* presence = new TiXmlElement("presence");
    presence->SetAttribute("from", ownId);
    presence->SetAttribute("show", show);
    return PrintStanza(presence);
}

std::string BuildAddFriendStanza()
{
    auto* iq = new TiXmlElement("iq");
    iq->SetAttribute("to", "Blank");
    iq->SetAttribute("type", 4);
    return PrintStanza(iq);
}

std::string BuildRemoveFriendStanza(const std::string& ownId, uint32_t seconds, const std::string& jid,
                                    const std::string& name)
{
    auto* iq = new TiXmlElement("iq");
    iq->SetAttribute("from", ownId);
    iq->SetAttribute("id", "iq_" + std::to_string(seconds));
    iq->SetAttribute("type", 2);
    iq->SetAttribute("version", 1);
    auto* query = new TiXmlElement("query");
    query->SetAttribute("xmlns", "jabber:iq:roster");
    auto* item = new TiXmlElement("item");
    item->SetAttribute("jid", jid);
    item->SetAttribute("name", name);
    item->SetAttribute("subscription", 4);
    query->LinkEndChild(item);
    iq->LinkEndChild(query);
    return PrintStanza(iq);
}

void ProcessInterfaceEvent(uint32_t eventId)
{
    InputState& state = Input();
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    IInterfaceInputDevices& devices = GetService<IInterfaceInputDevices>();
    IInterfaceInputTargeting& targeting = GetService<IInterfaceInputTargeting>();
    IInterfaceInputGumps& gumps = GetService<IInterfaceInputGumps>();
    switch (eventId)
    {
    case kEventReloadInterface:
        ReloadGameInterface();
        break;
    case kEventKeyboardTaken:
        state.keyboardCaptured = true;
        devices.CaptureDevice(kKeyboard);
        break;
    case kEventKeyboardReleased:
        state.keyboardCaptured = false;
        devices.ReleaseDevice(kKeyboard);
        break;
    case kEventInterfaceRecordKey:
        state.recording = true;
        devices.CaptureDevice(kKeyboard);
        devices.CaptureDevice(kMouse);
        break;
    case kEventCharacterSettingsUpdated:
        settings.ApplyChatLogSetting();
        break;
    case kEventTargetModeNone:
    case kEventTargetModeClient:
    case kEventTargetModeServer:
        state.targetMode = static_cast<int32_t>(eventId - kEventTargetModeNone);
        break;
    case kEventExitGame:
        application.ClearRunFlag();
        break;
    case kEventLogOut:
        LogOut();
        break;
    case kEventResetSettings:
        settings.ResetSettingsToDefault();
        DispatchNow(kEventUpdateQueryWindow);
        break;
    case kEventKeybindingsUpdated:
        devices.ReadKeyBindingsBack();
        break;
    case kEventContextMenuSelected:
        Send(BuildContextMenuAnswer(ReadId("WindowData.ContextMenu.objectId"),
                                    static_cast<uint16_t>(ReadId("WindowData.ContextMenu.returnCode"))));
        break;
    case kEventOpenQuestLog:
        SendEncodedCommand(kEncodedOpenQuestLog);
        break;
    case kEventOpenHelpMenu:
        Send(BuildHelpRequest(0, std::string()));
        break;
    case kEventOpenVirtues:
        if (const uint64_t player = GetPlayerId())
            gumps.SendGenericGumpReply(static_cast<uint32_t>(player), kVirtuesGump, 1,
                                       {static_cast<uint32_t>(player)});
        break;
    case kEventOpenGuild:
        SendEncodedCommand(kEncodedOpenGuild);
        break;
    case kEventOpenProfile:
        gumps.RequestProfile(ReadId("SystemData.ActiveObject.Id"));
        break;
    case kEventTargetSendIdServer:
        targeting.SetCurrentTarget(ReadId("SystemData.ActiveObject.Id"));
        break;
    case kEventRenameMobile:
        RenameMobile();
        break;
    case kEventQueryWindowSelections:
        settings.ApplyLegacyQueryAnswers();
        break;
    case kEventStoreRequest:
        Send(BuildStoreRequest());
        break;
    case kEventToggleGlobalChatPresence:
        TogglePresence();
        break;
    case kEventAddGlobalChatFriend:
        AddFriend();
        break;
    case kEventRemoveGlobalChatFriend:
        RemoveFriend();
        break;
    default:
        break;
    }
}

void ProcessCharacter(char16_t character, int32_t kind)
{
    InputState& state = Input();
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    const bool play = application.IsInPlayState();
    const uint32_t modifiers = state.modifiers;
    if (settings.IsLegacyChatEnabled() && play && !state.keyboardCaptured)
    {
        if (kind == 1 && IsNavigationKey(character) && modifiers == 0)
        {
            if (ui != nullptr)
                ui->KeyDown(character, modifiers, kind);
            return;
        }
        if (!(character == kTab && modifiers == 0))
        {
            if (CorvUi::Window* box = GetService<IInterfaceInputChat>().FindChatInputBox())
            {
                DispatchNow(kEventChatEnterStart);
                // The focus makes the box the one that the key below reaches.
                if (CorvUi::CorvelInterface* host = GetInterfaceHost())
                    host->AssignFocus(*box, true);
            }
        }
        if (CorvUi::CorvelInterface* host = GetInterfaceHost())
            host->KeyDown(character, modifiers, kind);
        return;
    }
    if (play && !state.keyboardCaptured && (character == kEnter || character == kSlash))
    {
        DispatchNow(kEventChatEnterStart);
        if (character == kEnter)
            return;
    }
    if (CorvUi::CorvelInterface* host = GetInterfaceHost())
        host->KeyDown(character, modifiers, kind);
}

bool ProcessRawDeviceData(const InterfaceRawInput& input)
{
    if (input.deviceId == kKeyboard)
        return KeyboardInput(input);
    if (input.deviceId == kMouse)
        return MouseInput(input);
    return false;
}

void ProcessDeviceLost(int32_t deviceKind)
{
    InputState& state = Input();
    if (deviceKind == kKeyboard)
    {
        state.modifiers = 0;
        state.side = kSideNone;
    }
    else if (deviceKind == kMouse)
    {
        if (const auto movement = PlayerMovement())
            movement->StopMouseSteer();
    }
}
} // namespace qm_interface
