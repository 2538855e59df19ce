// The one top-level window of the client: its class, creation and style, its window procedure
// with the hook list, and the message pump that the main loop calls once per frame.
#pragma once

#include "app/shell/WindowHookList.h"
#include "platform/window/WindowTypes.h"

#include <string>

constexpr const char* kMainWindowClassName = "QMWIN";
constexpr int kMainWindowIconResource = 102;

// The main window; 0 before it exists and again after WM_DESTROY.
WindowHandle GetMainWindow();
// The desktop size, recorded when the window class is registered.
int GetScreenWidth();
int GetScreenHeight();

// Starts the window system, registers "QMWIN" and records the screen size.
bool RegisterWindowClass();
// Unregisters the class and stops the window system again (after the window is gone).
void UnregisterWindowClass();
// Creates the window when none exists, then applies style and position; true when a window
// exists.
bool CreateMainWindow(uint16_t width, uint16_t height, bool fullScreen, bool showFrame);
void ApplyWindowStyle(bool showFrame, uint16_t width, uint16_t height, bool fullScreen);
void DestroyMainWindow();
// The release title: the product's name, "Client" and the build date and time.
std::string BuildWindowTitle();

// The main window's procedure.
LResult MainWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// The hook list of the main window; hooks are added with WM_APP and removed with WM_APP + 1.
WindowHookList& GetWindowHooks();
// Sends WM_APP (add) or WM_APP + 1 (remove) with the hook to the main window's procedure.
void AddWindowHook(WindowHook hook);
void RemoveWindowHook(WindowHook hook);
// The window procedure's size-move flags.
bool IsInSizeMove();
bool IsResizePending();
void ResetSizeMoveFlags();

// Empties the message queue: every message goes through its window's procedure.
void PumpMessages();

// A window point mapped into the world viewport, given the viewer's four viewport fractions
// and the application's width and height.
void ScreenToViewport(float& x, float& y, const float fractions[4], float width, float height);
