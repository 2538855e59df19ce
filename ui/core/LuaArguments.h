// Argument reading and error posting shared by the UI's script functions.
#pragma once

#include "script/LuaScriptHost.h"

#include <initializer_list>

struct lua_State;

namespace CorvUi
{
// Reads the leading arguments as the kinds given; on a missing or mismatched one it reports the
// invalid parameters (which ends the running script call) and answers false.
bool ReadArguments(lua_State* state, LuaNativeFunction function, std::initializer_list<LuaData::Type> kinds,
                   LuaData* out);

template <class... A> void PostError(lua_State* state, const char* format, A... values)
{
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        host->PostMessage(LuaScriptHost::kMessageError, format, values...);
}
} // namespace CorvUi
