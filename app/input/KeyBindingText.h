// The text forms of a key binding: the display text the UI and the character file show
// ("Left Control+R", "Mouse 3"), the short text of the key recorder, the parser that turns a
// display text back into a binding, and binding equality.
#pragma once

#include "app/settings/UserSettings.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace input
{

// The display text is at most this many characters.
constexpr size_t kKeyBindingTextMax = 256;

// Key names joined with "+"; a mouse binding is "Mouse N" with the button counted from 1; any
// other device kind gives the empty text.
std::u16string KeyBindingToText(const KeyBinding& binding);
// The last key's name; a mouse binding is "MN".
std::u16string KeyBindingToShortText(const KeyBinding& binding);
// Fills the binding from a display text (at most 255 bytes are looked at). A text containing
// "Mouse" is a mouse binding whose button number (1 to 5) starts at the seventh character; any
// other text is a chord of keyboard key names of which at most five are kept, unknown names
// dropped. False when a mouse text names no valid button: the binding then has no keys.
bool ParseKeyBindingText(std::string_view text, KeyBinding& binding);
// Same device kind, same count and the same codes in the same order.
bool KeyBindingsEqual(const KeyBinding& a, const KeyBinding& b);

// A wide text cut to its low bytes, at most maxChars characters: how the slot names and key
// texts have always been narrowed.
std::string NarrowToLowBytes(std::u16string_view text, size_t maxChars);

} // namespace input
