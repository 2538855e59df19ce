// The setters through which game code publishes its state as script variables. The set-or-bind
// setters look their path up among the host's bound variables, set a bound variable of their
// kind (raising its change event) and bind an unbound path on its first write with no change
// event. The member setters write one member below a path the caller keeps, so that a whole table
// is filled with one path object. The operations by dotted name build their path on every call
// and work on the host they are given; they never bind, except the two registrations. Everything
// but the operations by dotted name works on the one script-variable host (the UI's host once the
// interface runs); without a host every setter answers false. Main thread only.
#pragma once

#include "script/LuaVariablePath.h"

#include <cstdint>
#include <string>
#include <string_view>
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
bool ScriptVarSetNumber(const LuaVariablePath& path, double value);
bool ScriptVarSetString(const LuaVariablePath& path, const char* value);
bool ScriptVarSetStringObject(const LuaVariablePath& path, const std::string& value);
bool ScriptVarSetWString(const LuaVariablePath& path, const char16_t* value);
bool ScriptVarSetNumberTable(const LuaVariablePath& path, const std::vector<double>& values);
bool ScriptVarSetStringTable(const LuaVariablePath& path, const std::vector<std::string>& values);
bool ScriptVarSetWStringTable(const LuaVariablePath& path, const std::vector<std::u16string>& values);
bool ScriptVarSetBooleanTable(const LuaVariablePath& path, const std::vector<bool>& values);
// Unbinds what is bound at the path and below it and clears it from the scripts' tables; nothing
// when nothing is there.
void ScriptVarRemove(const LuaVariablePath& path);

// The same rule under the names the game's publishers use.
bool SetLuaVariableInt(const LuaVariablePath& path, int32_t value);
// The low 16 bits as a signed number: 0xFFFF writes -1.
bool SetLuaVariableShort(const LuaVariablePath& path, int32_t value);
// The low 16 bits, 0 to 65535 (70000 writes 4464).
bool SetLuaVariableUShort(const LuaVariablePath& path, uint32_t value);
// A flag as a number, never a boolean: the low 8 bits, 0 to 255 (true writes 1, 0x1FF 255).
bool SetLuaVariableBool(const LuaVariablePath& path, uint32_t value);
bool SetLuaVariableWString(const LuaVariablePath& path, const char16_t* value);
bool SetLuaVariableBoolTable(const LuaVariablePath& path, const std::vector<bool>& values);

// By dotted name on the given host ("a.b[3]": dots and brackets separate, digits only is an
// index). The registrations bind with the change event and answer false when the path was bound
// already (the variable keeps its kind, value and event); the setters change only a variable
// bound as their kind and answer false otherwise.
bool RegisterLuaNumberByName(LuaScriptHost* host, const char* dottedName, uint32_t changeEventId,
                             int32_t initialValue);
// Bound to the empty text, not nil.
bool RegisterLuaWStringByName(LuaScriptHost* host, const char* dottedName, uint32_t changeEventId);
bool SetLuaVariableNumberByName(LuaScriptHost* host, const char* dottedName, double value);
bool SetLuaVariableIntByName(LuaScriptHost* host, const char* dottedName, int32_t value);
// 0 to 4294967295.
bool SetLuaVariableUIntByName(LuaScriptHost* host, const char* dottedName, uint32_t value);
// A string variable takes the text, a wide-string variable the text widened.
bool SetLuaVariableStringByName(LuaScriptHost* host, const char* dottedName, const char* value);

// Member setters: the member (one name; digits only is an integer index) is appended to the
// caller's path, the value written with the set-or-bind rule, and the path given back with the
// count and index mask it had. A member that would not fit the path's 16 components, an empty
// member or a missing host writes nothing.
void SetLuaMemberInt(LuaVariablePath& path, const char* member, int32_t value);
void SetLuaMemberUInt(LuaVariablePath& path, const char* member, uint32_t value);
void SetLuaMemberUShort(LuaVariablePath& path, const char* member, uint32_t value);
void SetLuaMemberShort(LuaVariablePath& path, const char* member, int32_t value);
void SetLuaMemberString(LuaVariablePath& path, const char* member, const char* value);
void SetLuaMemberWString(LuaVariablePath& path, const char* member, const char16_t* value);
void SetLuaMemberNumberTable(LuaVariablePath& path, const char* member, const std::vector<double>& values);
void SetLuaMemberWStringTable(LuaVariablePath& path, const char* member,
                              const std::vector<std::u16string>& values);
void SetLuaMemberBoolTable(LuaVariablePath& path, const char* member, const std::vector<bool>& values);
// The number 0.
void SetLuaMemberZero(LuaVariablePath& path, const char* member);
void RemoveLuaMember(LuaVariablePath& path, const char* member);

// The pool handle of a member's name, remembered by the text's address (main thread).
uint32_t InternLuaMemberName(LuaScriptHost& host, std::string_view name);
// What every member write shares: appends the member (false, the path unchanged, when nothing
// can be appended), runs the write at the extended path and gives the path back.
bool AppendLuaMember(LuaVariablePath& path, const char* member);
template <typename Write> bool WriteLuaMember(LuaVariablePath& path, const char* member, Write&& write)
{
    const uint16_t count = path.count;
    const uint16_t indexMask = path.indexMask;
    if (!AppendLuaMember(path, member))
        return false;
    const bool written = write(static_cast<const LuaVariablePath&>(path));
    path.count = count;
    path.indexMask = indexMask;
    return written;
}
