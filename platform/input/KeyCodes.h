// Key numbering: SDL scancodes become the key codes the game's key names and bindings use (a
// PC set-1 scan code, 0x80 added for the extended keys; 0-255) and the window's virtual-key codes.
#pragma once

#include <cstdint>

namespace plat
{

// The key code of a physical key; 0 for a key the game has no code for.
uint8_t KeyCodeFromScancode(int scancode);
// The virtual-key code that key messages carry for the same key; 0 when there is none.
uint8_t VirtualKeyFromScancode(int scancode);
// The SDL scancode of a key code; 0 (unknown) when no key has it.
int ScancodeFromKeyCode(uint8_t keyCode);

} // namespace plat
