// The gump manager's script functions of the books, the hue picker, the profile and the face,
// which RegisterHandlers registers in its fixed order, and how they read their arguments.
#pragma once

#include "script/LuaData.h"
#include "script/LuaFunctionRegistry.h"

struct lua_State;

namespace qm_gumps
{
int UpdateCharProfileFunction(lua_State* state);
int HuePickerColorSelectedFunction(lua_State* state);
int GumpManagerRequestBookPagesFunction(lua_State* state);
int GumpManagerSendBookPagesFunction(lua_State* state);
int GumpManagerSendAuthorTitleFunction(lua_State* state);
int GumpManagerGetPlayerFaceTypeFunction(lua_State* state);
int GumpManagerSetPlayerFaceTypeFunction(lua_State* state);

// Reads the topmost count arguments as the values' preset kinds; a wide-string argument that is
// nil or missing reads as the empty text. A missing or mistyped argument raises "Invalid
// Parameters to:" for the function and the reader answers false.
bool ReadGumpArguments(lua_State* state, LuaNativeFunction function, int count, LuaData* values);
} // namespace qm_gumps
