// The typed script-variable accessors over the script host's bound variables and state.
#include "app/settings/ScriptVar.h"

#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"

#include <cmath>
#include <limits>

namespace
{
LuaScriptHost* VarHost()
{
    return GetScriptVarHost();
}

// Truncated toward zero; a number outside 32 bits is clamped and one that is not a number is 0.
int32_t TruncateToInt(double number)
{
    return ScriptNumberClamped<int32_t>(number);
}

bool NamePath(const char* name, LuaVariablePath& path)
{
    return VarHost() != nullptr && VarHost()->MakeVariablePath(0, path, name);
}

template <typename T>
bool SetChild(LuaVariablePath& path, const char* child, bool (*setter)(const LuaVariablePath&, T), T value)
{
    return WriteLuaMember(path, child, [&](const LuaVariablePath& at) { return setter(at, value); });
}
} // namespace

// Paths -----------------------------------------------------------------------------------------

bool ScriptVarPathFromName(LuaVariablePath& path, const char* name)
{
    path.Clear();
    return VarHost() != nullptr && VarHost()->MakeVariablePath(0, path, name);
}

bool ScriptVarPathAppend(LuaVariablePath& path, const char* name)
{
    return VarHost() != nullptr && VarHost()->MakeVariablePath(-1, path, name);
}

void ScriptVarPathPop(LuaVariablePath& path)
{
    path.RemoveLast();
}

std::string ScriptVarPathToString(const LuaVariablePath& path)
{
    return VarHost() != nullptr ? VarHost()->PathToString(path) : std::string();
}

// Getters by path -------------------------------------------------------------------------------

bool ScriptVarGetBoolean(const LuaVariablePath& path, bool& value)
{
    return VarHost() != nullptr && VarHost()->ReadBoolean(path, value);
}

bool ScriptVarGetFloat(const LuaVariablePath& path, float& value)
{
    double number = 0.0;
    const bool read = VarHost() != nullptr && VarHost()->ReadNumber(path, number);
    value = read ? static_cast<float>(number) : 0.0f;
    return read;
}

bool ScriptVarGetNumberAsInt(const LuaVariablePath& path, int32_t& value)
{
    double number = 0.0;
    const bool read = VarHost() != nullptr && VarHost()->ReadNumber(path, number);
    value = read ? TruncateToInt(number) : 0;
    return read;
}

bool ScriptVarGetIntValue(const LuaVariablePath& path, int32_t& value)
{
    return ScriptVarGetNumberAsInt(path, value);
}

bool ScriptVarGetString(const LuaVariablePath& path, std::string& value)
{
    return VarHost() != nullptr && VarHost()->ReadString(path, value);
}

bool ScriptVarGetStringBuffer(const LuaVariablePath& path, char* buffer, size_t size)
{
    return VarHost() != nullptr && VarHost()->ReadString(path, buffer, size);
}

bool ScriptVarGetNumberTable(const LuaVariablePath& path, std::vector<double>& values)
{
    return VarHost() != nullptr && VarHost()->ReadNumberTable(path, values);
}

bool ScriptVarGetStringTable(const LuaVariablePath& path, std::vector<std::string>& values)
{
    return VarHost() != nullptr && VarHost()->ReadStringTable(path, values);
}

bool ScriptVarGetWStringTable(const LuaVariablePath& path, std::vector<std::u16string>& values)
{
    return VarHost() != nullptr && VarHost()->ReadWStringTable(path, values);
}

bool ScriptVarGetBooleanTable(const LuaVariablePath& path, std::vector<bool>& values)
{
    return VarHost() != nullptr && VarHost()->ReadBooleanTable(path, values);
}

// By name ---------------------------------------------------------------------------------------

bool ScriptVarGetBooleanByName(const char* name, bool& value)
{
    LuaVariablePath path;
    return NamePath(name, path) && ScriptVarGetBoolean(path, value);
}

bool ScriptVarGetFloatByName(const char* name, float& value)
{
    LuaVariablePath path;
    return NamePath(name, path) && ScriptVarGetFloat(path, value);
}

bool ScriptVarGetIntegerByName(const char* name, int32_t& value)
{
    LuaVariablePath path;
    return NamePath(name, path) && ScriptVarGetNumberAsInt(path, value);
}

bool ScriptVarGetInt(const char* name, int32_t& value)
{
    return ScriptVarGetIntegerByName(name, value);
}

bool ScriptVarGetWStringByName(const char* name, std::u16string& value)
{
    LuaVariablePath path;
    std::u16string text;
    if (!NamePath(name, path) || !VarHost()->ReadWString(path, text))
    {
        return false;
    }
    if (text.size() > kScriptVarMaxWString)
    {
        text.resize(kScriptVarMaxWString);
    }
    value = std::move(text);
    return true;
}

bool ScriptVarSetBooleanByName(const char* name, bool value)
{
    LuaVariablePath path;
    return NamePath(name, path) && VarHost()->WriteBooleanAtPath(path, value);
}

bool ScriptVarSetNumberByName(const char* name, double value)
{
    LuaVariablePath path;
    return NamePath(name, path) && VarHost()->WriteNumberAtPath(path, value);
}

bool ScriptVarSetIntByName(const char* name, int32_t value)
{
    LuaVariablePath path;
    return NamePath(name, path) && VarHost()->WriteIntAtPath(path, value);
}

bool ScriptVarSetUIntByName(const char* name, uint32_t value)
{
    LuaVariablePath path;
    return NamePath(name, path) && VarHost()->WriteUIntAtPath(path, value);
}

bool ScriptVarSetStringByName(const char* name, const std::string& value)
{
    LuaVariablePath path;
    return NamePath(name, path) && VarHost()->SetStringAtPath(path, value);
}

// Child members ---------------------------------------------------------------------------------

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, bool value)
{
    return SetChild(path, child, &ScriptVarSetBoolean, value);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, int32_t value)
{
    return SetChild(path, child, &ScriptVarSetInt, value);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, uint32_t value)
{
    return SetChild(path, child, &ScriptVarSetUInt, value);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, float value)
{
    return SetChild(path, child, &ScriptVarSetFloat, value);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const char* value)
{
    return SetChild(path, child, &ScriptVarSetString, value);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::string& value)
{
    return SetChild<const std::string&>(path, child, &ScriptVarSetStringObject, value);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::vector<double>& values)
{
    return SetChild<const std::vector<double>&>(path, child, &ScriptVarSetNumberTable, values);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::vector<std::string>& values)
{
    return SetChild<const std::vector<std::string>&>(path, child, &ScriptVarSetStringTable, values);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::vector<std::u16string>& values)
{
    return SetChild<const std::vector<std::u16string>&>(path, child, &ScriptVarSetWStringTable, values);
}

bool ScriptVarSetChild(LuaVariablePath& path, const char* child, const std::vector<bool>& values)
{
    return SetChild<const std::vector<bool>&>(path, child, &ScriptVarSetBooleanTable, values);
}

bool ScriptVarSetIndexedNumber(LuaVariablePath& path, const char* child, uint32_t value)
{
    // The path compiler turns a name of digits into an integer component itself.
    return SetChild(path, child, &ScriptVarSetUInt, value);
}
