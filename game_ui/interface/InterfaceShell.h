// What the game interface needs of the application shell, installed by the shell at start-up
// (game_ui includes nothing of app/): the state, the run flag, the folders, the screen size and
// display modes, the settings, the cursor, the title, the event processor and the input system's
// subscriptions. Until one is installed every operation answers its quiet default.
#pragma once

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

class IInterfaceShell
{
public:
    virtual ~IInterfaceShell() = default;

    // State 3.
    virtual bool IsInPlayState() { return false; }
    virtual void ClearRunFlag() {}
    // The application's event processor; null before it exists.
    virtual CorvUi::IUiEventBus* GetEventBus() { return nullptr; }
    // Folder 6 (the user's UI and mod folder) and the "logs" folder; empty when unknown.
    virtual std::string GetDirectory(int /*index*/) { return {}; }
    virtual std::filesystem::path GetLogsFolder() { return {}; }
    // The full-screen resolution when full screen is on, else the windowed one.
    virtual void GetScreenSize(float& width, float& height)
    {
        width = 0.0f;
        height = 0.0f;
    }
    virtual std::vector<DisplayModeEntry> GetDisplayModes() { return {}; }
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

    // The window factory and the UI mod manager the UI host builds with; null while none exists.
    virtual CorvUi::IUiWindowFactory* GetWindowFactory() { return nullptr; }
    virtual CorvUi::IUiModManager* GetModManager() { return nullptr; }

    // Settings: the key bindings applied to the action mapper; the settings published under
    // SystemData.Settings and SystemData.Directories; the shell's script functions.
    virtual void ApplyKeyBindings() {}
    virtual void PublishSettings() {}
    virtual void RegisterShellLuaFunctions(LuaScriptHost& /*host*/) {}
    // The current language set again (the localized strings reload and the UI hears of it).
    virtual void SetLanguageAgain() {}

    // Input: the interface's character and raw-device handlers (each true when subscribed), the
    // device-lost processor on the input system's device events, the release of a device the
    // interface captured (nothing when another owns it).
    virtual bool HasActionMapper() { return false; }
    virtual bool RegisterCharacterHandler() { return false; }
    virtual bool RegisterRawDeviceHandler(int32_t /*deviceId*/) { return false; }
    virtual bool SubscribeDeviceLost(uint32_t /*eventId*/, BaseProcessorObj* /*handler*/) { return false; }
    virtual void ReleaseDevice(int32_t /*deviceId*/) {}

    // Cursor: the state, clearing its request field, the main window whose class cursor is set.
    virtual InterfaceCursorState GetCursorState() { return {}; }
    virtual void ClearCursorRequest() {}
    virtual WindowHandle GetMainWindow() { return 0; }
    virtual void SetDefaultWindowTitle() {}
};

// Not owned; null restores the quiet default.
void SetInterfaceShell(IInterfaceShell* shell);
IInterfaceShell& GetInterfaceShell();
} // namespace qm_interface
