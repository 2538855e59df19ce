// What the game interface needs of the application shell (game_ui includes nothing of app/), one
// interface per part of the shell that answers it: the application (state, run flag, folders,
// event processor, window, version, clocks), the user settings, the input devices with the key
// bindings, and the mouse cursor. Each is installed on its own (ServiceSlot); until then every
// operation answers its quiet default.
#pragma once

#include "core/static/ServiceSlot.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class BaseProcessorObj;
class LuaScriptHost;

namespace CorvUi
{
class IUiEventBus;
class IUiModManager;
class IUiWindowFactory;
} // namespace CorvUi

namespace qm_interface
{
struct KeyRecord;

// One display mode the renderer collected: bit 0 of the flags marks a mode offered to the user.
struct DisplayModeEntry
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = 0;
};

// The application's cursor state as the interface reads it.
struct InterfaceCursorState
{
    int32_t kind = 0; // 0 to 8
    int32_t set = 0;  // 0 or 1
    bool alternate = false;
    int32_t request = 0;   // 1 and values above 4 ask for a new cursor
    int32_t validity = -1; // negative while no cursor is valid
};

// The user's combat options, which targeting and its actions read at each use.
struct CombatOptions
{
    bool queryBeforeCriminalAction = false;
    bool alwaysAttack = false;
    bool noWarOnPets = false;
    bool noWarOnFriendly = false;
    bool noWarOnParty = false;
    bool targetQueueing = false;
    bool legacyTargeting = false;
    bool showCorpseNames = false;
    uint32_t showNames = 1; // 0 all, 1 approaching, 2 none
};

// The application object, its states and its window.
class IInterfaceApplication
{
public:
    virtual ~IInterfaceApplication() = default;

    // State 3.
    virtual bool IsInPlayState() { return false; }
    virtual void ClearRunFlag() {}
    // The log-out's change to the login state.
    virtual void ChangeToLoginState() {}
    // The application's event processor; null before it exists.
    virtual CorvUi::IUiEventBus* GetEventBus() { return nullptr; }
    // Folder 6 (the user's UI and mod folder) and the "logs" folder; empty when unknown.
    virtual std::string GetDirectory(int /*index*/) { return {}; }
    virtual std::filesystem::path GetLogsFolder() { return {}; }
    // The named events the shell raises, published under SystemData.Events beside the
    // interface's own.
    virtual std::vector<std::pair<std::string, uint32_t>> GetNamedEventIds() { return {}; }
    // Where the interface scripts are read from (loose files first, then archives).
    virtual std::function<bool(const std::string& path, std::string& contents)> GetScriptReader()
    {
        return {};
    }
    // The developer switch of the command line: only then may scripts ask for the debug library.
    virtual bool IsDeveloperStart() { return false; }
    // The window factory and the UI mod manager the UI host builds with; null while none exists
    // (a null mod manager: the host makes the UI mod manager of ui/mods).
    virtual CorvUi::IUiWindowFactory* GetWindowFactory() { return nullptr; }
    virtual CorvUi::IUiModManager* GetModManager() { return nullptr; }
    // The shell's script functions.
    virtual void RegisterShellLuaFunctions(LuaScriptHost& /*host*/) {}
    // One line of the application's info log (the world's debug log unless the shell says).
    virtual void WriteInfoLine(const std::string& line);
    // The main window whose class cursor is set, and its default title.
    virtual WindowHandle GetMainWindow() { return 0; }
    virtual void SetDefaultWindowTitle() {}
    // Clocks: monotonic seconds (double clicks) and wall-clock seconds (stanza ids).
    virtual double GetTimeSeconds();
    virtual uint32_t GetWallSeconds();
    // The build's version (major, minor, build, revision); false when the build carries none.
    virtual bool GetBuildVersion(int32_t (&/*version*/)[4]) { return false; }
};

// The user settings the interface reads, publishes and applies.
class IInterfaceSettings
{
public:
    virtual ~IInterfaceSettings() = default;

    // The full-screen resolution when full screen is on, else the windowed one.
    virtual void GetScreenSize(float& width, float& height)
    {
        width = 0.0f;
        height = 0.0f;
    }
    virtual std::vector<DisplayModeEntry> GetDisplayModes() { return {}; }
    // The settings published under SystemData.Settings and SystemData.Directories.
    virtual void PublishSettings() {}
    // The current language set again (the localized strings reload and the UI hears of it).
    virtual void SetLanguageAgain() {}
    // The scripts' settings function: the changed settings read back from SystemData.Settings
    // and applied (the answer is that reading's).
    virtual bool ApplySettingsFromScript() { return false; }
    // The world viewport rectangle (x, y, width, height) stored in the user settings and applied
    // by the world viewer.
    virtual void SetViewportRect(float /*x*/, float /*y*/, float /*width*/, float /*height*/) {}
    // The hosts whose web links may open (empty: none).
    virtual std::vector<std::string> GetAllowedWebHosts() { return {}; }
    // Read by the input routing: the legacy chat, right-click context menus with Shift, and the
    // wheel action of a direction (0 to 12; anything else does nothing).
    virtual bool IsLegacyChatEnabled() { return false; }
    virtual bool IsShiftRightClickContextMenus() { return false; }
    virtual int32_t GetMouseWheelAction(bool /*up*/) { return -1; }
    // Read by drag and drop: a stack splits only with Shift held (or only without it), and
    // containers draw their items in the legacy freeform picture.
    virtual bool IsHoldShiftToUnstack() { return false; }
    virtual bool IsLegacyContainersEnabled() { return false; }
    // Read by the user actions at each use: the user setting "LegacyTargeting" (the game option
    // legacyTargeting), under which only forced actions resolve a target.
    virtual bool IsLegacyTargeting() { return false; }
    // Read at each speech request: the hue of the player's speech (the setting "SpeechHue").
    virtual uint16_t GetSpeechHue() { return 52; }
    virtual CombatOptions GetCombatOptions() { return {}; }
    // The user settings "AlwaysRun" and "CircleOfTranspareny" negated (the world view follows the
    // latter), then the settings published to the scripts with their update event.
    virtual void ToggleAlwaysRun() {}
    virtual void ToggleCircleOfTransparency() {}
    // The events' settings: the reset ("queriedLegacySettings" cleared, defaults), the
    // legacy-settings query answers and the chat-log switch of the character settings.
    virtual void ResetSettingsToDefault() {}
    virtual void ApplyLegacyQueryAnswers() {}
    virtual void ApplyChatLogSetting() {}
    // The user setting customUiName: the chosen custom interface, empty for the standard one.
    virtual std::string GetCustomUiName() { return {}; }
    virtual void SetCustomUiName(const std::string& /*name*/) {}
};

// The input system's devices and subscriptions, and the key bindings of the action mapper.
class IInterfaceInputDevices
{
public:
    virtual ~IInterfaceInputDevices() = default;

    // The interface's character and raw-device handlers (each true when subscribed), the
    // device-lost processor on the input system's device events, taking a free device for the
    // interface (true when the interface owns it then) and the release of a device the interface
    // captured (nothing when another owns it).
    virtual bool HasActionMapper() { return false; }
    virtual bool RegisterCharacterHandler() { return false; }
    virtual bool RegisterRawDeviceHandler(int32_t /*deviceId*/) { return false; }
    virtual bool SubscribeDeviceLost(uint32_t /*eventId*/, BaseProcessorObj* /*handler*/) { return false; }
    virtual bool CaptureDevice(int32_t /*deviceId*/) { return false; }
    virtual void ReleaseDevice(int32_t /*deviceId*/) {}

    // The key bindings applied to the action mapper, reset to the legacy (true) or the MMO
    // layout, and read back from the scripts.
    virtual void ApplyKeyBindings() {}
    virtual void ResetDefaultKeyBindings(bool /*legacy*/) {}
    virtual void ReadKeyBindingsBack() {}
    // The display text (at most 255 characters) and short text of a key record, and the binding
    // that already uses it (hotbar id, item index, SystemData.BindType value).
    virtual void GetKeyRecordTexts(const KeyRecord& /*record*/, std::u16string& text,
                                   std::u16string& shortText)
    {
        text.clear();
        shortText.clear();
    }
    virtual void FindBindingConflict(const KeyRecord& /*record*/, bool /*recordingSettings*/,
                                     int32_t& hotbarId, int32_t& itemIndex, int32_t& type)
    {
        hotbarId = 0;
        itemIndex = 0;
        type = 0;
    }
};

// The application's mouse cursor.
class IInterfaceCursor
{
public:
    virtual ~IInterfaceCursor() = default;

    // The state, and clearing its request field.
    virtual InterfaceCursorState GetCursorState() { return {}; }
    virtual void ClearCursorRequest() {}
    // Whether one is valid, its position in client pixels, the swap of the buttons, its kind
    // (0 to 8), and the direction kind (0 to 7) of a screen point from the centre of the world
    // viewport.
    virtual bool HasMouseCursor() { return false; }
    virtual bool GetMousePosition(int32_t& /*x*/, int32_t& /*y*/) { return false; }
    virtual bool AreMouseButtonsSwapped() { return false; }
    virtual void SetCursorKind(int32_t /*kind*/) {}
    virtual void SetCursorDirectionKind(int32_t /*x*/, int32_t /*y*/) {}
};
} // namespace qm_interface
