// Small UTF-8 / UTF-16 conversions of the script host (texts crossing the Lua boundary).
#pragma once

#include <string>
#include <string_view>

// Invalid UTF-8 bytes become the code points U+0080..U+00FF one by one, so no byte is lost.
std::u16string LuaUtf8ToWide(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string LuaWideToUtf8(std::u16string_view text);
