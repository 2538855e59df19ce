// The main window's procedure: hooks, destroy, resizes inside and outside a size-move,
// activation events, the window's creation and style, and the full-screen key action.
#include "ShellTestFixture.h"

#include "app/shell/AppKeyActions.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMApplication.h"
#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"
#include "platform/window/Window.h"
#include "render/world/QMKeyActions.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<int> g_hookCalls;
bool g_takeClose = false;
bool g_takeDestroy = false;

void HookOne(WindowHandle, uint32_t message, WParam, LParam, LResult* result, uint8_t* handled)
{
    g_hookCalls.push_back(1);
    if ((message == WM_CLOSE && g_takeClose) || (message == WM_DESTROY && g_takeDestroy))
    {
        *result = 42;
        *handled = 1;
    }
}

void HookTwo(WindowHandle, uint32_t, WParam, LParam, LResult*, uint8_t* handled)
{
    g_hookCalls.push_back(2);
    EXPECT_EQ(*handled, 0) << "each hook starts with the flag cleared";
}

class EventLog : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override { ids.push_back(event.GetId()); }
    std::vector<uint32_t> ids;
};

class MainWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_hookCalls.clear();
        g_takeClose = false;
        g_takeDestroy = false;
        m_app = std::make_unique<QMApplication>();
        ASSERT_TRUE(m_app->Init(""));
    }

    void TearDown() override
    {
        m_app->Shutdown();
        m_app.reset();
        ShellTest::TearDown();
    }

    void OpenWindow()
    {
        ASSERT_TRUE(m_app->CreateAppWindow(1024, 768, 32, false, true));
        ASSERT_NE(GetMainWindow(), 0u);
    }

    void Subscribe(EventLog& log)
    {
        EventProcessor* processor = m_app->GetEventProcessor();
        for (uint32_t id : {0x2001Du, 0x2001Eu, 0x20028u, 0x20029u})
        {
            processor->AddHandler(&log, id, &log);
        }
    }

    LResult Send(uint32_t message, WParam wParam = 0, LParam lParam = 0)
    {
        return MainWindowProcedure(GetMainWindow(), message, wParam, lParam);
    }

    std::unique_ptr<QMApplication> m_app;
};

} // namespace

TEST_F(MainWindowTest, CreatedWindowHasTheReleaseTitleAndTheFramedStyle)
{
    OpenWindow();
    const WindowHandle window = GetMainWindow();
    EXPECT_EQ(plat::GetWindowClassName(window), "QMWIN");
    EXPECT_EQ(plat::GetWindowTitle(window).rfind("QM Client (", 0), 0u);
    EXPECT_EQ(plat::GetWindowStyle(window), WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(plat::GetWindowExStyle(window), WS_EX_DLGMODALFRAME);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(plat::GetClientSize(window, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_TRUE(m_app->IsWindowCreated());

    ApplyWindowStyle(false, 800, 600, false);
    EXPECT_EQ(plat::GetWindowStyle(window), WS_POPUP);
    EXPECT_EQ(plat::GetWindowExStyle(window), 0u);
    ApplyWindowStyle(true, 800, 600, true);
    EXPECT_EQ(plat::GetWindowStyle(window), WS_POPUP);
    EXPECT_EQ(plat::GetWindowExStyle(window), WS_EX_TOPMOST);

    m_app->SetWindowTitle("Another title");
    EXPECT_EQ(plat::GetWindowTitle(window), "Another title");
}

TEST_F(MainWindowTest, CloseDestroysTheWindowAndClearsTheRunFlag)
{
    OpenWindow();
    ASSERT_TRUE(m_app->IsRunning());
    Send(WM_CLOSE);
    EXPECT_EQ(GetMainWindow(), 0u);
    EXPECT_FALSE(m_app->IsRunning());
}

TEST_F(MainWindowTest, HandledFlagHidesTheMessageFromLaterHooksAndTheDefaultHandling)
{
    OpenWindow();
    AddWindowHook(HookOne);
    AddWindowHook(HookTwo);
    g_takeClose = true;
    g_hookCalls.clear();
    EXPECT_EQ(Send(WM_CLOSE), 42);
    EXPECT_EQ(g_hookCalls, (std::vector<int>{1})) << "the second hook never saw it";
    EXPECT_NE(GetMainWindow(), 0u) << "no default handling: the window stays";

    g_takeDestroy = true;
    g_hookCalls.clear();
    EXPECT_EQ(Send(WM_DESTROY), 42);
    EXPECT_TRUE(m_app->IsRunning()) << "the built-in handling never ran";
    EXPECT_NE(GetMainWindow(), 0u);
}

TEST_F(MainWindowTest, UnhandledMessagesReachEveryHookInOrder)
{
    OpenWindow();
    AddWindowHook(HookTwo);
    AddWindowHook(HookOne);
    g_hookCalls.clear();
    Send(WM_CHAR, 'a', 1);
    EXPECT_EQ(g_hookCalls, (std::vector<int>{2, 1}));
}

TEST_F(MainWindowTest, AddingAHookTwiceCallsItTwiceAndRemovingRemovesBoth)
{
    AddWindowHook(HookOne);
    AddWindowHook(HookTwo);
    AddWindowHook(HookOne);
    EXPECT_EQ(GetWindowHooks().GetCount(), 3u);
    g_hookCalls.clear();
    Send(WM_CHAR, 'a', 1);
    EXPECT_EQ(g_hookCalls, (std::vector<int>{1, 2, 1}));

    RemoveWindowHook(HookOne);
    EXPECT_EQ(GetWindowHooks().GetCount(), 1u);
    g_hookCalls.clear();
    Send(WM_CHAR, 'a', 1);
    EXPECT_EQ(g_hookCalls, (std::vector<int>{2}));
}

TEST_F(MainWindowTest, ResizeDuringSizeMoveAppliesOnceOnExitWithTheLastSize)
{
    OpenWindow();
    RecordingDisplayModeControl display;
    ScopedService<IDisplayModeControl> installedDisplay(&display);
    EventLog log;
    Subscribe(log);

    Send(WM_ENTERSIZEMOVE);
    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600));
    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(900, 700));
    EXPECT_TRUE(display.modes.empty());
    EXPECT_TRUE(IsResizePending());

    Send(WM_EXITSIZEMOVE);
    ASSERT_EQ(display.modes.size(), 1u);
    EXPECT_EQ(display.modes[0].width, 900u);
    EXPECT_EQ(display.modes[0].height, 700u);
    EXPECT_FALSE(display.modes[0].fullScreen);
    EXPECT_FALSE(IsInSizeMove());
    EXPECT_FALSE(IsResizePending());
    EXPECT_EQ(m_app->GetWidth(), 900);
    EXPECT_EQ(m_app->GetHeight(), 700);
    EXPECT_EQ(log.ids, (std::vector<uint32_t>{0x2001E, 0x2001D}));

    // A size-move without a size change applies nothing.
    Send(WM_ENTERSIZEMOVE);
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(display.modes.size(), 1u);
}

TEST_F(MainWindowTest, ResizeOutsideSizeMoveAppliesAtOnceAndTheSameSizeDoesNothing)
{
    OpenWindow();
    RecordingDisplayModeControl display;
    ScopedService<IDisplayModeControl> installedDisplay(&display);

    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(1024, 768));
    EXPECT_TRUE(display.modes.empty()) << "the stored size";

    Send(WM_SIZE, SIZE_MAXIMIZED, MakeLParam(1280, 1000));
    ASSERT_EQ(display.modes.size(), 1u);
    EXPECT_EQ(GetGraphicsSettings().windowed.width, 1280u);
    EXPECT_EQ(GetGraphicsSettings().windowed.height, 1000u);

    Send(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(display.modes.size(), 1u) << "minimising is not a resize";

    GetGraphicsSettings().useFullScreen = true;
    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(640, 480));
    EXPECT_EQ(display.modes.size(), 1u) << "ignored in full screen";
    EXPECT_EQ(GetGraphicsSettings().windowed.width, 1280u);
}

TEST_F(MainWindowTest, FailedDeviceResetRollsTheDisplayValuesBackAndSendsNoEvent)
{
    OpenWindow();
    RecordingDisplayModeControl display;
    display.result = false;
    ScopedService<IDisplayModeControl> installedDisplay(&display);
    EventLog log;
    Subscribe(log);

    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600));
    ASSERT_EQ(display.modes.size(), 1u);
    EXPECT_EQ(display.modes[0].width, 800u);
    EXPECT_EQ(GetGraphicsSettings().windowed.width, 1024u);
    EXPECT_EQ(GetGraphicsSettings().windowed.height, 768u);
    EXPECT_EQ(m_app->GetWidth(), 1024);
    EXPECT_TRUE(log.ids.empty());
}

TEST_F(MainWindowTest, ActivateAppPostsTheApplicationEvents)
{
    EventLog log;
    Subscribe(log);
    struct Row
    {
        WParam wParam;
        std::vector<uint32_t> ids;
    };
    const Row rows[] = {
        {0, {0x20028}}, {1, {0x2001E, 0x20029}},       {2, {0x2001E, 0x20029}},
        {3, {}},        {0x10001, {0x2001E, 0x20029}}, // only the low word counts
    };
    for (const Row& row : rows)
    {
        log.ids.clear();
        MainWindowProcedure(GetMainWindow(), WM_ACTIVATEAPP, row.wParam, 0);
        EXPECT_EQ(log.ids, row.ids) << "wParam " << row.wParam;
    }
}

TEST_F(MainWindowTest, ScreenToViewportCentresOnTheViewport)
{
    const float fractions[4] = {0.25f, 0.75f, 0.8f, 0.2f};
    float x = 500.0f;
    float y = 300.0f;
    ScreenToViewport(x, y, fractions, 1000.0f, 600.0f);
    EXPECT_NEAR(x, 0.0f, 1e-3f); // 500 - (0.25 + 0.25) * 1000
    EXPECT_NEAR(y, 0.0f, 1e-3f); // 300 - (0.3 + 0.2) * 600
}

TEST_F(MainWindowTest, FocusLossFromTheDesktopReachesTheEventProcessorThroughThePump)
{
    OpenWindow();
    PumpMessages();
    EventLog log;
    Subscribe(log);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = GetMainWindow();
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    PumpMessages();
    EXPECT_EQ(log.ids, (std::vector<uint32_t>{0x20028}));
}

TEST_F(MainWindowTest, FullScreenActionFlipsTheSettingAndAppliesTheModeAtOnce)
{
    OpenWindow();
    RecordingDisplayModeControl display;
    ScopedService<IDisplayModeControl> installedDisplay(&display);
    EventLog log;
    Subscribe(log);
    InstallAppKeyActionServices();
    GetGraphicsSettings().useFullScreen = false;

    GetGlobalActionHandler().ProcessAction(2);
    EXPECT_TRUE(GetGraphicsSettings().useFullScreen);
    ASSERT_EQ(display.modes.size(), 1u);
    EXPECT_TRUE(display.modes[0].fullScreen);
    EXPECT_TRUE(m_app->IsFullScreen());
    EXPECT_EQ(log.ids, (std::vector<uint32_t>{0x2001E, 0x2001D}));

    GetGlobalActionHandler().ProcessAction(2);
    EXPECT_FALSE(GetGraphicsSettings().useFullScreen);
    ASSERT_EQ(display.modes.size(), 2u);
    EXPECT_FALSE(display.modes[1].fullScreen);
    EXPECT_FALSE(m_app->IsFullScreen());
    RemoveAppKeyActionServices();
}
