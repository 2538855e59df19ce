// Argument reading of the game's script functions.
#include "game_ui/interface/ScriptArguments.h"

#include "game_ui/interface/LoginLuaFunctions.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"

#include <lua.hpp>

#include <cmath>

namespace qm_interface
{
bool ReadSingleScriptArgument(lua_State* state, LuaNativeFunction function, LuaData& value)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return false;
    const int given = lua_gettop(state);
    if (given != 1)
    {
        host->ReportInvalidParameters(state, function, given, &value, 1);
        return false;
    }
    return host->GetParameters(state, function, 1, &value);
}

bool ReadTopScriptArguments(lua_State* state, LuaNativeFunction function, int count, LuaData* values)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    return host != nullptr && host->GetParameters(state, function, count, values);
}

bool ReadSingleScriptArgumentQuietly(lua_State* state, LuaData& value)
{
    return lua_gettop(state) == 1 && LuaData::Read(state, 1, value.GetType(), value);
}

bool ReadTopScriptArgumentsQuietly(lua_State* state, int count, LuaData* values)
{
    const int top = lua_gettop(state);
    if (count < 0 || top < count)
        return false;
    for (int i = 0; i < count; ++i)
    {
        if (!LuaData::Read(state, top - count + 1 + i, values[i].GetType(), values[i]))
            return false;
    }
    return true;
}

uint32_t ScriptObjectSerial(const LuaData& value)
{
    // Ids above 2^31 come from scripts as unsigned numbers, below it as signed ones; a number
    // beyond both is no object.
    return ScriptNumberBits(value.GetNumber()).value_or(0);
}
} // namespace qm_interface
