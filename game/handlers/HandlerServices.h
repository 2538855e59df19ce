// The services of neighbouring subsystems that the message handlers call beyond the world
// objects (which they reach through the object services): the shell's state and cursor, the
// interface's windows and generic gumps, the world viewer's camera and the user actions'
// targeting, one interface per owner. Each subsystem installs its side in the interface's slot
// when it exists (`ServiceSlot<I>::Install`); an empty slot (`GetInstalled()` null) means that
// side is absent, which answers as not in play, not targeting, and does nothing. Installed on the
// main thread at start-up.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <string>
#include <vector>

class BaseProcessorObj;

struct ChatFilterSettings
{
    bool badWordFilter = true;
    bool ignoreListFilter = true;
    bool ignoreChannelListFilter = true;
};

class IHandlerShell
{
public:
    virtual ~IHandlerShell() = default;
    virtual bool IsInPlayState() = 0;
    // The mouse cursor's kind; 4 is the targeting cursor.
    virtual int32_t GetCursorKind() = 0;
    // Delivers an event (category << 16 | number) at once on the application's event processor.
    virtual void DispatchEvent(uint32_t /*eventId*/) {}
    // The user's profanity settings and the character's chat channel (8-bit, as stored); the
    // defaults are the settings' own.
    virtual ChatFilterSettings GetChatFilters() { return {}; }
    virtual std::string GetChatChannel() { return "Help"; }
    // The user setting "PartyInvitePopUp" (its "enabled" attribute); on by default.
    virtual bool IsPartyInvitePopUpEnabled() { return true; }
    // Subscribes a handler to an event id on the application's event processor.
    virtual void AddEventHandler(uint32_t /*eventId*/, BaseProcessorObj* /*handler*/) {}
    // Hands a checked web link to the desktop's opener; false when nothing was started.
    virtual bool OpenWebLink(const std::string& /*url*/) { return false; }
};

class IHandlerInterface
{
public:
    virtual ~IHandlerInterface() = default;
    // Closes "PaperdollWindow<id>".
    virtual void ClosePaperdollWindow(uint32_t serial) = 0;
    virtual void NotifyHealthBarMobileGone(uint32_t serial) = 0;
    virtual void CloseOverheadTextWindow(uint32_t serial) = 0;
    // The tracking arrow "TrackingPointer_<id>": created from its template when missing, given
    // the id, and told to update (event 0x30016) every time.
    virtual void ShowTrackingPointer(uint32_t trackedId) = 0;
    virtual void RemoveTrackingPointer(uint32_t trackedId) = 0;
    // A line for the chat log (source id -1 for none).
    virtual void AddChatText(const std::u16string& name, int32_t sourceId, int32_t channel, uint32_t colour,
                             bool alwaysShow, const std::u16string& text, uint32_t textId) = 0;
    // A chat line made of the localized text of an id.
    virtual void AddChatTextFromTid(uint32_t /*textId*/, int32_t /*channel*/) {}
    // The interface's screen size in pixels and its scale.
    virtual void GetScreenMetrics(float& width, float& height, float& scale) = 0;
    // The object's name in the item-properties manager; false while it does not know the object.
    virtual bool FindItemPropertiesName(uint64_t /*id*/, std::u16string& /*name*/) { return false; }
    // Lets the health-bar logic look at the party members' bars again.
    virtual void RefreshPartyHealthBars() {}
    // Queues a UI event for the interface's next update.
    virtual void QueueInterfaceEvent(uint32_t /*eventId*/) {}
    // Numbered windows ("<template>_<number>"): find, create from the template, destroy at once,
    // show. Absent: none exists and none can be made.
    virtual bool FindNumberedWindow(const char* /*templateName*/, int32_t /*number*/) { return false; }
    virtual bool CreateNumberedWindow(const char* /*templateName*/, int32_t /*number*/) { return false; }
    virtual void DestroyNumberedWindow(const char* /*templateName*/, int32_t /*number*/) {}
    virtual void ShowNumberedWindow(const char* /*templateName*/, int32_t /*number*/) {}
    // Opens (or toggles) the paperdoll window of a known mobile and records its flags.
    virtual void OpenPaperdollWindow(uint32_t /*serial*/, const std::string& /*title*/, uint8_t /*flags*/) {}
    // Whether a server-sent web link is on the interface's allow-list.
    virtual bool IsAllowedWebLink(const std::string& /*url*/) { return false; }
    // Destroys the UI window of that name when it exists.
    virtual void DestroyWindowByName(const std::string& /*name*/) {}
};

// One open generic gump window.
class IGenericGumpWindow
{
public:
    virtual ~IGenericGumpWindow() = default;
    // Re-reads a new layout and text lines into the same window.
    virtual void Update(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                        uint32_t lineCount) = 0;
};

// The generic gump windows: the server's gumps that the interface draws from their layout.
// Absent: server gumps other than the script-drawn ones are dropped.
class IHandlerGumps
{
public:
    virtual ~IHandlerGumps() = default;
    // Opens a new window for the gump; the gump windows own it from then on.
    virtual void CreateGenericGump(const std::vector<uint8_t>& layout,
                                   const std::vector<std::u16string>& lines, uint32_t lineCount,
                                   uint32_t serial, uint32_t gumpId, uint32_t x, uint32_t y) = 0;
    // The first open window of that gump id, or null.
    virtual IGenericGumpWindow* FindGenericGump(uint32_t gumpId) = 0;
    // Closes every open window of that gump id.
    virtual void CloseGenericGumps(uint32_t gumpId) = 0;
};

// The targeting of the user actions: the cursor of a server's target request, the current
// target and the attacked mobile's mark, and the special move. Absent until the user actions
// exist: requests are not opened and attacks not marked.
class ITargetingService
{
public:
    virtual ~ITargetingService() = default;
    // Opens a server target request (a client-side cursor is cancelled first); the cursor id is
    // repeated in the response and the kind becomes the current target kind.
    virtual void BeginServerTargetCursor(uint32_t cursorId, uint8_t targetKind, uint8_t cursorFlag) = 0;
    // Cancels the open request: a client-side cursor locally, a server's with the cancel
    // response; then the cursor state is cleared.
    virtual void CancelTargetCursor() = 0;
    // The cursor id of the open server request, which a target response repeats.
    virtual uint32_t GetServerCursorId() = 0;
    // Both the player and the object exist and lie within range tiles on each axis.
    virtual bool IsObjectInRange(int32_t range, uint64_t id) = 0;
    virtual void MarkAttackedMobile(uint64_t id) = 0;
    virtual void SetCurrentTarget(uint64_t id, int32_t targetKind) = 0;
    // 0 while no target is set.
    virtual uint64_t GetCurrentTarget() = 0;
    // Clears the current target and republishes the current-target mini-model.
    virtual void ClearCurrentTarget() = 0;
    // With the flag set an active special move is cleared (event 0x10042); event 0x1000C always.
    virtual void ResetActiveAbility(bool flag) = 0;
};

// The world viewer's camera.
class IHandlerWorldViewer
{
public:
    virtual ~IHandlerWorldViewer() = default;
    // Normalised viewport coordinates of a world point; false when it falls outside.
    virtual bool WorldPtToScreenPt(float x, float y, float z, float& screenX, float& screenY) = 0;
    virtual void GetViewport(float& left, float& right, float& top, float& bottom) = 0;
};

constexpr int32_t kTargetingCursorKind = 4;

// Shorthands; without the shell the game is never in play and never targeting.
bool HandlerIsInPlayState();
bool HandlerIsTargeting();
