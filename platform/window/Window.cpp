// Windows, classes and the message queue over SDL2.
#include "platform/window/Window.h"

#include "platform/d3d9/GlContext.h"
#include "platform/input/BufferedInputDevice.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/TextInput.h"
#include "platform/system/GlDrivers.h"
#include "platform/window/Cursor.h"
#include "platform/window/CursorImages.h"
#include "platform/window/SizeMoveTracker.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

namespace plat
{
namespace
{

struct ClassRecord
{
    WindowProcedure procedure = nullptr;
    int iconResource = 0;
};

struct WindowRecord
{
    SDL_Window* sdl = nullptr;
    std::string className;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    // Keyboard focus as the translated focus events report it.
    bool focused = false;
};

struct WindowSystem
{
    int videoUsers = 0;
    std::map<std::string, ClassRecord> classes;
    std::map<WindowHandle, WindowRecord> windows;
    std::deque<WindowMessage> queue;
    SizeMoveTracker sizeMove;
};

WindowSystem& System()
{
    static WindowSystem system;
    return system;
}

WindowRecord* FindWindow(WindowHandle window)
{
    auto& windows = System().windows;
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

WindowProcedure ProcedureOf(WindowHandle window)
{
    const WindowRecord* record = FindWindow(window);
    if (record == nullptr)
    {
        return nullptr;
    }
    const auto it = System().classes.find(record->className);
    return it == System().classes.end() ? nullptr : it->second.procedure;
}

// Appends the UTF-16 units of one UTF-8 text event as character messages; malformed bytes
// become U+FFFD.
void PostText(WindowHandle window, const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        uint32_t code = 0xFFFD;
        int extra = 0;
        if (*p < 0x80)
        {
            code = *p;
        }
        else if ((*p & 0xE0) == 0xC0)
        {
            code = *p & 0x1F;
            extra = 1;
        }
        else if ((*p & 0xF0) == 0xE0)
        {
            code = *p & 0x0F;
            extra = 2;
        }
        else if ((*p & 0xF8) == 0xF0)
        {
            code = *p & 0x07;
            extra = 3;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i)
        {
            if ((*p & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok || code > 0x10FFFF)
        {
            code = 0xFFFD;
        }
        if (code >= 0x10000)
        {
            code -= 0x10000;
            PostMessage(window, WM_CHAR, 0xD800 + (code >> 10), 1);
            PostMessage(window, WM_CHAR, 0xDC00 + (code & 0x3FF), 1);
        }
        else
        {
            PostMessage(window, WM_CHAR, code, 1);
        }
    }
}

WindowHandle FirstWindow()
{
    auto& windows = System().windows;
    return windows.empty() ? 0 : windows.begin()->first;
}

void PostQuit()
{
    const WindowHandle window = FirstWindow();
    if (window != 0)
    {
        PostMessage(window, WM_CLOSE, 0, 0);
        return;
    }
    // No window left to close: the quit still has to reach the procedures that stop the program.
    for (const auto& [name, record] : System().classes)
    {
        if (record.procedure != nullptr)
        {
            record.procedure(0, WM_DESTROY, 0, 0);
        }
    }
}

// The window takes the keyboard focus from any other of ours and hears of its activation.
void Activate(WindowHandle window)
{
    for (auto& [handle, other] : System().windows)
    {
        other.focused = handle == window;
    }
    PostMessage(window, WM_ACTIVATEAPP, 1, 0);
    PostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    const WindowHandle window = event.windowID;
    WindowRecord* record = FindWindow(window);
    if (record == nullptr)
    {
        return;
    }
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        PostMessage(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_RESIZED:
        if (System().sizeMove.OnUserResize(SDL_GetTicks64()))
        {
            PostMessage(window, WM_ENTERSIZEMOVE, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        const uint32_t flags = SDL_GetWindowFlags(record->sdl);
        const WParam kind = (flags & SDL_WINDOW_MAXIMIZED) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
        PostMessage(window, WM_SIZE, kind,
                    MakeLParam(static_cast<uint16_t>(event.data1), static_cast<uint16_t>(event.data2)));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        PostMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Activate(window);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        record->focused = false;
        // Input bound to this window stops at once, before the messages are handled.
        DropInputAcquisition(window);
        PostMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
        PostMessage(window, WM_ACTIVATEAPP, 0, 0);
        break;
    default:
        break;
    }
}

// The characters the desktop makes of keys rather than of text: Backspace, Tab, Enter and
// Escape, and Ctrl with a letter (1 for A to 26 for Z). Text input gives none of them.
void PostControlCharacter(const SDL_KeyboardEvent& key)
{
    const SDL_Scancode scancode = key.keysym.scancode;
    uint32_t character = 0;
    switch (scancode)
    {
    case SDL_SCANCODE_BACKSPACE:
        character = 0x08;
        break;
    case SDL_SCANCODE_TAB:
        character = 0x09;
        break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        character = 0x0D;
        break;
    case SDL_SCANCODE_ESCAPE:
        character = 0x1B;
        break;
    default:
        if ((key.keysym.mod & KMOD_CTRL) != 0 && key.keysym.sym >= SDLK_a && key.keysym.sym <= SDLK_z)
        {
            character = static_cast<uint32_t>(key.keysym.sym - SDLK_a + 1);
        }
        break;
    }
    if (character != 0)
    {
        PostMessage(key.windowID, WM_CHAR, character, 1);
    }
}

// Key messages as the desktop sends them: WM_SYS* while Alt is held (and for F10 and Alt
// itself), the virtual-key code in the WParam, and in the LParam the repeat count 1, the key's
// scan code, the extended-key bit, the Alt bit, the previous-state bit and the release bit.
void PostKeyMessage(const SDL_KeyboardEvent& key)
{
    if (FindWindow(key.windowID) == nullptr)
    {
        return;
    }
    const SDL_Scancode scancode = key.keysym.scancode;
    const uint8_t virtualKey = VirtualKeyFromScancode(scancode);
    const uint8_t code = KeyCodeFromScancode(scancode);
    if (virtualKey == 0 && code == 0)
    {
        return;
    }
    const bool down = key.type == SDL_KEYDOWN;
    const bool isAlt = scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
    const bool altHeld = (key.keysym.mod & KMOD_ALT) != 0;
    const bool system = altHeld || isAlt || virtualKey == VK_F10;
    uint32_t flags = 1u | (static_cast<uint32_t>(code & 0x7F) << 16);
    if ((code & 0x80) != 0)
    {
        flags |= 1u << 24;
    }
    if (altHeld || (isAlt && down))
    {
        flags |= 1u << 29;
    }
    if (!down || key.repeat != 0)
    {
        flags |= 1u << 30;
    }
    if (!down)
    {
        flags |= 1u << 31;
    }
    uint32_t message = down ? WM_KEYDOWN : WM_KEYUP;
    if (system)
    {
        message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    }
    PostMessage(key.windowID, message, virtualKey, static_cast<LParam>(static_cast<int32_t>(flags)));
    if (down && !system)
    {
        PostControlCharacter(key);
    }
}

void GatherEvents()
{
    if (System().videoUsers == 0)
    {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        switch (event.type)
        {
        case SDL_QUIT:
            PostQuit();
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            DeliverInputEvent(event);
            PostKeyMessage(event.key);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            DeliverInputEvent(event);
            break;
        case SDL_TEXTINPUT:
            if (FindWindow(event.text.windowID) != nullptr)
            {
                PostText(event.text.windowID, event.text.text);
            }
            break;
        case SDL_TEXTEDITING:
            if (FindWindow(event.edit.windowID) != nullptr)
            {
                const TextComposition& composition = SetTextComposition(event.edit.text, event.edit.start);
                PostMessage(event.edit.windowID, WM_IME_COMPOSITION, static_cast<WParam>(composition.cursor),
                            0);
            }
            break;
        default:
            break;
        }
    }
    if (System().sizeMove.Poll(SDL_GetTicks64()))
    {
        const WindowHandle window = FirstWindow();
        if (window != 0)
        {
            PostMessage(window, WM_EXITSIZEMOVE, 0, 0);
        }
    }
}

void ApplyBorders(WindowRecord& record)
{
    const bool framed = (record.style & WS_POPUP) == 0;
    SDL_SetWindowBordered(record.sdl, framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(record.sdl, framed ? SDL_TRUE : SDL_FALSE);
}

} // namespace

bool InitVideo()
{
    WindowSystem& system = System();
    if (system.videoUsers == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        std::fprintf(stderr, "video: cannot start SDL video: %s\n", SDL_GetError());
        return false;
    }
    ++system.videoUsers;
    ApplyCursorVisibility();
    return true;
}

void ShutdownVideo()
{
    WindowSystem& system = System();
    if (system.videoUsers == 0)
    {
        return;
    }
    if (--system.videoUsers == 0)
    {
        // SDL unbinds an OpenGL context current on a window it destroys.
        d3d9::GlContext::ForgetCurrent();
        for (auto& [handle, record] : system.windows)
        {
            SDL_DestroyWindow(record.sdl);
        }
        system.windows.clear();
        system.queue.clear();
        system.sizeMove = SizeMoveTracker{};
        DropInputAcquisition(0);
        ResetKeyStates();
        ReleaseCursorResources();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

bool IsHeadless()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
    {
        driver = std::getenv("SDL_VIDEODRIVER");
    }
    if (driver != nullptr)
    {
        return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    }
    return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

bool RegisterWindowClass(const char* className, WindowProcedure procedure, int iconResource)
{
    if (className == nullptr || procedure == nullptr)
    {
        return false;
    }
    auto [it, added] = System().classes.emplace(className, ClassRecord{procedure, iconResource});
    return added;
}

bool UnregisterWindowClass(const char* className)
{
    return className != nullptr && System().classes.erase(className) != 0;
}

WindowHandle CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x,
                          int y, int width, int height)
{
    WindowSystem& system = System();
    if (system.videoUsers == 0 || className == nullptr)
    {
        return 0;
    }
    const auto classIt = system.classes.find(className);
    if (classIt == system.classes.end())
    {
        return 0;
    }
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if ((style & WS_POPUP) != 0)
    {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    else
    {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    // Windows carry an OpenGL surface for the Direct3D substitute; a video driver without OpenGL
    // (SDL's dummy driver) still gets a plain window.
    SDL_Window* sdl = SDL_CreateWindow(title != nullptr ? title : "", x, y, width > 0 ? width : 1,
                                       height > 0 ? height : 1, flags | SDL_WINDOW_OPENGL);
    if (sdl == nullptr)
    {
        sdl = SDL_CreateWindow(title != nullptr ? title : "", x, y, width > 0 ? width : 1,
                               height > 0 ? height : 1, flags);
    }
    if (sdl == nullptr)
    {
        std::fprintf(stderr, "video: cannot create window: %s\n", SDL_GetError());
        return 0;
    }
    // An OpenGL window has loaded the drivers; they stay for the life of the process.
    KeepGlDriversLoaded();
    const WindowHandle handle = SDL_GetWindowID(sdl);
    system.windows[handle] = WindowRecord{sdl, className, style, exStyle};
    if (SDL_Surface* icon = CreateIconImage(classIt->second.iconResource))
    {
        SDL_SetWindowIcon(sdl, icon);
        SDL_FreeSurface(icon);
    }
    return handle;
}

bool DestroyWindow(WindowHandle window)
{
    WindowProcedure procedure = ProcedureOf(window);
    if (FindWindow(window) == nullptr)
    {
        return false;
    }
    if (procedure != nullptr)
    {
        procedure(window, WM_DESTROY, 0, 0);
    }
    // The procedure may have destroyed the window itself.
    if (WindowRecord* record = FindWindow(window))
    {
        // SDL unbinds an OpenGL context current on the window.
        d3d9::GlContext::ForgetCurrent();
        SDL_DestroyWindow(record->sdl);
        System().windows.erase(window);
        DropInputAcquisition(window);
    }
    auto& queue = System().queue;
    std::erase_if(queue, [window](const WindowMessage& m) { return m.window == window; });
    return true;
}

bool IsWindow(WindowHandle window)
{
    return FindWindow(window) != nullptr;
}

std::string GetWindowClassName(WindowHandle window)
{
    const WindowRecord* record = FindWindow(window);
    return record != nullptr ? record->className : std::string();
}

void SetWindowStyle(WindowHandle window, uint32_t style, uint32_t exStyle)
{
    if (WindowRecord* record = FindWindow(window))
    {
        record->style = style;
        record->exStyle = exStyle;
        ApplyBorders(*record);
    }
}

uint32_t GetWindowStyle(WindowHandle window)
{
    const WindowRecord* record = FindWindow(window);
    return record != nullptr ? record->style : 0;
}

uint32_t GetWindowExStyle(WindowHandle window)
{
    const WindowRecord* record = FindWindow(window);
    return record != nullptr ? record->exStyle : 0;
}

void AdjustWindowRect(int& /*width*/, int& /*height*/, uint32_t /*style*/, uint32_t /*exStyle*/) {}

bool SetWindowPosition(WindowHandle window, bool topmost, int x, int y, int width, int height, bool show)
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr)
    {
        return false;
    }
    const bool fullScreen = topmost && (record->style & WS_POPUP) != 0;
    if (!fullScreen)
    {
        SDL_SetWindowFullscreen(record->sdl, 0);
    }
    SDL_SetWindowSize(record->sdl, width > 0 ? width : 1, height > 0 ? height : 1);
    SDL_SetWindowPosition(record->sdl, x, y);
    SDL_SetWindowAlwaysOnTop(record->sdl, topmost ? SDL_TRUE : SDL_FALSE);
    if (fullScreen)
    {
        SDL_SetWindowFullscreen(record->sdl, SDL_WINDOW_FULLSCREEN);
    }
    if (show)
    {
        SDL_ShowWindow(record->sdl);
    }
    return true;
}

void BringWindowToTop(WindowHandle window)
{
    if (WindowRecord* record = FindWindow(window))
    {
        SDL_RaiseWindow(record->sdl);
        // Raising a shown window activates it and gives it the keyboard focus. A desktop says so
        // through its focus events; without a desktop nothing ever would, so it happens here.
        if (IsHeadless() && !record->focused && (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_SHOWN) != 0)
        {
            Activate(window);
        }
    }
}

bool SetWindowTitle(WindowHandle window, const char* title)
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr)
    {
        return false;
    }
    SDL_SetWindowTitle(record->sdl, title != nullptr ? title : "");
    return true;
}

std::string GetWindowTitle(WindowHandle window)
{
    const WindowRecord* record = FindWindow(window);
    return record != nullptr ? std::string(SDL_GetWindowTitle(record->sdl)) : std::string();
}

bool GetClientSize(WindowHandle window, int& width, int& height)
{
    const WindowRecord* record = FindWindow(window);
    if (record == nullptr)
    {
        return false;
    }
    SDL_GetWindowSize(record->sdl, &width, &height);
    return true;
}

bool GetWindowPosition(WindowHandle window, int& x, int& y)
{
    const WindowRecord* record = FindWindow(window);
    if (record == nullptr)
    {
        return false;
    }
    SDL_GetWindowPosition(record->sdl, &x, &y);
    return true;
}

bool IsMinimised(WindowHandle window)
{
    const WindowRecord* record = FindWindow(window);
    return record != nullptr && (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

bool HasFocus(WindowHandle window)
{
    const WindowRecord* record = FindWindow(window);
    return record != nullptr && (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

WindowHandle GetForegroundWindow()
{
    for (const auto& [handle, record] : System().windows)
    {
        if (record.focused)
        {
            return handle;
        }
    }
    return 0;
}

SDL_Window* GetSdlWindow(WindowHandle window)
{
    const WindowRecord* record = FindWindow(window);
    return record != nullptr ? record->sdl : nullptr;
}

void GetScreenSize(int& width, int& height)
{
    width = 0;
    height = 0;
    SDL_DisplayMode mode;
    if (System().videoUsers > 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
        width = mode.w;
        height = mode.h;
    }
}

void PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    System().queue.push_back(WindowMessage{window, message, wParam, lParam});
}

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    WindowProcedure procedure = ProcedureOf(window);
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

bool PeekMessage(WindowMessage& out)
{
    auto& queue = System().queue;
    if (queue.empty())
    {
        GatherEvents();
    }
    if (queue.empty())
    {
        return false;
    }
    out = queue.front();
    queue.pop_front();
    return true;
}

LResult DispatchMessage(const WindowMessage& message)
{
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam /*lParam*/)
{
    if (message == WM_CLOSE)
    {
        DestroyWindow(window);
    }
    else if (message == WM_SYSKEYDOWN && wParam == VK_F4)
    {
        SendMessage(window, WM_CLOSE, 0, 0);
    }
    return 0;
}

} // namespace plat
