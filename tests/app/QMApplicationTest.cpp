// The application object: Init and Shutdown (also after a failed Init), the user folders, the
// log lines, and the main loop run headless from start-up to a closed window.
#include "ScopedFolderNames.h"
#include "ShellTestFixture.h"

#include "app/engine/SystemReport.h"
#include "app/input/ActionMapper.h"
#include "app/input/InputSystem.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppState.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/LogSink.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StateManager.h"
#include "app/shell/TitleState.h"
#include "app/shell/UserFolderNames.h"
#include "core/threads/Timer.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game/systems/BuffDebuffSystem.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "platform/window/Window.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

class FailingApplication : public QMApplication
{
protected:
    std::unique_ptr<StateManager> CreateStateManager() override { return nullptr; }
};

class CollectingSink : public LogSink
{
public:
    void Write(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// Counts passes of the main loop and closes the window on the third.
class ClosingLoginState : public AppState
{
public:
    explicit ClosingLoginState(std::vector<std::string>& log) : AppState(kLoginStateId), m_log(log) {}
    void Enter(AppState* previous) override
    {
        m_log.push_back("enter 2 from " + std::to_string(previous != nullptr ? previous->GetId() : -1));
    }
    void Update(uint32_t elapsedMs) override
    {
        elapsed.push_back(elapsedMs);
        if (elapsed.size() == closeAfter)
        {
            plat::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
        }
    }
    void Exit(AppState* next) override { m_log.push_back("exit 2 to " + std::to_string(next->GetId())); }
    std::vector<uint32_t> elapsed;
    size_t closeAfter = 3;

private:
    std::vector<std::string>& m_log;
};

class RecordingState : public AppState
{
public:
    RecordingState(int id, std::vector<std::string>& log) : AppState(id), m_log(log) {}
    void Enter(AppState*) override { m_log.push_back("enter " + std::to_string(GetId())); }

private:
    std::vector<std::string>& m_log;
};

// The folder names come from the English string table these tests install.
class QMApplicationTest : public ShellTest
{
protected:
    // The client's start-up state, recording states after it, and a login state that closes the
    // window in its third pass.
    static ClosingLoginState* AddClientStates(QMApplication& app, std::vector<std::string>& log)
    {
        StateManager* states = app.GetStateManager();
        states->Add(std::make_unique<ClientStartUpState>());
        states->Add(std::make_unique<RecordingState>(kTitleStateId, log));
        auto login = std::make_unique<ClosingLoginState>(log);
        ClosingLoginState* loginState = login.get();
        states->Add(std::move(login));
        states->Add(std::make_unique<RecordingState>(kPlayStateId, log));
        states->Add(std::make_unique<RecordingState>(kShutdownStateId, log));
        return loginState;
    }

    ScopedFolderNames m_names;
};

} // namespace

TEST_F(QMApplicationTest, InitCreatesItsObjectsAndShutdownReleasesThem)
{
    QMApplication app;
    EXPECT_EQ(QMApplication::GetInstance(), &app);
    ASSERT_TRUE(app.Init("-GoInternal"));
    EXPECT_TRUE(app.IsGoInternal());
    ASSERT_NE(app.GetMouseCursor(), nullptr);
    EXPECT_EQ(app.GetMouseCursor()->GetShowCount(), -1) << "the cursor starts hidden";
    EXPECT_NE(app.GetStateManager(), nullptr);
    EXPECT_NE(app.GetEventProcessor(), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "logs"));
    int version[5];
    app.GetClientVersion(version[0], version[1], version[2], version[3], version[4]);
    EXPECT_EQ(std::vector<int>(version, version + 5), (std::vector<int>{69, 0, 0, 1, 1}));

    app.Shutdown();
    EXPECT_EQ(app.GetMouseCursor(), nullptr);
    EXPECT_EQ(app.GetStateManager(), nullptr);
    EXPECT_EQ(app.GetEventProcessor(), nullptr);
}

TEST_F(QMApplicationTest, GoInternalIsOffWithoutTheSwitch)
{
    QMApplication app;
    ASSERT_TRUE(app.Init("something else"));
    EXPECT_FALSE(app.IsGoInternal());
    app.Shutdown();
}

TEST_F(QMApplicationTest, ShutdownAfterAFailedInitTouchesOnlyWhatInitCreated)
{
    FailingApplication app;
    EXPECT_FALSE(app.Init(""));
    EXPECT_EQ(app.GetStateManager(), nullptr);
    EXPECT_EQ(app.GetEventProcessor(), nullptr);
    app.Shutdown();
    EXPECT_EQ(app.GetMouseCursor(), nullptr);
}

TEST_F(QMApplicationTest, ShutdownWithoutInitDoesNothingHarmful)
{
    QMApplication app;
    app.Shutdown();
    EXPECT_EQ(app.GetStateManager(), nullptr);
    EXPECT_EQ(GetMainWindow(), 0u);
}

TEST_F(QMApplicationTest, UserFoldersLieUnderTheDocumentsAndDataRoots)
{
    QMApplication app;
    app.SetUpUserFolders();
    const std::string d = (m_root / "documents").string();
    const std::string c = (m_root / "data").string();
    const std::vector<std::string> expected = {
        d + "/QM",
        d + "/QM/Client",
        d + "/QM/Classic Client",
        c + "/QM",
        c + "/QM/Client",
        d + "/QM/Client/Screenshots",
        d + "/QM/Client/Settings",
        d + "/QM/Classic Client/Settings",
        c + "/QM/Client/Shader Cache",
    };
    for (int index = 0; index < QMApplication::kUserFolderCount; ++index)
    {
        EXPECT_EQ(app.GetDirectory(index), expected[index]) << "folder " << index;
    }
    EXPECT_EQ(app.GetDirectory(9), "") << "an index outside 0-8 gives an empty path";
}

TEST_F(QMApplicationTest, FolderNamesWithoutStringTablesAreMissing)
{
    ScopedFolderNames names(false);
    QMApplication app;
    app.SetUpUserFolders();
    const std::string d = (m_root / "documents").string();
    EXPECT_EQ(app.GetDirectory(6), d + "/Missing/Missing/Missing");
}

TEST_F(QMApplicationTest, EnsureUserFolderCreatesTheParentsFirst)
{
    QMApplication app;
    app.SetUpUserFolders();
    app.EnsureUserFolder(6);
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDirectory(0)));
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDirectory(1)));
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDirectory(6)));
    EXPECT_FALSE(std::filesystem::exists(app.GetDirectory(5)));

    app.EnsureUserFolder(8);
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDirectory(3)));
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDirectory(4)));
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDirectory(8)));

    // Folder 7 sits below folder 2, which must be made for it.
    app.EnsureUserFolder(7);
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDirectory(2)));
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDirectory(7)));

    app.EnsureUserFolder(12);
    EXPECT_EQ(app.GetDirectory(12), "");
}

TEST_F(QMApplicationTest, GetDirectoryACutsToTheBufferAndTerminates)
{
    QMApplication app;
    app.SetUpUserFolders();
    const std::string full = app.GetDirectory(6);
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    app.GetDirectoryA(6, buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer), full.substr(0, 7));
    char big[512];
    app.GetDirectoryA(6, big, sizeof(big));
    EXPECT_EQ(std::string(big), full);
}

TEST_F(QMApplicationTest, LogLinesAreCutTo1023CharactersAndDroppedWithoutASink)
{
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    DebugPrintf("dropped %d\n", 1);
    CollectingSink info;
    CollectingSink error;
    app.SetLogSinks(&info, &error);
    DebugPrintf("Begin %s state.\n", "StartUp");
    ErrorPrintf("%s", std::string(2000, 'e').c_str());
    ASSERT_EQ(info.lines.size(), 1u);
    EXPECT_EQ(info.lines[0], "Begin StartUp state.\n");
    ASSERT_EQ(error.lines.size(), 1u);
    EXPECT_EQ(error.lines[0], std::string(1023, 'e'));
    app.SetLogSinks(nullptr, nullptr);
    app.Shutdown();
}

TEST_F(QMApplicationTest, ToggleInterfaceOutsideThePlayStateChangesNothing)
{
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    EXPECT_FALSE(app.ToggleInterface());
    EXPECT_TRUE(app.IsInterfaceShown());
    EXPECT_FALSE(app.IsInPlayState());
    app.Shutdown();
}

TEST_F(QMApplicationTest, MainLoopRunsFromStartUpToAClosedWindowAndShutsDown)
{
    ScopedManualClock clock;
    std::vector<std::string> log;
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    ClosingLoginState* loginState = AddClientStates(app, log);
    StateManager* states = app.GetStateManager();

    states->Change(kClientStartUpStateId);
    EXPECT_EQ(states->GetCurrent()->GetId(), kLoginStateId);
    EXPECT_TRUE(app.IsWindowCreated());
    EXPECT_NE(GetMainWindow(), 0u);
    EXPECT_EQ(app.GetMouseCursor()->GetKind(), 0);
    EXPECT_EQ(app.GetMouseCursor()->GetAppliedResource(), 147);
    EXPECT_EQ(app.GetDirectory(6), (m_root / "documents/QM/Client/Settings").string());
    ASSERT_NE(GetGenericCommandDispatcher(), nullptr);
    EXPECT_NE(GetGameServerConnection()->GetHandlerMap().handlers[kGeneralMessageId], nullptr);

    EXPECT_EQ(app.Run(), 1);
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(GetMainWindow(), 0u);
    // framerateMax 30 and passes that take no time: the first pass runs at once, counting 1 ms,
    // and every later one waits the whole 33 ms budget. The close posted in the third pass is
    // pumped in the fourth, which still runs to its end. The main window, raised at start-up,
    // holds the keyboard focus, so the render steps draw without the 20 ms pause; the last one,
    // after the window is gone, pauses.
    EXPECT_EQ(loginState->elapsed, (std::vector<uint32_t>{1, 33, 33, 33}));
    EXPECT_EQ(clock->Sleeps(), (std::vector<uint32_t>{33, 33, 33, 20}));
    EXPECT_EQ(app.GetCurrentStateId(), kLoginStateId);
    EXPECT_NEAR(app.GetFrameSeconds(), 0.033f, 1e-6f);

    app.Shutdown();
    EXPECT_EQ(log, (std::vector<std::string>{"enter 2 from 0", "exit 2 to 4", "enter 4"}))
        << "the title state is never entered";
}

// A second client run in the same process starts as the first: the clock the start-up started is
// unstarted again after the shutdown, so what the next start-up times before starting it (its
// login music's load) is not measured from the earlier run's start.
TEST_F(QMApplicationTest, TheShutdownLeavesTheClockUnstartedForTheNextStartUp)
{
    ScopedManualClock clock;
    std::vector<std::string> log;
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    AddClientStates(app, log);
    app.GetStateManager()->Change(kClientStartUpStateId);
    ASSERT_TRUE(IsTimerInitialised());
    clock->AdvanceMs(3000);
    EXPECT_EQ(GetTimeMs(), 3000);

    app.Shutdown();
    EXPECT_FALSE(IsTimerInitialised());
    clock->AdvanceMs(500);
    EXPECT_EQ(GetTimeMs(), 0) << "read as before the first start-up";
}

TEST_F(QMApplicationTest, PassesWithNoElapsedTimeRunNoUpdate)
{
    ScopedManualClock clock;
    GetGraphicsSettings().framerateMax = 0;
    std::vector<std::string> log;
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    auto login = std::make_unique<ClosingLoginState>(log);
    ClosingLoginState* loginState = login.get();
    app.GetStateManager()->Add(std::move(login));
    app.GetStateManager()->Change(kLoginStateId);
    ASSERT_TRUE(app.CreateAppWindow(640, 480, 32, false, true));

    // The clock never moves: after the first pass, which always runs, the loop must spin without
    // updating until something ends it (here the close the first update posts).
    loginState->closeAfter = 1;
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(loginState->elapsed, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(clock->Sleeps().empty());
    app.Shutdown();
}

TEST_F(QMApplicationTest, TitleStateHandsOverToTheLoginState)
{
    std::vector<std::string> log;
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    app.GetStateManager()->Add(std::make_unique<TitleState>());
    app.GetStateManager()->Add(std::make_unique<RecordingState>(kLoginStateId, log));
    app.GetStateManager()->Change(kTitleStateId);
    EXPECT_EQ(app.GetStateManager()->GetCurrent()->GetId(), kLoginStateId);
    EXPECT_EQ(log, (std::vector<std::string>{"enter 2"}));
    app.Shutdown();
}

namespace
{
// Runs the start-up state into the closing login state with a settings file in folder 6.
struct StartedWithSettings
{
    StartedWithSettings(const std::filesystem::path& root, const std::string& settingsText)
    {
        const std::filesystem::path folder = root / "documents/QM/Client/Settings";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "UserSettings.xml") << settingsText;
        EXPECT_TRUE(app.Init(""));
        StateManager* states = app.GetStateManager();
        states->Add(std::make_unique<ClientStartUpState>());
        auto closing = std::make_unique<ClosingLoginState>(log);
        login = closing.get();
        states->Add(std::move(closing));
        states->Add(std::make_unique<RecordingState>(kShutdownStateId, log));
        states->Change(kClientStartUpStateId);
    }
    ~StartedWithSettings() { app.Shutdown(); }

    std::vector<std::string> log;
    QMApplication app;
    ClosingLoginState* login = nullptr;
};

std::string SettingsText(const char* version)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><UserSettings><Version "
                       "Value=\"") +
           version +
           "\" /><Graphics><Windowed width=\"800\" height=\"600\" /><Framerate max=\"50\" /></Graphics>"
           "</UserSettings>";
}
} // namespace

TEST_F(QMApplicationTest, StartUpSizesTheWindowFromTheSettingsFileAndItsFramerateDrivesTheLimiter)
{
    ScopedManualClock clock;
    StartedWithSettings started(m_root, SettingsText("1.3"));
    EXPECT_FALSE(GetUserSettings().firstRun);
    EXPECT_EQ(started.app.GetWidth(), 800);
    EXPECT_EQ(started.app.GetHeight(), 600);

    EXPECT_EQ(started.app.Run(), 1);
    // 50 frames a second: 20 ms a pass. The first pass runs at once; after it the unfocused
    // render step's own 20 ms sleep fills each budget, so the limiter has nothing left to wait.
    EXPECT_EQ(started.login->elapsed, (std::vector<uint32_t>{1, 20, 20, 20}));
    EXPECT_EQ(clock->Sleeps(), (std::vector<uint32_t>{20, 20, 20, 20}));
}

TEST_F(QMApplicationTest, StartUpLeavesOneSubscriptionPerGlobalKeyAction)
{
    ScopedManualClock clock;
    StartedWithSettings started(m_root, SettingsText("1.3"));
    input::ActionMapper* const mapper = GetActionMapper();
    ASSERT_NE(mapper, nullptr);
    // The start-up registers them, and applying the key bindings registers them again: one each.
    for (const uint16_t id : {2, 63, 68})
    {
        const input::ActionSlot* const slot = mapper->FindSlot(id);
        ASSERT_NE(slot, nullptr) << "action " << id;
        EXPECT_EQ(slot->handlerCount, 1) << "action " << id;
    }
    const input::ActionSlot* const cancel = mapper->FindSlot(28);
    EXPECT_TRUE(cancel == nullptr || cancel->handlerCount == 0) << "the in-game actions wait for play";
}

TEST_F(QMApplicationTest, StartUpIgnoresASettingsFileOfAnotherVersion)
{
    ScopedManualClock clock;
    // The hardware choice runs after the adapter report: an adapter that answers 512 MB of video
    // memory keeps the default window.
    SetVideoMemoryQuery(
        [](uint64_t& bytes)
        {
            bytes = uint64_t{512} << 20;
            return true;
        });
    StartedWithSettings started(m_root, SettingsText("1.2"));
    SetVideoMemoryQuery(nullptr);
    EXPECT_TRUE(GetUserSettings().firstRun);
    EXPECT_EQ(GetSystemReportValues().videoMemoryBytes, uint64_t{512} << 20);
    EXPECT_EQ(started.app.GetWidth(), 1024);
    EXPECT_EQ(started.app.GetHeight(), 768);
    EXPECT_EQ(GetGraphicsSettings().framerateMax, 30u);
}

// A start-up that never reaches the shutdown state (here a recording stand-in takes its place) still
// leaves nothing holding the interface's script host once the application has shut down: a second
// application in the same process would otherwise reach the freed host through the buff list.
TEST_F(QMApplicationTest, AShutdownWithoutTheShutdownStateLeavesNothingHoldingTheScriptHost)
{
    ScopedManualClock clock;
    {
        StartedWithSettings started(m_root, SettingsText("1.3"));
        ASSERT_NE(GetBuffDebuffSystem(), nullptr) << "the start-up makes the buff list";
    }
    EXPECT_EQ(GetBuffDebuffSystem(), nullptr);
}

TEST_F(QMApplicationTest, AFirstRunOnAnAdapterWithoutAVideoMemoryAnswerTakesTheLowMemoryDefaults)
{
    ScopedManualClock clock;
    SetVideoMemoryQuery(nullptr);
    StartedWithSettings started(m_root, SettingsText("1.2"));
    EXPECT_TRUE(GetUserSettings().firstRun);
    EXPECT_EQ(GetSystemReportValues().videoMemoryBytes, 0u);
    EXPECT_EQ(GetGraphicsSettings().windowed.width, 800u);
    EXPECT_EQ(GetGraphicsSettings().windowed.height, 600u);
    EXPECT_EQ(started.app.GetWidth(), 800);
    EXPECT_EQ(started.app.GetHeight(), 600);
    EXPECT_FALSE(GetGraphicsSettings().showShadows);
}
