// The SDL window layer headless: windows of a class, messages from SDL events, the default
// handling of a close request, and the quit signals.
#include "platform/window/Window.h"
#include "platform/window/Cursor.h"
#include "platform/window/CursorImages.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SizeMoveTracker.h"
#include "tests/support/ScopedEnvironmentVariable.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{

std::vector<WindowMessage> g_seen;

LResult RecordingWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    g_seen.push_back(WindowMessage{window, message, wParam, lParam});
    return plat::DefWindowProc(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen.clear();
        ASSERT_TRUE(plat::InitVideo());
        ASSERT_TRUE(plat::RegisterWindowClass("TESTWIN", RecordingWindowProcedure, 102));
    }

    void TearDown() override
    {
        plat::UnregisterWindowClass("TESTWIN");
        plat::ShutdownVideo();
    }

    void PumpAll()
    {
        WindowMessage message;
        while (plat::PeekMessage(message))
        {
            plat::DispatchMessage(message);
        }
    }

    std::vector<uint32_t> SeenIds(uint32_t only = 0) const
    {
        std::vector<uint32_t> ids;
        for (const WindowMessage& m : g_seen)
        {
            if (only == 0 || m.message == only)
            {
                ids.push_back(m.message);
            }
        }
        return ids;
    }
};

} // namespace

TEST_F(WindowTest, RunsHeadlessInTests)
{
    // The suite's video driver is one without a display, and a window still opens on it.
    const char* driver = SDL_GetCurrentVideoDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) << driver;
    EXPECT_TRUE(plat::IsHeadless());
    const WindowHandle window = plat::CreateWindow(0, "TESTWIN", "t", WS_POPUP, 0, 0, 64, 48);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(plat::DestroyWindow(window));
}

TEST(WindowHeadlessTest, BeforeVideoStartsTheDriverVariableThenTheDisplayVariablesDecide)
{
    struct Case
    {
        const char* driver;
        const char* display;
        const char* wayland;
        bool headless;
    };
    const Case cases[] = {
        {"offscreen", ":0", nullptr, true}, {"dummy", ":0", nullptr, true},
        {"x11", nullptr, nullptr, false},   {nullptr, nullptr, nullptr, true},
        {nullptr, ":0", nullptr, false},    {nullptr, nullptr, "wayland-0", false},
    };
    ASSERT_EQ(SDL_GetCurrentVideoDriver(), nullptr) << "video must not be running here";
    for (const Case& c : cases)
    {
        const ScopedEnvironmentVariable driver("SDL_VIDEODRIVER", c.driver);
        const ScopedEnvironmentVariable display("DISPLAY", c.display);
        const ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(plat::IsHeadless(), c.headless)
            << (c.driver ? c.driver : "(no driver)") << " " << (c.display ? c.display : "(no display)") << " "
            << (c.wayland ? c.wayland : "(no wayland)");
    }
}

TEST_F(WindowTest, CreateKeepsClassStyleTitleAndClientSize)
{
    EXPECT_EQ(plat::CreateWindow(0, "NOSUCHCLASS", "x", WS_POPUP, 0, 0, 10, 10), 0u);
    const WindowHandle window =
        plat::CreateWindow(WS_EX_DLGMODALFRAME, "TESTWIN", "Title", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(plat::IsWindow(window));
    EXPECT_EQ(plat::GetWindowClassName(window), "TESTWIN");
    EXPECT_EQ(plat::GetWindowTitle(window), "Title");
    EXPECT_EQ(plat::GetWindowStyle(window), WS_OVERLAPPEDWINDOW);
    EXPECT_NE(plat::GetSdlWindow(window), nullptr);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(plat::GetClientSize(window, width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    ASSERT_TRUE(plat::SetWindowPosition(window, false, 10, 20, 800, 600, true));
    ASSERT_TRUE(plat::GetClientSize(window, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(plat::DestroyWindow(window));
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_EQ(SeenIds(), (std::vector<uint32_t>{WM_DESTROY}));
}

TEST_F(WindowTest, CloseRequestFromTheDesktopDestroysTheWindowThroughTheDefaultHandling)
{
    const WindowHandle window = plat::CreateWindow(0, "TESTWIN", "t", WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(window, 0u);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = window;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    PumpAll();
    EXPECT_EQ(SeenIds(WM_CLOSE).size(), 1u);
    EXPECT_EQ(SeenIds(WM_DESTROY).size(), 1u);
    EXPECT_FALSE(plat::IsWindow(window));
}

TEST_F(WindowTest, MessagesQueuedForADestroyedWindowAreDropped)
{
    const WindowHandle window = plat::CreateWindow(0, "TESTWIN", "t", WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(window, 0u);
    plat::PostMessage(window, WM_CHAR, 'a', 1);
    plat::DestroyWindow(window);
    g_seen.clear();
    PumpAll();
    EXPECT_TRUE(SeenIds(WM_CHAR).empty());
}

TEST_F(WindowTest, TextBecomesOneCharacterMessagePerUtf16Unit)
{
    const WindowHandle window = plat::CreateWindow(0, "TESTWIN", "t", WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(window, 0u);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = window;
    // "a", e-acute, a CJK character and a character outside the basic plane.
    SDL_strlcpy(text.text.text, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", sizeof(text.text.text));
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    PumpAll();
    std::vector<WParam> units;
    for (const WindowMessage& m : g_seen)
    {
        if (m.message == WM_CHAR)
        {
            units.push_back(m.wParam);
        }
    }
    EXPECT_EQ(units, (std::vector<WParam>{0x61, 0xE9, 0x4E2D, 0xD83D, 0xDE00}));
    plat::DestroyWindow(window);
}

TEST_F(WindowTest, FocusChangesBecomeActivationMessages)
{
    const WindowHandle window = plat::CreateWindow(0, "TESTWIN", "t", WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(window, 0u);
    PumpAll();
    g_seen.clear();
    for (uint8_t kind : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED})
    {
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = kind;
        focus.window.windowID = window;
        ASSERT_EQ(SDL_PushEvent(&focus), 1);
    }
    PumpAll();
    std::vector<WParam> activation;
    for (const WindowMessage& m : g_seen)
    {
        if (m.message == WM_ACTIVATEAPP)
        {
            activation.push_back(m.wParam);
        }
    }
    EXPECT_EQ(activation, (std::vector<WParam>{0, 1}));
    plat::DestroyWindow(window);
}

// Without a desktop to report focus, raising a shown window activates it at once, as raising
// the window of the program in front does on a desktop; a hidden window is not activated, and a
// window that has the focus already is not activated again.
TEST_F(WindowTest, RaisingAShownWindowWithoutADesktopActivatesIt)
{
    ASSERT_TRUE(plat::IsHeadless());
    const WindowHandle hidden = plat::CreateWindow(0, "TESTWIN", "h", WS_POPUP, 0, 0, 100, 100);
    const WindowHandle window = plat::CreateWindow(0, "TESTWIN", "t", WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(hidden, 0u);
    ASSERT_NE(window, 0u);
    PumpAll();
    g_seen.clear();
    plat::BringWindowToTop(hidden);
    EXPECT_EQ(plat::GetForegroundWindow(), 0u);
    ASSERT_TRUE(plat::SetWindowPosition(window, false, 0, 0, 100, 100, true));
    plat::BringWindowToTop(window);
    EXPECT_EQ(plat::GetForegroundWindow(), window);
    plat::BringWindowToTop(window);
    PumpAll();
    std::vector<std::pair<uint32_t, WParam>> activation;
    for (const WindowMessage& m : g_seen)
    {
        if (m.message == WM_ACTIVATEAPP || m.message == WM_ACTIVATE)
        {
            EXPECT_EQ(m.window, window);
            activation.emplace_back(m.message, m.wParam);
        }
    }
    EXPECT_EQ(activation,
              (std::vector<std::pair<uint32_t, WParam>>{{WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}}));
    plat::DestroyWindow(window);
    plat::DestroyWindow(hidden);
}

TEST_F(WindowTest, UserResizeOpensASizeMoveSpanAroundTheSizeMessages)
{
    const WindowHandle window = plat::CreateWindow(0, "TESTWIN", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    ASSERT_NE(window, 0u);
    PumpAll();
    g_seen.clear();
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_RESIZED;
    resized.window.windowID = window;
    resized.window.data1 = 300;
    resized.window.data2 = 200;
    ASSERT_EQ(SDL_PushEvent(&resized), 1);
    SDL_Event changed = resized;
    changed.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    ASSERT_EQ(SDL_PushEvent(&changed), 1);
    PumpAll();
    ASSERT_EQ(SeenIds(), (std::vector<uint32_t>{WM_ENTERSIZEMOVE, WM_SIZE}));
    EXPECT_EQ(g_seen[1].lParam, MakeLParam(300, 200));
    EXPECT_EQ(g_seen[1].wParam, SIZE_RESTORED);

    // Once the size has stayed put, the span closes.
    SDL_Delay(static_cast<uint32_t>(plat::SizeMoveTracker::kQuietMs) + 20);
    PumpAll();
    EXPECT_EQ(SeenIds(WM_EXITSIZEMOVE).size(), 1u);
    plat::DestroyWindow(window);
}

TEST_F(WindowTest, TerminationSignalBecomesACloseRequest)
{
    struct sigaction current
    {
    };
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "SDL should have taken the termination signal";
    const WindowHandle window = plat::CreateWindow(0, "TESTWIN", "t", WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(window, 0u);
    std::raise(SIGTERM);
    PumpAll();
    EXPECT_EQ(SeenIds(WM_CLOSE).size(), 1u);
    EXPECT_FALSE(plat::IsWindow(window));
}

TEST_F(WindowTest, QuitWithoutAWindowReachesTheClassProcedureAsADestroyMessage)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    PumpAll();
    ASSERT_EQ(SeenIds(WM_DESTROY).size(), 1u);
    EXPECT_EQ(g_seen.back().window, 0u);
}

TEST_F(WindowTest, HeadlessMessageBoxAnswersOkWithoutBlocking)
{
    EXPECT_EQ(plat::MessageBox(0, "text", "caption", MB_OKCANCEL), IDOK);
}

TEST_F(WindowTest, CursorShowCounterStartsVisibleAndCountsRequests)
{
    const int start = plat::ShowCursor(true) - 1;
    EXPECT_EQ(plat::ShowCursor(false), start);
    EXPECT_EQ(plat::ShowCursor(false), start - 1);
    EXPECT_EQ(plat::ShowCursor(true), start);
}

TEST(CursorImagesTest, EveryCursorResourceHasAnImage)
{
    for (int id : {114, 134, 136, 137, 138, 142, 143, 145, 147, 230, 231, 232, 234, 235, 236, 238})
    {
        EXPECT_TRUE(plat::IsKnownCursorResource(id)) << id;
        int hotX = -1;
        int hotY = -1;
        SDL_Surface* image = plat::CreateCursorImage(id, hotX, hotY);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(image->w, 32);
        EXPECT_GE(hotX, 0);
        EXPECT_GE(hotY, 0);
        SDL_FreeSurface(image);
    }
    int hotX = 0;
    int hotY = 0;
    EXPECT_EQ(plat::CreateCursorImage(0, hotX, hotY), nullptr);
    EXPECT_FALSE(plat::IsKnownCursorResource(0));
    SDL_Surface* icon = plat::CreateIconImage(102);
    ASSERT_NE(icon, nullptr);
    SDL_FreeSurface(icon);
}

TEST(CursorImagesTest, DirectionalArrowsDiffer)
{
    int hotX = 0;
    int hotY = 0;
    SDL_Surface* up = plat::CreateCursorImage(136, hotX, hotY);
    SDL_Surface* right = plat::CreateCursorImage(134, hotX, hotY);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NE(std::memcmp(up->pixels, right->pixels, static_cast<size_t>(up->pitch) * up->h), 0);
    SDL_FreeSurface(up);
    SDL_FreeSurface(right);
}
