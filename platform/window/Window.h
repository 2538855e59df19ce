// Top-level windows, window classes and the per-thread message queue over SDL2. SDL events are
// translated into message records (close, size, size-move span, activation, characters) that
// the pump hands to the window procedure of each window's class.
#pragma once

#include "platform/window/WindowTypes.h"

#include <string>

struct SDL_Window;

namespace plat
{

// Starts and stops SDL's video and event subsystems (counted; every Init needs one Shutdown).
bool InitVideo();
void ShutdownVideo();
// True when windows are drawn nowhere (SDL's offscreen or dummy driver, or no display at all).
bool IsHeadless();

// Window classes: a name, the procedure of its windows and an icon resource id.
bool RegisterWindowClass(const char* className, WindowProcedure procedure, int iconResource);
bool UnregisterWindowClass(const char* className);

// Creates a window of a registered class; the size is that of the client area. 0 on failure.
WindowHandle CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x,
                          int y, int width, int height);
// Sends WM_DESTROY to the window's procedure, then closes it and drops its queued messages.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// The class a window was created with; empty for an unknown handle.
std::string GetWindowClassName(WindowHandle window);

// Style: WS_POPUP gives a borderless window, WS_OVERLAPPEDWINDOW a framed, resizable one; a
// topmost popup is shown full screen.
void SetWindowStyle(WindowHandle window, uint32_t style, uint32_t exStyle);
uint32_t GetWindowStyle(WindowHandle window);
uint32_t GetWindowExStyle(WindowHandle window);
// The frame size for a client size. The desktop draws the decorations outside the client area,
// so the frame is the client size.
void AdjustWindowRect(int& width, int& height, uint32_t style, uint32_t exStyle);
bool SetWindowPosition(WindowHandle window, bool topmost, int x, int y, int width, int height, bool show);
void BringWindowToTop(WindowHandle window);
bool SetWindowTitle(WindowHandle window, const char* title);
std::string GetWindowTitle(WindowHandle window);
bool GetClientSize(WindowHandle window, int& width, int& height);
bool GetWindowPosition(WindowHandle window, int& x, int& y);
bool IsMinimised(WindowHandle window);
bool HasFocus(WindowHandle window);
// The SDL window behind a handle, for the renderer; null for an unknown handle.
SDL_Window* GetSdlWindow(WindowHandle window);

// The desktop size of the first display, in pixels (0 x 0 when unknown).
void GetScreenSize(int& width, int& height);

// Message queue of the (main) thread.
void PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Calls the window's procedure at once and returns its answer (0 for an unknown window).
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Takes the oldest message (after gathering pending SDL events); false when none is waiting.
bool PeekMessage(WindowMessage& out);
// Hands a message to its window's procedure; messages for windows that are gone are dropped.
LResult DispatchMessage(const WindowMessage& message);
// What a window does with a message that its procedure does not handle: WM_CLOSE destroys it.
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

} // namespace plat
