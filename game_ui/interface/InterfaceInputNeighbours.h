// What the interface's input routing calls in the subsystems around it, one interface per owner:
// the hotbar with the macros, targeting, the user actions, the drag slot with the freeform
// container views, house customisation, the party, the global chat, the audio, the gumps and the
// chat input box. Each is installed on its own (ServiceSlot) by the shell's start-up list; an
// empty slot does nothing or answers neutrally.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvUi
{
class Window;
} // namespace CorvUi

namespace qm_interface
{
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

// The hotbar's and the macros' key bindings: true when a binding used the record.
class IInterfaceInputHotbar
{
public:
    virtual ~IInterfaceInputHotbar() = default;
    virtual bool OfferKeyToHotbar(const KeyRecord& /*record*/, bool /*pressed*/) { return false; }
    virtual bool OfferKeyToMacros(const KeyRecord& /*record*/, bool /*pressed*/) { return false; }
};

// Targeting: the click-position handler, the double-click use of the object under the cursor,
// cycling by kind, the current target.
class IInterfaceInputTargeting
{
public:
    virtual ~IInterfaceInputTargeting() = default;
    virtual void TargetClickAt(int32_t /*x*/, int32_t /*y*/) {}
    virtual void UseObjectUnderCursor() {}
    virtual void CycleTarget(int32_t /*kind*/, bool /*next*/) {}
    virtual void SetCurrentTarget(uint64_t /*objectId*/) {}
};

// The user-action registry.
class IInterfaceInputUserActions
{
public:
    virtual ~IInterfaceInputUserActions() = default;
    // Takes the factory of that SystemData.UserAction type, creates an action and makes it the
    // registry's active one.
    virtual void StartUserAction(int32_t /*actionType*/) {}
};

// The drag slot and the freeform container views.
class IInterfaceInputDragSlot
{
public:
    virtual ~IInterfaceInputDragSlot() = default;
    // The state (1 an item, 2 an action being dragged), the click data of a press on an object,
    // the end of an action's drag and the drop of an item on the world.
    virtual int32_t GetDragState() { return 0; }
    virtual void SetObjectMouseClickData(int32_t /*x*/, int32_t /*y*/, uint64_t /*objectId*/,
                                         int32_t /*source*/)
    {
    }
    virtual void ClearMouseClickData() {}
    // A move of the pointer by (dx, dy), which may turn a recorded press into a drag.
    virtual void PointerMoved(int32_t /*dx*/, int32_t /*dy*/) {}
    virtual void EndDrag() {}
    virtual void DropOnWorld() {}
    // True when a freeform container view used the input.
    virtual bool OfferFreeformMouse(FreeformMouse /*kind*/, uint32_t /*flags*/, int32_t /*x*/, int32_t /*y*/)
    {
        return false;
    }
};

// House customisation: active, and its mouse handlers (true when used).
class IInterfaceInputHousing
{
public:
    virtual ~IInterfaceInputHousing() = default;
    virtual bool IsHouseCustomizing() { return false; }
    virtual bool HouseMouseDown(int32_t /*x*/, int32_t /*y*/) { return false; }
    virtual bool HouseMouseUp(int32_t /*x*/, int32_t /*y*/) { return false; }
    virtual bool HouseMouseMove(int32_t /*x*/, int32_t /*y*/) { return false; }
};

// The party: its member list emptied, and the mini-model of that type published for the id.
class IInterfaceInputParty
{
public:
    virtual ~IInterfaceInputParty() = default;
    virtual void ClearPartyMembers() {}
    virtual void PublishMiniModel(int32_t /*type*/, uint64_t /*objectId*/) {}
};

// The global chat; the rest is asked only while it exists. Connected means the chat server has
// named the client's own address.
class IInterfaceInputGlobalChat
{
public:
    virtual ~IInterfaceInputGlobalChat() = default;
    virtual bool GlobalChatExists() { return false; }
    virtual bool IsGlobalChatConnected() { return false; }
    virtual std::string GetGlobalChatOwnId() { return {}; }
    virtual int32_t GetGlobalChatPresence() { return 0; }
    virtual void SetGlobalChatPresence(int32_t /*state*/) {}
    virtual std::vector<GlobalChatRosterEntry> GetGlobalChatRoster() { return {}; }
    virtual void ResetGlobalChatChannel() {}
    virtual void DisconnectGlobalChat() {}
    virtual void PublishGlobalChatPresence() {}
};

// The audio: the log-out's music.
class IInterfaceInputAudio
{
public:
    virtual ~IInterfaceInputAudio() = default;
    virtual void PlayMusic(int32_t /*track*/) {}
};

// The gumps: the generic gump reply and the profile request of an object.
class IInterfaceInputGumps
{
public:
    virtual ~IInterfaceInputGumps() = default;
    virtual void SendGenericGumpReply(uint32_t /*serial*/, uint32_t /*gumpType*/, uint32_t /*button*/,
                                      const std::vector<uint32_t>& /*switches*/)
    {
    }
    virtual void RequestProfile(uint64_t /*objectId*/) {}
};

// The chat input box, null when none exists; by default the interface's own lookup.
class IInterfaceInputChat
{
public:
    virtual ~IInterfaceInputChat() = default;
    virtual CorvUi::Window* FindChatInputBox();
};
} // namespace qm_interface
