// The key actions: the input layer's actions (events 0x20000 + action id on its own event
// processor) given their meaning. OnGlobalAction works in every game state (full screen,
// screenshot, interface reload); OnInGameAction needs a world and a player (movement, zoom,
// targeting, windows, combat, chat, logout). Both are process-wide instances. The registration
// functions subscribe them through the input layer the caller hands in and install the default
// chords that belong to them. Main thread only.
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"

#include <cstddef>
#include <cstdint>

// The action event as the key actions read it: its id is 0x20000 + action id.
class KeyActionEvent : public Event
{
public:
    static constexpr uint16_t kCategory = 2;
    KeyActionEvent(uint16_t actionId, bool pressed)
        : Event(MakeEventId(kCategory, actionId)), m_actionId(actionId), m_pressed(pressed)
    {
    }
    uint16_t GetActionId() const { return m_actionId; }
    // True on the chord's press, false on its release.
    bool IsPressed() const { return m_pressed; }

private:
    uint16_t m_actionId;
    bool m_pressed;
};

// The input layer as one registering function sees it: subscriptions are kept under that
// function's key, so a removal finds exactly what it subscribed.
class IKeyActionInput
{
public:
    virtual ~IKeyActionInput() = default;
    // Subscribes the handler to the action and raises the action's registration count; false,
    // changing nothing, when it is subscribed already.
    virtual bool RegisterAction(uint16_t actionId, BaseProcessorObj& handler) = 0;
    // Removes the subscription and lowers the action's registration count; false when none.
    virtual bool UnregisterAction(uint16_t actionId) = 0;
    // A keyboard chord of two keys (both down) for the action; mode 0 fires on the press, 1 on
    // the release, 2 on both; the flag byte is the binding's own.
    virtual void AddBinding(uint16_t firstKey, uint16_t secondKey, uint16_t actionId, int32_t mode,
                            uint8_t flag) = 0;
};

namespace key_actions
{
// Global actions.
constexpr uint16_t kToggleFullScreen = 2;
constexpr uint16_t kScreenshot = 63;
constexpr uint16_t kReloadInterface = 68;
// In-game actions by their binding names.
constexpr uint16_t kLeft = 3;
constexpr uint16_t kRight = 4;
constexpr uint16_t kForward = 5;
constexpr uint16_t kBackward = 6;
constexpr uint16_t kZoomIn = 7;
constexpr uint16_t kZoomOut = 8;
constexpr uint16_t kZoomReset = 9;
constexpr uint16_t kToggleCircleOfTransparency = 18;
constexpr uint16_t kToggleAlwaysRun = 27;
constexpr uint16_t kCancel = 28;
constexpr uint16_t kTargetSelf = 29;
constexpr uint16_t kFirstGroupMember = 30;
constexpr uint16_t kLastGroupMember = 38;
constexpr uint16_t kFirstNextTarget = 39;
constexpr uint16_t kFirstPreviousTarget = 45;
constexpr uint16_t kFirstNearestTarget = 51;
constexpr uint16_t kToggleUi = 66;
constexpr uint16_t kBugReport = 70;
constexpr uint16_t kPrimaryAttack = 85;
constexpr uint16_t kSecondaryAttack = 86;
constexpr uint16_t kShowObjectHandles = 87;
constexpr uint16_t kHideObjectHandles = 88;
constexpr uint16_t kCycleChatForward = 89;
constexpr uint16_t kCycleChatBackward = 90;
constexpr uint16_t kLeftTurn = 91;
constexpr uint16_t kBackwardTurn = 94;
constexpr uint16_t kQuitGame = 95;
constexpr uint16_t kLogOut = 96;

// Key codes of the default chords.
constexpr uint16_t kLeftAltKey = 0x38;
constexpr uint16_t kEnterKey = 0x1C;
constexpr uint16_t kLeftControlKey = 0x1D;
constexpr uint16_t kLeftShiftKey = 0x2A;
constexpr uint16_t kRightControlKey = 0x9D;
constexpr uint16_t kRightShiftKey = 0x36;

// Events the actions raise.
constexpr uint32_t kEventReloadInterface = 0x40003;
constexpr uint32_t kEventBugReportScreen = 0x1001C;
constexpr uint32_t kEventQueryExitGame = 0x20019;
constexpr uint32_t kEventLogOut = 0x10004;

// The user-action type that CANCEL interrupts, and the cursor mode of a target cursor.
constexpr int32_t kInterruptibleActionType = 96;
constexpr int32_t kTargetCursorMode = 4;
constexpr const char* kMainMenuWindow = "MainMenuWindow";
constexpr const char* kScreenshotBaseName = "screenshot";

// The in-game actions, in subscription order.
const uint16_t* GetInGameActionIds(size_t& count);
} // namespace key_actions

class OnGlobalAction final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override;
    void ProcessAction(uint16_t actionId);
};

class OnInGameAction final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override;
    void ProcessAction(uint16_t actionId, bool pressed);

private:
    void Cancel();
};

OnGlobalAction& GetGlobalActionHandler();
OnInGameAction& GetInGameActionHandler();

// Subscribes the global handler to 63 and 68, installs Left Alt + Enter for action 2 (press,
// flag 1) and subscribes it to 2. Called at start-up and whenever the key bindings are applied.
void RegisterGlobalActions(IKeyActionInput& input);
// Subscribes the in-game handler to every in-game action and installs Ctrl + Shift (left and
// right) for 87 on the press and 88 on the release. Entering play and applying the bindings in
// play call it.
void RegisterInGameActions(IKeyActionInput& input);
// Takes the in-game handler off every in-game action except 89 and 90, which stay subscribed.
void UnregisterInGameActions(IKeyActionInput& input);
