// Input injected into the running client as SDL events, and the interface windows it aims at:
// shared by the end-to-end interface tests and the benchmarks that drive the whole client.
#pragma once

#include "app/shell/MainWindow.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/UiRect.h"
#include "ui/core/Window.h"

#include <SDL.h>

#include <cstdint>
#include <string>

namespace qm::test
{
inline CorvUi::Window* FindInterfaceWindow(const std::string& name)
{
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    return ui != nullptr ? ui->FindWindow(name) : nullptr;
}

// Shown with every ancestor, laid out, and not about to go.
inline bool InterfaceWindowShowing(const std::string& name)
{
    const CorvUi::Window* const window = FindInterfaceWindow(name);
    return window != nullptr && window->IsVisible() &&
           !CorvUi::CorvelInterface::Get()->IsDestroyPending(*window);
}

// One mouse button goes down or up at (x, y) of the main window; false when SDL's queue refused it.
inline bool PushMouseButton(bool down, uint8_t button, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = GetMainWindow();
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return SDL_PushEvent(&event) == 1;
}

// A click in the middle of a window: the pointer moves there, then the button goes down and up.
// False when there is no such window or an event was refused.
inline bool ClickInterfaceWindow(const std::string& name, uint8_t button = SDL_BUTTON_LEFT)
{
    const CorvUi::Window* const window = FindInterfaceWindow(name);
    if (window == nullptr)
        return false;
    // A window made since the frame's layout pass (by a network event) is placed first.
    CorvUi::CorvelInterface::Get()->GetRootWindow()->ProcessLayout();
    const CorvUi::UiRect rect = window->GetScreenRect();
    const int x = static_cast<int>((rect.left + rect.right) / 2.0f);
    const int y = static_cast<int>((rect.top + rect.bottom) / 2.0f);
    SDL_WarpMouseInWindow(SDL_GetWindowFromID(GetMainWindow()), x, y);
    const bool pressed = PushMouseButton(true, button, x, y);
    return PushMouseButton(false, button, x, y) && pressed;
}

// Text typed into the focused entry, as the keyboard's text input gives it.
inline bool PushText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = GetMainWindow();
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    return SDL_PushEvent(&event) == 1;
}
} // namespace qm::test
