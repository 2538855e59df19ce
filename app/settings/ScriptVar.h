// Typed access to script variables by path or by dotted name, over the UI's script host: setters
// that bind a variable the first time and set it afterwards, getters that read only a bound
// variable of the expected type, writes at a path that bind nothing, and removal.
// Main thread only. Without a host every setter answers false and every getter reads nothing.
#pragma once

#include "script/LuaVariablePath.h"
#include "script/ScriptVarSetters.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LuaScriptHost;

// The host the accessors work on (SetScriptVarHost, the UI's one host), the set-or-bind setters
// by path (ScriptVarSetInt and the rest), ScriptVarRemove and the member setters are script's,
// declared in ScriptVarSetters.h.

// Paths.
bool ScriptVarPathFromName(LuaVariablePath& path, const char* name);
bool ScriptVarPathAppend(LuaVariablePath& path, const char* name);
void ScriptVarPathPop(LuaVariablePath& path);
std::string ScriptVarPathToString(const LuaVariablePath& path);

// Reads by path. The value is left untouched when nothing of the type is bound there, except
// where noted: the float and integer getters then store 0.
bool ScriptVarGetBoolean(const LuaVariablePath& path, bool& value);
bool ScriptVarGetFloat(const LuaVariablePath& path, float& value);
// The number truncated toward zero (clamped to 32 bits).
bool ScriptVarGetNumberAsInt(const LuaVariablePath& path, int32_t& value);
bool ScriptVarGetIntValue(const LuaVariablePath& path, int32_t& value);
bool ScriptVarGetString(const LuaVariablePath& path, std::string& value);
bool ScriptVarGetStringBuffer(const LuaVariablePath& path, char* buffer, size_t size);
bool ScriptVarGetNumberTable(const LuaVariablePath& path, std::vector<double>& values);
bool ScriptVarGetStringTable(const LuaVariablePath& path, std::vector<std::string>& values);
bool ScriptVarGetWStringTable(const LuaVariablePath& path, std::vector<std::u16string>& values);
bool ScriptVarGetBooleanTable(const LuaVariablePath& path, std::vector<bool>& values);

// Reads by dotted name; the output means something only when they answer true.
bool ScriptVarGetBooleanByName(const char* name, bool& value);
bool ScriptVarGetFloatByName(const char* name, float& value);
bool ScriptVarGetIntegerByName(const char* name, int32_t& value);
bool ScriptVarGetInt(const char* name, int32_t& value);
// At most kScriptVarMaxWString characters.
constexpr size_t kScriptVarMaxWString = 256;
bool ScriptVarGetWStringByName(const char* name, std::u16string& value);

// Writes at the named place of the script state without binding a variable.
bool ScriptVarSetBooleanByName(const char* name, bool value);
bool ScriptVarSetNumberByName(const char* name, double value);
bool ScriptVarSetIntByName(const char* name, int32_t value);
bool ScriptVarSetUIntByName(const char* name, uint32_t value);
bool ScriptVarSetStringByName(const char* name, const std::string& value);

// Child members: append the child's name, create or set it, pop the name again.
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, bool value);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, int32_t value);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, uint32_t value);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, float value);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const char* value);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::string& value);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::vector<double>& values);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::vector<std::string>& values);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::vector<std::u16string>& values);
bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::vector<bool>& values);
// An unsigned number under a caller-named child; a name of digits only is an index.
bool ScriptVarSetIndexedNumber(LuaVariablePath& path, const char* child, uint32_t value);
