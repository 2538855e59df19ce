// The main window, its procedure and the message pump.
#include "app/shell/MainWindow.h"

#include "app/settings/UserSettings.h"
#include "app/shell/EventIds.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/QMApplication.h"
#include "core/events/Event.h"
#include "core/threads/Rand15.h"
#include "platform/system/Process.h"
#include "platform/window/Cursor.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <ctime>

namespace
{

struct MainWindowState
{
    WindowHandle window = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool classRegistered = false;
    bool inSizeMove = false;
    bool resizePending = false;
    WindowHookList hooks;
};

MainWindowState& State()
{
    static MainWindowState state;
    return state;
}

void StylesFor(bool showFrame, bool fullScreen, uint32_t& style, uint32_t& exStyle)
{
    if (fullScreen)
    {
        style = WS_POPUP;
        exStyle = WS_EX_TOPMOST;
    }
    else if (showFrame)
    {
        style = WS_OVERLAPPEDWINDOW;
        exStyle = WS_EX_DLGMODALFRAME;
    }
    else
    {
        style = WS_POPUP;
        exStyle = 0;
    }
}

void ComputeFrame(uint16_t width, uint16_t height, uint32_t style, uint32_t exStyle)
{
    int frameWidth = width;
    int frameHeight = height;
    plat::AdjustWindowRect(frameWidth, frameHeight, style, exStyle);
    State().frameWidth = frameWidth;
    State().frameHeight = frameHeight;
}

void ApplyDisplaySettingsIfPossible()
{
    if (QMApplication* app = QMApplication::GetInstance())
    {
        app->ApplyDisplaySettings(false);
    }
}

void DispatchPlainEvent(EventProcessor* processor, uint32_t id)
{
    Event event(id);
    processor->Dispatch(event);
}

} // namespace

WindowHandle GetMainWindow()
{
    return State().window;
}

int GetScreenWidth()
{
    return State().screenWidth;
}

int GetScreenHeight()
{
    return State().screenHeight;
}

bool RegisterWindowClass()
{
    MainWindowState& state = State();
    if (state.classRegistered)
    {
        return true;
    }
    if (!plat::InitVideo())
    {
        return false;
    }
    if (!plat::RegisterWindowClass(kMainWindowClassName, MainWindowProcedure, kMainWindowIconResource))
    {
        plat::ShutdownVideo();
        return false;
    }
    state.classRegistered = true;
    plat::GetScreenSize(state.screenWidth, state.screenHeight);
    // The login endpoint choice draws on this generator.
    Rand15Seed(static_cast<uint32_t>(std::time(nullptr)));
    return true;
}

void UnregisterWindowClass()
{
    MainWindowState& state = State();
    if (!state.classRegistered)
    {
        return;
    }
    DestroyMainWindow();
    plat::UnregisterWindowClass(kMainWindowClassName);
    plat::ShutdownVideo();
    state.classRegistered = false;
}

std::string BuildWindowTitle()
{
    char title[256];
    std::snprintf(title, sizeof(title), "QM Client (%s %s)", __DATE__, __TIME__);
    return title;
}

bool CreateMainWindow(uint16_t width, uint16_t height, bool fullScreen, bool showFrame)
{
    MainWindowState& state = State();
    if (state.window == 0)
    {
        uint32_t style = 0;
        uint32_t exStyle = 0;
        StylesFor(showFrame, fullScreen, style, exStyle);
        ComputeFrame(width, height, style, exStyle);
        const std::string title = BuildWindowTitle();
        state.window = plat::CreateWindow(exStyle, kMainWindowClassName, title.c_str(), style, 0, 0,
                                          state.frameWidth, state.frameHeight);
        if (state.window != 0)
        {
            // The class cursor starts as the standard arrow.
            plat::DestroyCursor(plat::SetClassCursor(state.window, plat::LoadArrowCursor()));
        }
    }
    ApplyWindowStyle(showFrame, width, height, fullScreen);
    return state.window != 0;
}

void ApplyWindowStyle(bool showFrame, uint16_t width, uint16_t height, bool fullScreen)
{
    MainWindowState& state = State();
    if (state.window == 0)
    {
        return;
    }
    uint32_t style = 0;
    uint32_t exStyle = 0;
    StylesFor(showFrame, fullScreen, style, exStyle);
    plat::SetWindowStyle(state.window, style, exStyle);
    ComputeFrame(width, height, style, exStyle);
    if (fullScreen)
    {
        plat::SetWindowPosition(state.window, true, 0, 0, width, height, true);
    }
    else
    {
        int x = (state.screenWidth - state.frameWidth) / 2;
        int y = (state.screenHeight - state.frameHeight) / 2;
        x = x > 0 ? x : 0;
        y = y > 0 ? y : 0;
        plat::SetWindowPosition(state.window, false, x, y, state.frameWidth, state.frameHeight, true);
    }
    plat::BringWindowToTop(state.window);
}

void DestroyMainWindow()
{
    MainWindowState& state = State();
    if (state.window != 0)
    {
        const WindowHandle window = state.window;
        plat::DestroyCursor(plat::SetClassCursor(window, nullptr));
        plat::DestroyWindow(window);
    }
    state.window = 0;
}

LResult MainWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    MainWindowState& state = State();
    LResult result = 0;
    if (state.hooks.Call(window, message, wParam, lParam, result))
    {
        return result;
    }
    QMApplication* app = QMApplication::GetInstance();
    switch (message)
    {
    case WM_DESTROY:
        state.window = 0;
        if (app != nullptr)
        {
            app->SetRunning(false);
        }
        return 0;
    case WM_SIZE:
    {
        GraphicsSettings& settings = GetGraphicsSettings();
        const uint32_t width = LowWord(static_cast<uintptr_t>(lParam));
        const uint32_t height = HighWord(static_cast<uintptr_t>(lParam));
        if ((wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) && !settings.useFullScreen &&
            (width != settings.windowed.width || height != settings.windowed.height))
        {
            settings.windowed.width = width;
            settings.windowed.height = height;
            if (state.inSizeMove || app == nullptr)
            {
                state.resizePending = true;
            }
            else
            {
                app->ApplyDisplaySettings(false);
            }
        }
        break;
    }
    case WM_ENTERSIZEMOVE:
        state.inSizeMove = true;
        break;
    case WM_EXITSIZEMOVE:
        if (state.resizePending)
        {
            ApplyDisplaySettingsIfPossible();
            state.resizePending = false;
        }
        state.inSizeMove = false;
        break;
    case WM_ACTIVATEAPP:
    {
        EventProcessor* processor = app != nullptr ? app->GetEventProcessor() : nullptr;
        const uint16_t active = LowWord(wParam);
        if (processor != nullptr && active == 0)
        {
            DispatchPlainEvent(processor, kEventAppDeactivated);
        }
        else if (processor != nullptr && (active == 1 || active == 2))
        {
            DispatchPlainEvent(processor, kEventDisplayChanged);
            DispatchPlainEvent(processor, kEventAppActivated);
        }
        break;
    }
    case WM_APP:
        state.hooks.Add(reinterpret_cast<WindowHook>(wParam));
        break;
    case WM_APP + 1:
        state.hooks.Remove(reinterpret_cast<WindowHook>(wParam));
        break;
    default:
        break;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

WindowHookList& GetWindowHooks()
{
    return State().hooks;
}

void AddWindowHook(WindowHook hook)
{
    MainWindowProcedure(State().window, WM_APP, reinterpret_cast<WParam>(hook), 0);
}

void RemoveWindowHook(WindowHook hook)
{
    MainWindowProcedure(State().window, WM_APP + 1, reinterpret_cast<WParam>(hook), 0);
}

bool IsInSizeMove()
{
    return State().inSizeMove;
}

bool IsResizePending()
{
    return State().resizePending;
}

void ResetSizeMoveFlags()
{
    State().inSizeMove = false;
    State().resizePending = false;
}

void PumpMessages()
{
    plat::YieldThread();
    WindowMessage message;
    while (plat::PeekMessage(message))
    {
        // Characters arrive already decoded (one UTF-16 unit per WM_CHAR), so every message
        // takes the ordinary road through its window's procedure and the hooks.
        plat::DispatchMessage(message);
    }
}

void ScreenToViewport(float& x, float& y, const float fractions[4], float width, float height)
{
    const float a = fractions[0];
    const float b = fractions[1];
    const float c = fractions[2];
    const float d = fractions[3];
    x = x - ((b - a) * 0.5f + a) * width;
    y = y - ((c - d) * 0.5f + (1.0f - c)) * height;
}
