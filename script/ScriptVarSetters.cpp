// The set-or-bind, by-name and member setters over the script-variable host's bound variables.
#include "script/ScriptVarSetters.h"

#include "script/LuaScriptHost.h"

#include <cstdint>
#include <string_view>

namespace
{
LuaScriptHost* g_scriptVarHost = nullptr;

// Sets a bound variable first (the common case, one look-up) and binds only an unbound path: a
// path bound to another kind refuses both, as the host's registration refuses any bound path.
template <typename Register, typename Set>
bool CreateOrSet(const LuaVariablePath& path, Register registerValue, Set setValue)
{
    if (g_scriptVarHost == nullptr || path.count == 0)
        return false;
    return setValue(*g_scriptVarHost) || registerValue(*g_scriptVarHost);
}

bool SetNumberOrBind(const LuaVariablePath& path, double value)
{
    return CreateOrSet(
        path, [&](LuaScriptHost& host) { return host.RegisterNumber(path, 0, value); },
        [&](LuaScriptHost& host) { return host.SetNumber(path, value); });
}

// A path of its own made from the dotted name on the given host.
bool NamedPath(LuaScriptHost* host, const char* dottedName, LuaVariablePath& path)
{
    return host != nullptr && dottedName != nullptr && host->MakeVariablePath(0, path, dottedName);
}

template <typename Setter, typename T>
void SetMember(LuaVariablePath& path, const char* member, Setter setter, const T& value)
{
    WriteLuaMember(path, member, [&](const LuaVariablePath& at) { return setter(at, value); });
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

// ---- Set or bind -------------------------------------------------------------------------------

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

bool ScriptVarSetNumber(const LuaVariablePath& path, double value)
{
    return SetNumberOrBind(path, value);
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

void ScriptVarRemove(const LuaVariablePath& path)
{
    LuaScriptHost* host = g_scriptVarHost;
    if (host == nullptr || path.count == 0)
        return;
    const LuaVariable* variable = host->FindVariable(path);
    if (variable == nullptr)
    {
        if (host->FindPathNode(path) != nullptr)
        {
            host->DeletePathNode(path);
            host->PrunePathNodes(path);
        }
        host->ClearPath(path);
        return;
    }
    const LuaData::Type type = variable->type;
    if (type == LuaData::kNumberTable || type == LuaData::kWStringTable || type == LuaData::kStringTable)
        host->RemoveTableVariable(host->PathToString(path).c_str());
    else
        host->UnregisterVariable(path);
}

bool SetLuaVariableInt(const LuaVariablePath& path, int32_t value)
{
    return ScriptVarSetInt(path, value);
}

bool SetLuaVariableShort(const LuaVariablePath& path, int32_t value)
{
    return SetNumberOrBind(path, static_cast<double>(static_cast<int16_t>(value)));
}

bool SetLuaVariableUShort(const LuaVariablePath& path, uint32_t value)
{
    return SetNumberOrBind(path, static_cast<double>(static_cast<uint16_t>(value)));
}

bool SetLuaVariableBool(const LuaVariablePath& path, uint32_t value)
{
    return SetNumberOrBind(path, static_cast<double>(static_cast<uint8_t>(value)));
}

bool SetLuaVariableWString(const LuaVariablePath& path, const char16_t* value)
{
    return ScriptVarSetWString(path, value);
}

bool SetLuaVariableBoolTable(const LuaVariablePath& path, const std::vector<bool>& values)
{
    return ScriptVarSetBooleanTable(path, values);
}

// ---- By dotted name ----------------------------------------------------------------------------

bool RegisterLuaNumberByName(LuaScriptHost* host, const char* dottedName, uint32_t changeEventId,
                             int32_t initialValue)
{
    LuaVariablePath path;
    return NamedPath(host, dottedName, path) &&
           host->RegisterNumber(path, changeEventId, static_cast<double>(initialValue));
}

bool RegisterLuaWStringByName(LuaScriptHost* host, const char* dottedName, uint32_t changeEventId)
{
    LuaVariablePath path;
    return NamedPath(host, dottedName, path) && host->RegisterWString(path, changeEventId, u"");
}

bool SetLuaVariableNumberByName(LuaScriptHost* host, const char* dottedName, double value)
{
    LuaVariablePath path;
    return NamedPath(host, dottedName, path) && host->SetNumber(path, value);
}

bool SetLuaVariableIntByName(LuaScriptHost* host, const char* dottedName, int32_t value)
{
    LuaVariablePath path;
    return NamedPath(host, dottedName, path) && host->SetInt(path, value);
}

bool SetLuaVariableUIntByName(LuaScriptHost* host, const char* dottedName, uint32_t value)
{
    return SetLuaVariableNumberByName(host, dottedName, static_cast<double>(value));
}

bool SetLuaVariableStringByName(LuaScriptHost* host, const char* dottedName, const char* value)
{
    LuaVariablePath path;
    return NamedPath(host, dottedName, path) &&
           host->SetString(path, value != nullptr ? std::string_view(value) : std::string_view());
}

// ---- Members -----------------------------------------------------------------------------------

uint32_t InternLuaMemberName(LuaScriptHost& host, std::string_view name)
{
    // Publishers name their members with literals: a small cache by the text's address spares the
    // pool's hashing of the same few names on every write. An entry is used only while the pool
    // still gives that handle the same name.
    struct CachedName
    {
        const LuaScriptHost* host = nullptr;
        const char* text = nullptr;
        size_t size = 0;
        uint32_t handle = 0;
    };
    static CachedName s_cache[256];
    CachedName& slot = s_cache[(reinterpret_cast<uintptr_t>(name.data()) >> 3) & 255u];
    if (slot.host != &host || slot.text != name.data() || slot.size != name.size() ||
        host.GetNamePool().GetName(slot.handle) != name)
    {
        slot.host = &host;
        slot.text = name.data();
        slot.size = name.size();
        slot.handle = host.GetNamePool().Intern(name);
    }
    return slot.handle;
}

bool AppendLuaMember(LuaVariablePath& path, const char* member)
{
    if (g_scriptVarHost == nullptr || member == nullptr || path.count >= LuaVariablePath::kMaxParts)
        return false;
    // The common member is one name or one index: appended without the dotted-name parse.
    const std::string_view name(member);
    bool digits = !name.empty();
    for (const char c : name)
    {
        if (c == '.' || c == '[' || c == ']')
        {
            // Several parts: the host's parse, which refuses a part past the 16th and leaves the
            // path as it was.
            const uint16_t count = path.count;
            return g_scriptVarHost->MakeVariablePath(-1, path, member) && path.count > count;
        }
        digits = digits && c >= '0' && c <= '9';
    }
    // An empty member would write over the table itself.
    if (name.empty() || name.size() > LuaScriptHost::kMaxPartLength)
        return false;
    if (!digits)
        return path.AppendName(InternLuaMemberName(*g_scriptVarHost, name));
    int64_t index = 0;
    for (const char c : name)
    {
        index = index * 10 + (c - '0');
        if (index > INT32_MAX)
            return false;
    }
    return path.AppendIndex(static_cast<int32_t>(index));
}

void SetLuaMemberInt(LuaVariablePath& path, const char* member, int32_t value)
{
    SetMember(path, member, &ScriptVarSetInt, value);
}

void SetLuaMemberUInt(LuaVariablePath& path, const char* member, uint32_t value)
{
    SetMember(path, member, &ScriptVarSetUInt, value);
}

void SetLuaMemberUShort(LuaVariablePath& path, const char* member, uint32_t value)
{
    SetMember(path, member, &SetLuaVariableUShort, value);
}

void SetLuaMemberShort(LuaVariablePath& path, const char* member, int32_t value)
{
    SetMember(path, member, &SetLuaVariableShort, value);
}

void SetLuaMemberString(LuaVariablePath& path, const char* member, const char* value)
{
    SetMember(path, member, &ScriptVarSetString, value);
}

void SetLuaMemberWString(LuaVariablePath& path, const char* member, const char16_t* value)
{
    SetMember(path, member, &SetLuaVariableWString, value);
}

void SetLuaMemberNumberTable(LuaVariablePath& path, const char* member, const std::vector<double>& values)
{
    SetMember(path, member, &ScriptVarSetNumberTable, values);
}

void SetLuaMemberWStringTable(LuaVariablePath& path, const char* member,
                              const std::vector<std::u16string>& values)
{
    SetMember(path, member, &ScriptVarSetWStringTable, values);
}

void SetLuaMemberBoolTable(LuaVariablePath& path, const char* member, const std::vector<bool>& values)
{
    SetMember(path, member, &SetLuaVariableBoolTable, values);
}

void SetLuaMemberZero(LuaVariablePath& path, const char* member)
{
    SetMember(path, member, &ScriptVarSetInt, 0);
}

void RemoveLuaMember(LuaVariablePath& path, const char* member)
{
    WriteLuaMember(path, member,
                   [](const LuaVariablePath& at)
                   {
                       ScriptVarRemove(at);
                       return true;
                   });
}
