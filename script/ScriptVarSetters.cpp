// The set-or-bind setters over the script-variable host's bound variables.
#include "script/ScriptVarSetters.h"

#include "script/LuaScriptHost.h"

namespace
{
LuaScriptHost* g_scriptVarHost = nullptr;

// Binds the variable when nothing is bound at the path, sets it otherwise.
template <typename Register, typename Set>
bool CreateOrSet(const LuaVariablePath& path, Register registerValue, Set setValue)
{
    if (g_scriptVarHost == nullptr || path.count == 0)
    {
        return false;
    }
    if (g_scriptVarHost->FindVariable(path) == nullptr)
    {
        return registerValue(*g_scriptVarHost);
    }
    return setValue(*g_scriptVarHost);
}

bool SetNumberOrBind(const LuaVariablePath& path, double value)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterNumber(path, 0, value); },
        [&](LuaScriptHost& host) { return host.SetNumber(path, value); });
}

template <typename T, typename Setter>
bool SetPathField(LuaVariablePath& path, const char* field, Setter setter, T value)
{
    if (g_scriptVarHost == nullptr || field == nullptr)
    {
        return false;
    }
    const LuaVariablePath saved = path;
    if (!g_scriptVarHost->MakeVariablePath(-1, path, field))
    {
        path = saved;
        return false;
    }
    const bool set = setter(path, value);
    path = saved;
    return set;
}
} // namespace

void SetScriptVarHost(LuaScriptHost* host)
{
    g_scriptVarHost = host;
}

LuaScriptHost* GetScriptVarHost()
{
    return g_scriptVarHost;
}

bool ScriptVarSetBoolean(const LuaVariablePath& path, bool value)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterBoolean(path, 0, value); },
        [&](LuaScriptHost& host) { return host.SetBoolean(path, value); });
}

bool ScriptVarSetInt(const LuaVariablePath& path, int32_t value)
{
    return SetNumberOrBind(path, static_cast<double>(value));
}

bool ScriptVarSetUInt(const LuaVariablePath& path, uint32_t value)
{
    return SetNumberOrBind(path, static_cast<double>(value));
}

bool ScriptVarSetFloat(const LuaVariablePath& path, float value)
{
    return SetNumberOrBind(path, static_cast<double>(value));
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

bool SetLuaVariableUShort(const LuaVariablePath& path, uint32_t value)
{
    return SetNumberOrBind(path, static_cast<double>(static_cast<uint16_t>(value)));
}

bool SetLuaVariableUIntByName(LuaScriptHost* host, const char* dottedName, uint32_t value)
{
    if (host == nullptr || dottedName == nullptr)
    {
        return false;
    }
    LuaVariablePath path;
    if (!host->MakeVariablePath(0, path, dottedName))
    {
        return false;
    }
    // SetNumber changes only a variable bound as a number.
    return host->SetNumber(path, static_cast<double>(value));
}

bool SetLuaFieldInt(LuaVariablePath& path, const char* field, int32_t value)
{
    return SetPathField(path, field, &ScriptVarSetInt, value);
}

bool SetLuaFieldUShort(LuaVariablePath& path, const char* field, uint32_t value)
{
    return SetPathField(path, field, &SetLuaVariableUShort, value);
}

bool SetLuaFieldUInt(LuaVariablePath& path, const char* field, uint32_t value)
{
    return SetPathField(path, field, &ScriptVarSetUInt, value);
}

bool SetLuaFieldString(LuaVariablePath& path, const char* field, const std::string& value)
{
    return SetPathField<const std::string&>(path, field, &ScriptVarSetStringObject, value);
}

bool SetLuaFieldFloat(LuaVariablePath& path, const char* field, float value)
{
    return SetPathField(path, field, &ScriptVarSetFloat, value);
}
