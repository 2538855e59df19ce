// Message boxes over SDL2.
#include "platform/window/MessageBox.h"

#include "platform/window/Window.h"

#include <SDL.h>

#include <cstdio>

namespace plat
{

int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t kind)
{
    text = text != nullptr ? text : "";
    caption = caption != nullptr ? caption : "";
    if (IsHeadless())
    {
        std::fprintf(stderr, "message box \"%s\": %s\n", caption, text);
        return IDOK;
    }
    const SDL_MessageBoxButtonData okCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_WARNING;
    data.window = GetSdlWindow(owner);
    data.title = caption;
    data.message = text;
    if (kind == MB_OKCANCEL)
    {
        data.numbuttons = 2;
        data.buttons = okCancel;
    }
    else
    {
        data.numbuttons = 1;
        data.buttons = ok;
    }
    int answer = IDOK;
    if (SDL_ShowMessageBox(&data, &answer) != 0)
    {
        // No box could be shown: keep the text and take the default answer.
        std::fprintf(stderr, "message box \"%s\": %s\n", caption, text);
        return IDOK;
    }
    return answer == IDCANCEL ? IDCANCEL : IDOK;
}

} // namespace plat
