// The mouse cursor: a show counter, cursor images by resource id, the cursor of a window
// class, and the pointer position in screen or client coordinates.
#pragma once

#include "platform/window/WindowTypes.h"

struct SDL_Cursor;

namespace plat
{

using CursorHandle = SDL_Cursor*;

// Adds one show (true) or hide (false) request to the display counter and returns the new
// count; the cursor is visible while the count is 0 or more. The counter starts at 0.
int ShowCursor(bool show);
// Shows or hides the system cursor as the counter says (done again when video starts).
void ApplyCursorVisibility();
// Frees the cursors the cursor layer still holds (before video stops).
void ReleaseCursorResources();
// Loads a cursor resource (the busy cursor 230 is the system's animated one); null for an id
// without an image, such as 0.
CursorHandle LoadCursorResource(int resourceId);
// The standard arrow.
CursorHandle LoadArrowCursor();
void DestroyCursor(CursorHandle cursor);
// Makes a cursor current; null shows no cursor at all.
void SetCursor(CursorHandle cursor);
// Replaces the cursor of the window's class and returns the previous one (the caller owns it).
CursorHandle SetClassCursor(WindowHandle window, CursorHandle cursor);
CursorHandle GetClassCursor(WindowHandle window);

// Pointer position in screen coordinates.
bool SetCursorPos(int x, int y);
bool GetCursorPos(int& x, int& y);
bool ClientToScreen(WindowHandle window, int& x, int& y);
bool ScreenToClient(WindowHandle window, int& x, int& y);

} // namespace plat
