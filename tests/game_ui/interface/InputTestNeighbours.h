// A shell and recording neighbours for the input routing's tests: the shell serves a tiny
// interface script, a play state, a mouse position, settings and an injected clock; the
// neighbours note what the routing asks of them.
#pragma once

#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "tests/game_ui/interface/AllNeighbours.h"
#include "tests/support/game_ui/RecordingNeighbours.h"
#include "tests/ui/core/InterfaceTestSupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace InputTest
{
using qm_interface::KeyRecord;

constexpr const char* kScript = R"(
InterfaceCore = {}
function InterfaceCore.Initialize() end
function InterfaceCore.Update(dt) end
)";

class InputShell final : public AllShellServices
{
public:
    bool IsInPlayState() override { return playing; }
    void ClearRunFlag() override { calls.push_back("ClearRunFlag"); }
    CorvUi::IUiEventBus* GetEventBus() override { return &bus; }
    std::filesystem::path GetLogsFolder() override { return folder; }
    void GetScreenSize(float& width, float& height) override
    {
        width = 800.0f;
        height = 600.0f;
    }
    std::function<bool(const std::string&, std::string&)> GetScriptReader() override
    {
        return [](const std::string&, std::string& contents)
        {
            contents = kScript;
            return true;
        };
    }
    void ReleaseDevice(int32_t deviceId) override
    {
        calls.push_back("ReleaseDevice " + std::to_string(deviceId));
    }
    bool CaptureDevice(int32_t deviceId) override
    {
        calls.push_back("CaptureDevice " + std::to_string(deviceId));
        return true;
    }
    qm_interface::InterfaceCursorState GetCursorState() override { return cursor; }
    bool HasMouseCursor() override { return true; }
    bool GetMousePosition(int32_t& x, int32_t& y) override
    {
        x = mouseX;
        y = mouseY;
        return true;
    }
    void SetCursorKind(int32_t kind) override { cursorKind = kind; }
    void SetCursorDirectionKind(int32_t, int32_t) override { cursorKind = 100; }
    bool IsLegacyChatEnabled() override { return legacyChat; }
    bool IsShiftRightClickContextMenus() override { return shiftContextMenus; }
    int32_t GetMouseWheelAction(bool up) override { return up ? wheelUp : wheelDown; }
    void GetKeyRecordTexts(const KeyRecord& record, std::u16string& text, std::u16string& shortText) override
    {
        recorded.push_back(record);
        text = u"Key";
        shortText = u"K";
    }
    void FindBindingConflict(const KeyRecord&, bool recordingSettings, int32_t& hotbarId, int32_t& itemIndex,
                             int32_t& type) override
    {
        hotbarId = recordingSettings ? 7 : 3;
        itemIndex = 2;
        type = 1;
    }
    void ChangeToLoginState() override { calls.push_back("ChangeToLoginState"); }
    void ResetSettingsToDefault() override { calls.push_back("ResetSettingsToDefault"); }
    double GetTimeSeconds() override { return now; }
    uint32_t GetWallSeconds() override { return 1700000000u; }

    InterfaceTest::TestBus bus;
    std::filesystem::path folder;
    qm_interface::InterfaceCursorState cursor;
    std::vector<std::string> calls;
    std::vector<KeyRecord> recorded;
    bool playing = true;
    bool legacyChat = false;
    bool shiftContextMenus = false;
    int32_t wheelUp = -1;
    int32_t wheelDown = -1;
    int32_t mouseX = 400;
    int32_t mouseY = 400;
    int32_t cursorKind = -1;
    double now = 100.0;
};

// Notes what the input routing asks of its neighbours, with the arguments that matter.
class InputNeighbours final : public qm_interface::RecordingNeighbours
{
public:
    uint64_t GetFirstClickableObjectUnderCursor() override { return underCursor; }
    bool HasTargetUnderCursor() override { return underCursor != 0; }
    void ZoomStep(float rate) override
    {
        actions.push_back("zoom " + std::to_string(static_cast<int>(rate)));
    }
    bool OfferKeyToHotbar(const KeyRecord& record, bool pressed) override
    {
        Note("OfferKeyToHotbar");
        offered.push_back(record);
        (void)pressed;
        return false;
    }
    void CycleTarget(int32_t kind, bool next) override
    {
        actions.push_back("cycle " + std::to_string(kind) + (next ? " next" : " previous"));
    }
    void StartUserAction(int32_t type) override { actions.push_back("action " + std::to_string(type)); }
    bool GlobalChatExists() override { return chatExists; }
    bool IsGlobalChatConnected() override { return chatConnected; }
    std::string GetGlobalChatOwnId() override { return "me@chat"; }
    int32_t GetGlobalChatPresence() override { return presence; }
    void SetGlobalChatPresence(int32_t state) override { presence = state; }
    std::vector<qm_interface::GlobalChatRosterEntry> GetGlobalChatRoster() override
    {
        return {{"ann@chat", "Ann"}, {"bob@chat", "Bob"}};
    }
    void PlayMusic(int32_t track) override { actions.push_back("music " + std::to_string(track)); }
    void PublishMiniModel(int32_t type, uint64_t id) override
    {
        actions.push_back("model " + std::to_string(type) + " " + std::to_string(id));
    }

    CorvUi::Window* FindChatInputBox() override { return chatBox; }

    uint64_t underCursor = 0;
    CorvUi::Window* chatBox = nullptr;
    std::vector<std::string> actions;
    std::vector<KeyRecord> offered;
    bool chatExists = true;
    bool chatConnected = true;
    int32_t presence = 0;
};

// The interface running over the shell and the neighbours: the shell's logs in a temp folder of
// its own, the neighbours in all their places, the input state fresh; the reverse at the end.
class ScopedInputInterface
{
public:
    ScopedInputInterface(InputShell& shell, InputNeighbours& neighbours, const std::string& folderName)
        : m_shell(shell), m_shellSlots(shell), m_inputSlots(neighbours), m_lifeSlots(neighbours)
    {
        static int counter = 0;
        shell.folder = std::filesystem::temp_directory_path() /
                       (folderName + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        qm_interface::ResetInputState();
        qm_interface::InitializeInterface();
    }
    ~ScopedInputInterface()
    {
        qm_interface::ShutdownInterface();
        qm_interface::ResetInputState();
        std::error_code ignored;
        std::filesystem::remove_all(m_shell.folder, ignored);
    }
    ScopedInputInterface(const ScopedInputInterface&) = delete;
    ScopedInputInterface& operator=(const ScopedInputInterface&) = delete;

private:
    InputShell& m_shell;
    ScopedShell m_shellSlots;
    ScopedInputNeighbours m_inputSlots;
    ScopedLifeNeighbours m_lifeSlots;
};
} // namespace InputTest
