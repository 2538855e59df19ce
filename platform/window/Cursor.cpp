// Cursors over SDL2, with the built-in images of CursorImages.
#include "platform/window/Cursor.h"

#include "platform/window/CursorImages.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <map>
#include <string>

namespace plat
{
namespace
{

struct CursorState
{
    int showCount = 0;
    SDL_Cursor* blank = nullptr;
    std::map<std::string, SDL_Cursor*> classCursors;
};

CursorState& CursorGlobals()
{
    static CursorState state;
    return state;
}

SDL_Cursor* BlankCursor()
{
    CursorState& state = CursorGlobals();
    if (state.blank == nullptr)
    {
        static const Uint8 kBits[1] = {0};
        state.blank = SDL_CreateCursor(kBits, kBits, 8, 1, 0, 0);
    }
    return state.blank;
}

bool VideoReady()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

int ShowCursor(bool show)
{
    CursorState& state = CursorGlobals();
    state.showCount += show ? 1 : -1;
    ApplyCursorVisibility();
    return state.showCount;
}

void ApplyCursorVisibility()
{
    if (VideoReady())
    {
        SDL_ShowCursor(CursorGlobals().showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
}

void ReleaseCursorResources()
{
    CursorState& state = CursorGlobals();
    if (state.blank != nullptr)
    {
        SDL_FreeCursor(state.blank);
        state.blank = nullptr;
    }
    for (auto& [name, cursor] : state.classCursors)
    {
        if (cursor != nullptr)
        {
            SDL_FreeCursor(cursor);
        }
    }
    state.classCursors.clear();
}

CursorHandle LoadCursorResource(int resourceId)
{
    if (!VideoReady())
    {
        return nullptr;
    }
    if (resourceId == 230)
    {
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    }
    int hotX = 0;
    int hotY = 0;
    SDL_Surface* image = CreateCursorImage(resourceId, hotX, hotY);
    if (image == nullptr)
    {
        return nullptr;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(image, hotX, hotY);
    SDL_FreeSurface(image);
    return cursor;
}

CursorHandle LoadArrowCursor()
{
    if (!VideoReady())
    {
        return nullptr;
    }
    return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
}

void DestroyCursor(CursorHandle cursor)
{
    if (cursor != nullptr)
    {
        SDL_FreeCursor(cursor);
    }
}

void SetCursor(CursorHandle cursor)
{
    if (!VideoReady())
    {
        return;
    }
    SDL_Cursor* shown = cursor != nullptr ? cursor : BlankCursor();
    if (shown != nullptr)
    {
        SDL_SetCursor(shown);
    }
}

CursorHandle SetClassCursor(WindowHandle window, CursorHandle cursor)
{
    const std::string className = GetWindowClassName(window);
    if (className.empty())
    {
        return nullptr;
    }
    SDL_Cursor*& slot = CursorGlobals().classCursors[className];
    SDL_Cursor* previous = slot;
    slot = cursor;
    return previous;
}

CursorHandle GetClassCursor(WindowHandle window)
{
    const auto& cursors = CursorGlobals().classCursors;
    const auto it = cursors.find(GetWindowClassName(window));
    return it == cursors.end() ? nullptr : it->second;
}

bool SetCursorPos(int x, int y)
{
    if (!VideoReady())
    {
        return false;
    }
    return SDL_WarpMouseGlobal(x, y) == 0;
}

bool GetCursorPos(int& x, int& y)
{
    x = 0;
    y = 0;
    if (!VideoReady())
    {
        return false;
    }
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

bool ClientToScreen(WindowHandle window, int& x, int& y)
{
    int left = 0;
    int top = 0;
    if (!GetWindowPosition(window, left, top))
    {
        return false;
    }
    x += left;
    y += top;
    return true;
}

bool ScreenToClient(WindowHandle window, int& x, int& y)
{
    int left = 0;
    int top = 0;
    if (!GetWindowPosition(window, left, top))
    {
        return false;
    }
    x -= left;
    y -= top;
    return true;
}

} // namespace plat
