// The input method's hook on the main window: the platform announces each change of an open
// composition with WM_IME_COMPOSITION, and the hook hands the composition to the edit box that
// holds the keyboard focus. The shell adds the hook to the main window's hook list while input
// runs and removes it again (WM_APP and WM_APP + 1).
#pragma once

#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <string_view>

namespace CorvUi
{
void InputMethodWindowHook(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                           LResult* result, uint8_t* handled);
// Gives a composition to the focused edit box; false when no edit box holds the focus.
bool DeliverComposition(std::u16string_view text, int32_t cursor);
} // namespace CorvUi
