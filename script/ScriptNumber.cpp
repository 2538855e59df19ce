// The checked integer arguments of the script libraries' native functions.
#include "script/ScriptNumber.h"

#include <lauxlib.h>
#include <lua.h>

int64_t ScriptIntegerArgument(lua_State* state, int index)
{
    return ScriptNumberClamped<int64_t>(static_cast<double>(luaL_checknumber(state, index)));
}

int64_t ScriptIntegerArgument(lua_State* state, int index, int64_t fallback)
{
    return lua_isnoneornil(state, index) ? fallback : ScriptIntegerArgument(state, index);
}
