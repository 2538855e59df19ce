// How the game's script functions read their arguments: a function of one argument takes
// exactly one; a function of N arguments takes the topmost N (the first deepest) and ignores
// deeper ones. A missing or mistyped argument raises "Invalid Parameters to:" for the function,
// which ends the running script call, and the reader answers false.
#pragma once

#include "script/LuaData.h"
#include "script/LuaFunctionRegistry.h"

#include <cstdint>

struct lua_State;

namespace qm_interface
{
bool ReadSingleScriptArgument(lua_State* state, LuaNativeFunction function, LuaData& value);
bool ReadTopScriptArguments(lua_State* state, LuaNativeFunction function, int count, LuaData* values);
// The same two readers for functions that answer arguments that do not match with nothing: they
// answer false without an error and without a message, and the script goes on.
bool ReadSingleScriptArgumentQuietly(lua_State* state, LuaData& value);
bool ReadTopScriptArgumentsQuietly(lua_State* state, int count, LuaData* values);
// A script id: truncated toward zero to 32 bits, its low 32 bits as the object's serial.
uint32_t ScriptObjectSerial(const LuaData& value);
} // namespace qm_interface
