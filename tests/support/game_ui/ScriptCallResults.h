// Runs one script call on a host and answers its results as text joined with commas (nil as
// "nil", no results as ""), or "<error>" when the call raised an error.
#pragma once

#include "script/LuaScriptHost.h"

#include <lua.hpp>

#include <string>

inline std::string ScriptCallResults(LuaScriptHost& host, const std::string& call)
{
    const std::string code = "local r = {" + call +
                             "} local t = {} for i = 1, table.maxn(r) do t[i] = tostring(r[i]) end "
                             "Result = table.concat(t, ',')";
    if (!host.RunString(code.c_str(), code.size(), "test"))
        return "<error>";
    lua_State* state = host.GetState();
    lua_getglobal(state, "Result");
    const std::string result = lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "<none>";
    lua_pop(state, 1);
    return result;
}
