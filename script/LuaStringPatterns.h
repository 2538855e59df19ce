// The pattern functions of the `string` library (find, match, gmatch, gsub) and `rep`, as Lua 5.1
// has them, over the bounded matcher: a pattern that would take too long or recurse too deep
// raises a Lua error instead.
#pragma once

struct lua_State;

class LuaStringPatterns
{
public:
    // Replaces the five functions in the state's `string` table (strings' methods use them too).
    static void Open(lua_State* state);
};
