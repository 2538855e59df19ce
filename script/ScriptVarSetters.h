// The set-or-bind setters of script variables: each looks its path up among the host's bound
// variables, sets a bound variable of its kind (raising the variable's change event) and binds
// an unbound path on its first write with no change event. They work on the one script-variable
// host (the UI's host once the interface runs); without a host every setter answers false.
// Main thread only.
#pragma once

#include "script/LuaVariablePath.h"

#include <cstdint>
#include <string>
#include <vector>

class LuaScriptHost;

// The host the setters work on; null while there is none. Not owned.
void SetScriptVarHost(LuaScriptHost* host);
LuaScriptHost* GetScriptVarHost();

// By path: bind on the first write, set afterwards. A path bound to another kind is left as it is
// (false).
bool ScriptVarSetBoolean(const LuaVariablePath& path, bool value);
bool ScriptVarSetInt(const LuaVariablePath& path, int32_t value);
// 0 to 4294967295: a value with the top bit set is not negative.
bool ScriptVarSetUInt(const LuaVariablePath& path, uint32_t value);
bool ScriptVarSetFloat(const LuaVariablePath& path, float value);
bool ScriptVarSetString(const LuaVariablePath& path, const char* value);
bool ScriptVarSetStringObject(const LuaVariablePath& path, const std::string& value);
bool ScriptVarSetWString(const LuaVariablePath& path, const char16_t* value);
bool ScriptVarSetNumberTable(const LuaVariablePath& path, const std::vector<double>& values);
bool ScriptVarSetStringTable(const LuaVariablePath& path, const std::vector<std::string>& values);
bool ScriptVarSetWStringTable(const LuaVariablePath& path, const std::vector<std::u16string>& values);
bool ScriptVarSetBooleanTable(const LuaVariablePath& path, const std::vector<bool>& values);

// The low 16 bits, 0 to 65535 (70000 writes 4464); bound on the first write.
bool SetLuaVariableUShort(const LuaVariablePath& path, uint32_t value);
// Sets an already bound number variable of that dotted name to 0 to 4294967295; binds nothing.
bool SetLuaVariableUIntByName(LuaScriptHost* host, const char* dottedName, uint32_t value);

// Field forms: the field name (dotted names append several parts) is appended to the path, the
// setter runs, and the path is given back as it was.
bool SetLuaFieldInt(LuaVariablePath& path, const char* field, int32_t value);
bool SetLuaFieldUShort(LuaVariablePath& path, const char* field, uint32_t value);
bool SetLuaFieldUInt(LuaVariablePath& path, const char* field, uint32_t value);
bool SetLuaFieldString(LuaVariablePath& path, const char* field, const std::string& value);
bool SetLuaFieldFloat(LuaVariablePath& path, const char* field, float value);
