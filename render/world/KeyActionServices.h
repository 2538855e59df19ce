// What the key actions need from the subsystems above the world viewer: the shell's settings,
// display mode and user folders, the UI host's queue of pending events and its windows, the user
// actions and targeting, the object handles and the chat entry. The shell installs its
// implementation (ServiceSlot); until then every call does nothing or answers as absent.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

class IKeyActionServices
{
public:
    virtual ~IKeyActionServices() = default;

    // The user setting useFullScreen, and the display mode applied at once (the world viewport
    // included).
    virtual bool GetFullScreenSetting() { return false; }
    virtual void SetFullScreenSetting(bool /*fullScreen*/) {}
    virtual void ApplyDisplayMode(bool /*force*/) {}
    // Creates the user folder of that number and its parents when missing; 5 holds screenshots.
    virtual void EnsureUserFolder(int32_t /*folder*/) {}

    // The user settings circleOfTransEnabled and legacyTargeting, and their publication to the
    // scripts (SystemData.Settings).
    virtual bool GetCircleOfTransparencySetting() { return false; }
    virtual void SetCircleOfTransparencySetting(bool /*enabled*/) {}
    virtual bool GetLegacyTargeting() { return false; }
    virtual void PushSettingsToScript() {}

    // The UI host: appends an id to its pending events (delivered by its next update); flips a
    // named window's showing state when the window exists; shows or hides the whole UI.
    virtual void QueueInterfaceEvent(uint32_t /*eventId*/) {}
    virtual void ToggleWindowShowing(const char* /*windowName*/) {}
    virtual void ToggleUI() {}

    // The user-action registry: builds an action of the type from its factory and makes it the
    // active one; the active action's type (-1 without a registry or an active action); asks the
    // active action to stop at the registry's next update.
    virtual void StartUserActionType(int32_t /*type*/) {}
    virtual int32_t GetActiveUserActionType() { return -1; }
    virtual void InterruptActiveUserAction() {}

    // The application's mouse cursor mode (4 while a target cursor is up) and the cancel of the
    // target cursor.
    virtual int32_t GetCursorMode() { return 0; }
    virtual void CancelTargetCursor() {}

    // Targeting: the current target (0 for none) and its change; cycling and the nearest target by
    // kind; the party member at a position 0-8; the weapon abilities of slot 1 and 2.
    virtual uint64_t GetCurrentTargetId() { return 0; }
    virtual void SetCurrentTarget(uint64_t /*objectId*/, int32_t /*kind*/) {}
    virtual void CycleTargetNext(int32_t /*kind*/) {}
    virtual void CycleTargetPrevious(int32_t /*kind*/) {}
    virtual void SelectNearestTarget(int32_t /*kind*/) {}
    virtual void TargetPartyMember(int32_t /*position*/) {}
    virtual void UseWeaponAbility(int32_t /*slot*/) {}

    // The name plates over the objects in view.
    virtual void ShowObjectHandles() {}
    virtual void HideObjectHandles() {}

    // Moves the chat entry to the next (0) or previous (1) entry.
    virtual void CycleChatChannel(int32_t /*direction*/) {}
};
