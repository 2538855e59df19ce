// Display names of the keyboard's keys (by key code) and of the mouse buttons, as the key
// binding texts show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace input
{

struct KeyName
{
    uint8_t code;
    const char16_t* name;
};

// The named keys in code order; a code that is not listed has the empty name.
std::span<const KeyName> GetKeyNameTable();
// The five mouse buttons, indexes 0 to 4.
std::span<const char16_t* const> GetMouseButtonNames();

} // namespace input
