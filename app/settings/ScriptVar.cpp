// The typed script-variable accessors over the script host's bound variables and state.
#include "app/settings/ScriptVar.h"

#include "ui/script/LuaScriptHost.h"

#include <cmath>
#include <limits>

namespace
{
LuaScriptHost* g_host = nullptr;

// Truncated toward zero; a number outside 32 bits is clamped and one that is not a number is 0.
int32_t TruncateToInt(double number)
{
    if (std::isnan(number))
    {
        return 0;
    }
    if (number <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (number >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(number);
}

// Binds the variable when nothing is bound at the path, sets it otherwise.
template <typename Register, typename Set>
bool CreateOrSet(const LuaVariablePath& path, Register registerValue, Set setValue)
{
    if (g_host == nullptr || path.count == 0)
    {
        return false;
    }
    if (g_host->FindVariable(path) == nullptr)
    {
        return registerValue(*g_host);
    }
    return setValue(*g_host);
}

bool NamePath(const char* name, LuaVariablePath& path)
{
    return g_host != nullptr && g_host->MakeVariablePath(0, path, name);
}

template <typename T>
bool SetChild(LuaVariablePath& path, const char* child, bool (*setter)(const LuaVariablePath&, T), T value)
{
    const LuaVariablePath saved = path;
    if (!ScriptVarPathAppend(path, child))
    {
        return false;
    }
    const bool set = setter(path, value);
    path = saved;
    return set;
}
} // namespace

void SetScriptVarHost(LuaScriptHost* host)
{
    g_host = host;
}

LuaScriptHost* GetScriptVarHost()
{
    return g_host;
}

// Paths -----------------------------------------------------------------------------------------

bool ScriptVarPathFromName(LuaVariablePath& path, const char* name)
{
    path.Clear();
    return g_host != nullptr && g_host->MakeVariablePath(0, path, name);
}

bool ScriptVarPathAppend(LuaVariablePath& path, const char* name)
{
    return g_host != nullptr && g_host->MakeVariablePath(-1, path, name);
}

void ScriptVarPathPop(LuaVariablePath& path)
{
    path.RemoveLast();
}

std::string ScriptVarPathToString(const LuaVariablePath& path)
{
    return g_host != nullptr ? g_host->PathToString(path) : std::string();
}

void ScriptVarRemove(const LuaVariablePath& path)
{
    if (g_host == nullptr || path.count == 0)
    {
        return;
    }
    const LuaVariable* variable = g_host->FindVariable(path);
    if (variable == nullptr)
    {
        if (g_host->FindPathNode(path) != nullptr)
        {
            g_host->DeletePathNode(path);
            g_host->PrunePathNodes(path);
        }
        g_host->ClearPath(path);
        return;
    }
    const LuaData::Type type = variable->type;
    if (type == LuaData::kNumberTable || type == LuaData::kWStringTable || type == LuaData::kStringTable)
    {
        g_host->RemoveTableVariable(g_host->PathToString(path).c_str());
    }
    else
    {
        g_host->UnregisterVariable(path);
    }
}

// Setters by path -------------------------------------------------------------------------------

bool ScriptVarSetBoolean(const LuaVariablePath& path, bool value)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterBoolean(path, 0, value); },
        [&](LuaScriptHost& host) { return host.SetBoolean(path, value); });
}

bool ScriptVarSetInt(const LuaVariablePath& path, int32_t value)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterNumber(path, 0, static_cast<double>(value)); },
        [&](LuaScriptHost& host) { return host.SetNumber(path, static_cast<double>(value)); });
}

bool ScriptVarSetUInt(const LuaVariablePath& path, uint32_t value)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterNumber(path, 0, static_cast<double>(value)); },
        [&](LuaScriptHost& host) { return host.SetNumber(path, static_cast<double>(value)); });
}

bool ScriptVarSetFloat(const LuaVariablePath& path, float value)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterNumber(path, 0, static_cast<double>(value)); },
        [&](LuaScriptHost& host) { return host.SetNumber(path, static_cast<double>(value)); });
}

bool ScriptVarSetString(const LuaVariablePath& path, const char* value)
{
    return ScriptVarSetStringObject(path, value != nullptr ? std::string(value) : std::string());
}

bool ScriptVarSetStringObject(const LuaVariablePath& path, const std::string& value)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterString(path, 0, value); },
        [&](LuaScriptHost& host) { return host.SetString(path, value); });
}

bool ScriptVarSetWString(const LuaVariablePath& path, const char16_t* value)
{
    const std::u16string_view text = value != nullptr ? std::u16string_view(value) : std::u16string_view();
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterWString(path, 0, text); },
        [&](LuaScriptHost& host) { return host.SetWString(path, text); });
}

bool ScriptVarSetNumberTable(const LuaVariablePath& path, const std::vector<double>& values)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterNumberTable(path, 0, values); },
        [&](LuaScriptHost& host) { return host.SetNumberTable(path, values); });
}

bool ScriptVarSetStringTable(const LuaVariablePath& path, const std::vector<std::string>& values)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterStringTable(path, 0, values); },
        [&](LuaScriptHost& host) { return host.SetStringTable(path, values); });
}

bool ScriptVarSetWStringTable(const LuaVariablePath& path, const std::vector<std::u16string>& values)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterWStringTable(path, 0, values); },
        [&](LuaScriptHost& host) { return host.SetWStringTable(path, values); });
}

bool ScriptVarSetBooleanTable(const LuaVariablePath& path, const std::vector<bool>& values)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterBooleanTable(path, values); },
        [&](LuaScriptHost& host) { return host.SetBooleanTable(path, values); });
}

// Getters by path -------------------------------------------------------------------------------

bool ScriptVarGetBoolean(const LuaVariablePath& path, bool& value)
{
    return g_host != nullptr && g_host->ReadBoolean(path, value);
}

bool ScriptVarGetFloat(const LuaVariablePath& path, float& value)
{
    double number = 0.0;
    const bool read = g_host != nullptr && g_host->ReadNumber(path, number);
    value = read ? static_cast<float>(number) : 0.0f;
    return read;
}

bool ScriptVarGetNumberAsInt(const LuaVariablePath& path, int32_t& value)
{
    double number = 0.0;
    const bool read = g_host != nullptr && g_host->ReadNumber(path, number);
    value = read ? TruncateToInt(number) : 0;
    return read;
}

bool ScriptVarGetIntValue(const LuaVariablePath& path, int32_t& value)
{
    return ScriptVarGetNumberAsInt(path, value);
}

bool ScriptVarGetString(const LuaVariablePath& path, std::string& value)
{
    return g_host != nullptr && g_host->ReadString(path, value);
}

bool ScriptVarGetStringBuffer(const LuaVariablePath& path, char* buffer, size_t size)
{
    return g_host != nullptr && g_host->ReadString(path, buffer, size);
}

bool ScriptVarGetNumberTable(const LuaVariablePath& path, std::vector<double>& values)
{
    return g_host != nullptr && g_host->ReadNumberTable(path, values);
}

bool ScriptVarGetStringTable(const LuaVariablePath& path, std::vector<std::string>& values)
{
    return g_host != nullptr && g_host->ReadStringTable(path, values);
}

bool ScriptVarGetWStringTable(const LuaVariablePath& path, std::vector<std::u16string>& values)
{
    return g_host != nullptr && g_host->ReadWStringTable(path, values);
}

bool ScriptVarGetBooleanTable(const LuaVariablePath& path, std::vector<bool>& values)
{
    return g_host != nullptr && g_host->ReadBooleanTable(path, values);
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
    if (!NamePath(name, path) || !g_host->ReadWString(path, text))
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
    return NamePath(name, path) && g_host->WriteBooleanAtPath(path, value);
}

bool ScriptVarSetNumberByName(const char* name, double value)
{
    LuaVariablePath path;
    return NamePath(name, path) && g_host->WriteNumberAtPath(path, value);
}

bool ScriptVarSetIntByName(const char* name, int32_t value)
{
    LuaVariablePath path;
    return NamePath(name, path) && g_host->WriteIntAtPath(path, value);
}

bool ScriptVarSetUIntByName(const char* name, uint32_t value)
{
    LuaVariablePath path;
    return NamePath(name, path) && g_host->WriteUIntAtPath(path, value);
}

bool ScriptVarSetStringByName(const char* name, const std::string& value)
{
    LuaVariablePath path;
    return NamePath(name, path) && g_host->SetStringAtPath(path, value);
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
