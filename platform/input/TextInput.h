// The client's text input over SDL: switched on while an edit box has the keyboard focus, with
// the input method's window placed at the caret. An input method's open composition (SDL's
// editing events) is kept here and announced to the main window as WM_IME_COMPOSITION; committed
// text arrives as WM_CHAR messages like typed characters.
#pragma once

#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat
{
// The message that tells the main window the composition changed; its WParam is the cursor
// (UTF-16 units into the composition text).
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;

struct TextComposition
{
    std::u16string text; // empty: no composition is open
    int32_t cursor = 0;
};

void StartTextInput();
void StopTextInput();
bool IsTextInputActive();
// The caret rectangle in window pixels.
void SetTextInputRect(int x, int y, int width, int height);

// The composition as the last editing event left it.
const TextComposition& GetTextComposition();
// Stores an editing event's UTF-8 text (malformed bytes become U+FFFD) and its cursor (counted
// in characters); the window layer then posts WM_IME_COMPOSITION.
const TextComposition& SetTextComposition(std::string_view utf8, int32_t cursorCharacters);
} // namespace plat
