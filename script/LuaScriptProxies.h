// Two things the scripts' standard library gives them, made safe for the interface's state:
// `newproxy`, whose objects' finalizers run through the host (protected, with a budget, their
// errors counted), and the catching functions (`pcall`, `xpcall`, `coroutine.resume`), which pass
// on the error of a call the host is stopping.
#pragma once

struct lua_State;

class LuaScriptProxies
{
public:
    // Replaces `newproxy`. getmetatable of a proxy gives the table the script fills (its
    // metamethods are forwarded, __gc through the host); the metatable Lua sees stays the host's.
    static void Open(lua_State* state);
    // Wraps `pcall`, `xpcall` and `coroutine.resume`.
    static void OpenStoppableCatching(lua_State* state);
};
