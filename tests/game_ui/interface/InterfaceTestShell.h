// A shell and recording neighbours for the interface life-cycle tests: the shell serves a small
// interface script from memory, display modes and a screen size, and notes its own calls in the
// neighbours' call log so that one log shows the whole order.
#pragma once

#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/game_ui/interface/AllNeighbours.h"
#include "tests/support/game_ui/RecordingNeighbours.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/CorvelInterface.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace InterfaceLifeTest
{
// Records everything, including the interface script's own steps.
class Recorder final : public qm_interface::RecordingNeighbours
{
public:
    void Record(const char* step) { Note(step); }
    uint64_t firstClickable = 0;
    uint64_t GetFirstClickableObjectUnderCursor() override
    {
        Note("GetFirstClickableObjectUnderCursor");
        return firstClickable;
    }
    void RegisterLuaFunctions(LuaScriptHost& host) override;
    // Where each step ran in the log, or -1.
    int IndexOf(const std::string& step) const
    {
        const auto& log = GetCallLog();
        const auto found = std::find(log.begin(), log.end(), step);
        return found == log.end() ? -1 : static_cast<int>(found - log.begin());
    }
};

inline Recorder* g_recorder = nullptr;

inline int RecordStepFunction(lua_State* state)
{
    if (g_recorder != nullptr)
        g_recorder->Record(lua_tostring(state, 1));
    return 0;
}

inline int ReloadFromScriptFunction(lua_State*)
{
    qm_interface::ReloadGameInterface();
    return 0;
}

inline void Recorder::RegisterLuaFunctions(LuaScriptHost& host)
{
    Note("RegisterLuaFunctions");
    host.RegisterFunction("RecordStep", &RecordStepFunction);
    host.RegisterFunction("ReloadFromScript", &ReloadFromScriptFunction);
}

// The interface script: Initialize notes what it sees, Update counts its calls.
inline const char* kInterfaceCore = R"(
InterfaceCore = {}
function InterfaceCore.Initialize()
    RecordStep("InterfaceCore.Initialize")
    SeenMacro = SystemData.BindType.BINDTYPE_MACRO
    SeenWidths = SystemData.AvailableResolutions.widths
    SeenHeights = SystemData.AvailableResolutions.heights
    SeenUpdateInstance = WindowData.UpdateInstanceId
    SeenPlayerStatusEvent = WindowData.PlayerStatus.Event
    SeenRegisterWindowData = type(RegisterWindowData)
    SeenTextArrived = SystemData.Events.TEXT_ARRIVED
    SeenCustomUIs = #SystemData.CustomUIList
    SeenChatFilterGM = SystemData.ChatLogFilters.GM
    Updates = 0
end
function InterfaceCore.Update(dt)
    Updates = Updates + 1
end
)";

class TestShell final : public AllShellServices
{
public:
    bool IsInPlayState() override { return playing; }
    CorvUi::IUiEventBus* GetEventBus() override { return &bus; }
    std::filesystem::path GetLogsFolder() override { return folder; }
    void GetScreenSize(float& width, float& height) override
    {
        width = 1024.0f;
        height = 768.0f;
    }
    std::vector<qm_interface::DisplayModeEntry> GetDisplayModes() override { return modes; }
    std::function<bool(const std::string&, std::string&)> GetScriptReader() override
    {
        return [this](const std::string& path, std::string& contents)
        {
            if (path.find("InterfaceCore.lua") == std::string::npos)
                return false;
            contents = script;
            return true;
        };
    }
    bool IsDeveloperStart() override { return developer; }
    uint16_t GetSpeechHue() override { return speechHue; }
    void ApplyKeyBindings() override { recorder->Record("ApplyKeyBindings"); }
    void PublishSettings() override { recorder->Record("PublishSettings"); }
    void RegisterShellLuaFunctions(LuaScriptHost&) override { recorder->Record("RegisterShellLuaFunctions"); }
    void SetLanguageAgain() override { recorder->Record("SetLanguageAgain"); }
    bool HasActionMapper() override { return true; }
    bool RegisterCharacterHandler() override
    {
        recorder->Record("RegisterCharacterHandler");
        return true;
    }
    bool RegisterRawDeviceHandler(int32_t deviceId) override
    {
        recorder->Record(("RegisterRawDeviceHandler " + std::to_string(deviceId)).c_str());
        return true;
    }
    bool SubscribeDeviceLost(uint32_t, BaseProcessorObj*) override
    {
        recorder->Record("SubscribeDeviceLost");
        return true;
    }
    void ReleaseDevice(int32_t deviceId) override
    {
        recorder->Record(("ReleaseDevice " + std::to_string(deviceId)).c_str());
    }
    std::string GetDirectory(int index) override { return index == 6 ? userFolder : std::string(); }
    CorvUi::IUiWindowFactory* GetWindowFactory() override { return factory; }
    void ClearRunFlag() override { recorder->Record("ClearRunFlag"); }
    void ChangeToLoginState() override
    {
        recorder->Record("ChangeToLoginState");
        if (changeToLoginState)
            changeToLoginState();
    }
    void SetDefaultWindowTitle() override { recorder->Record("SetDefaultWindowTitle"); }
    bool GetBuildVersion(int32_t (&out)[4]) override
    {
        if (!hasVersion)
            return false;
        std::copy(std::begin(version), std::end(version), std::begin(out));
        return true;
    }
    std::string GetCustomUiName() override { return customUiName; }
    void SetCustomUiName(const std::string& name) override { customUiName = name; }
    qm_interface::InterfaceCursorState GetCursorState() override { return cursor; }
    void ClearCursorRequest() override
    {
        recorder->Record("ClearCursorRequest");
        cursor.request = 0;
    }

    bool ApplySettingsFromScript() override
    {
        recorder->Record("ApplySettingsFromScript");
        return settingsChanged;
    }
    void ResetDefaultKeyBindings(bool legacy) override
    {
        recorder->Record(legacy ? "ResetDefaultKeyBindings legacy" : "ResetDefaultKeyBindings mmo");
    }
    void SetViewportRect(float x, float y, float width, float height) override
    {
        viewport = {x, y, width, height};
        recorder->Record("SetViewportRect");
    }
    std::vector<std::string> GetAllowedWebHosts() override { return webHosts; }
    void WriteInfoLine(const std::string& line) override { infoLines.push_back(line); }
    uint32_t GetWallSeconds() override
    {
        return wallSeconds != 0 ? wallSeconds : IInterfaceApplication::GetWallSeconds();
    }

    Recorder* recorder = nullptr;
    // What the application's change of state does besides (the play state unloads the interface).
    std::function<void()> changeToLoginState;
    InterfaceTest::TestBus bus;
    bool settingsChanged = false;
    std::vector<float> viewport;
    std::vector<std::string> webHosts;
    std::vector<std::string> infoLines;
    uint32_t wallSeconds = 0;
    std::filesystem::path folder;
    std::vector<qm_interface::DisplayModeEntry> modes;
    std::string script = kInterfaceCore;
    qm_interface::InterfaceCursorState cursor;
    bool playing = false;
    bool developer = false;
    uint16_t speechHue = 52;
    std::string userFolder;
    CorvUi::IUiWindowFactory* factory = nullptr;
    bool hasVersion = false;
    int32_t version[4] = {0, 0, 0, 0};
    std::string customUiName;
};

class InterfaceLife : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        shell.folder = std::filesystem::temp_directory_path() /
                       ("qm_interface_life_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(shell.folder);
        shell.recorder = &recorder;
        g_recorder = &recorder;
        shellSlots.emplace(shell);
        lifeSlots.emplace(recorder);
        inputSlots.emplace(recorder);
    }
    void TearDown() override
    {
        qm_interface::ShutdownInterface();
        lifeSlots.reset();
        inputSlots.reset();
        shellSlots.reset();
        g_recorder = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(shell.folder, ignored);
    }

    LuaScriptHost& Host() { return *CorvUi::CorvelInterface::Get()->GetLuaHost(); }
    LuaData Read(const char* name, LuaData::Type type)
    {
        LuaVariablePath path;
        LuaData value;
        EXPECT_TRUE(Host().MakeVariablePath(0, path, name));
        Host().ReadAtPath(path, type, value);
        return value;
    }
    bool Run(const char* code) { return Host().RunString(code, std::strlen(code), "test"); }
    // The log from the first entry of that name on, cut to the names listed.
    std::vector<std::string> LogOf(const std::vector<std::string>& names) const
    {
        std::vector<std::string> kept;
        for (const std::string& entry : recorder.GetCallLog())
        {
            if (std::find(names.begin(), names.end(), entry) != names.end())
                kept.push_back(entry);
        }
        return kept;
    }

    Recorder recorder;
    TestShell shell;
    std::optional<ScopedShell> shellSlots;
    std::optional<ScopedLifeNeighbours> lifeSlots;
    std::optional<ScopedInputNeighbours> inputSlots;
};
} // namespace InterfaceLifeTest
