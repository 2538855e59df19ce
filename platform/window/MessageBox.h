// Modal message boxes over SDL2. Where no one could see or answer a box (headless runs) the
// text goes to the error output and the box answers OK at once.
#pragma once

#include "platform/window/WindowTypes.h"

namespace plat
{

// kind is MB_OK or MB_OKCANCEL; answers IDOK or IDCANCEL.
int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t kind);

} // namespace plat
