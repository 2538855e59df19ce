// The wide-string value of the scripts: a full userdata of UTF-16 units, interned so that equal
// texts are one Lua value, with its metatable, the `wstring` library and `towstring`.
// Over a stock interpreter two limits remain: `type(w)` is "userdata", and `w == "text"` is
// false (Lua 5.1 compares values of different kinds as unequal without asking metamethods).
#pragma once

#include <string>
#include <string_view>

struct lua_State;

class LuaWideString
{
public:
    // Installs the metatable, the intern table, the `wstring` library and `towstring` into a state.
    static void Open(lua_State* state);
    // Pushes the interned wide string of the text.
    static void Push(lua_State* state, std::u16string_view text);
    // True when the value at the index is a wide string; fills the view (valid while the value lives).
    static bool Get(lua_State* state, int index, std::u16string_view* text);
    // Text of a narrow string, number or wide string at the index as UTF-16 (false for other kinds).
    static bool Coerce(lua_State* state, int index, std::u16string* text);
};
