// The host's bound script variables: paths, binding, setting with change events, reading, the
// writes at paths that bind nothing, removal and the tree of path nodes.
#include "script/LuaScriptHost.h"

#include "script/LuaScriptEvent.h"
#include "script/LuaTextConvert.h"
#include "script/LuaWideString.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
uint64_t NodeKey(const LuaVariablePath& path, uint16_t part)
{
    return static_cast<uint64_t>(path.components[part]) | (path.IsIndex(part) ? (uint64_t{1} << 32) : 0);
}

bool IsTableKind(LuaData::Type type)
{
    return type >= LuaData::kNumberTable && type <= LuaData::kBooleanTable;
}
} // namespace

// Paths -----------------------------------------------------------------------------------------

bool LuaScriptHost::MakeVariablePath(int mode, LuaVariablePath& path, const char* dottedName)
{
    if (dottedName == nullptr)
    {
        return false;
    }
    LuaVariablePath result = path;
    if (mode >= 0 && mode < result.count)
    {
        result.count = static_cast<uint16_t>(mode);
        result.indexMask = static_cast<uint16_t>(result.indexMask & ((1u << mode) - 1u));
    }
    const std::string_view name(dottedName);
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find_first_of(".[]", start);
        if (end == std::string_view::npos)
        {
            end = name.size();
        }
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty())
        {
            continue;
        }
        bool appended = false;
        if (part.size() <= kMaxPartLength)
        {
            if (std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            {
                uint64_t value = 0;
                bool fits = true;
                for (const char c : part)
                {
                    value = value * 10 + static_cast<uint64_t>(c - '0');
                    if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                    {
                        fits = false;
                        break;
                    }
                }
                appended = fits && result.AppendIndex(static_cast<int32_t>(value));
            }
            else
            {
                appended =
                    result.count < LuaVariablePath::kMaxParts && result.AppendName(m_names.Intern(part));
            }
        }
        if (!appended)
        {
            PostMessage(kMessageError, "Invalid script variable name %.200s", dottedName);
            return false;
        }
    }
    path = result;
    return true;
}

std::string LuaScriptHost::PathToString(const LuaVariablePath& path) const
{
    std::string text;
    for (uint16_t i = 0; i < path.count; ++i)
    {
        if (i > 0)
        {
            text += '.';
        }
        if (path.IsIndex(i))
        {
            text += std::to_string(path.GetIndex(i));
        }
        else
        {
            text += m_names.GetName(path.components[i]);
        }
    }
    return text;
}

void LuaScriptHost::PushNewKey(lua_State* state, const LuaVariablePath& path, uint16_t part) const
{
    if (path.IsIndex(part))
    {
        lua_pushinteger(state, path.GetIndex(part));
        return;
    }
    const uint32_t handle = path.components[part];
    const bool own = state == m_state && handle < m_names.GetCount();
    const std::string_view name = m_names.GetName(handle);
    lua_pushlstring(state, name.data(), name.size());
    if (own)
    {
        if (handle >= m_keyStrings.size())
        {
            m_keyStrings.resize(handle + 1, 0);
        }
        lua_pushvalue(state, -1);
        m_keyStrings[handle] = luaL_ref(state, LUA_REGISTRYINDEX);
    }
}

bool LuaScriptHost::PushParentAndKey(lua_State* state, const LuaVariablePath& path, bool create) const
{
    if (state == nullptr || path.count == 0)
    {
        return false;
    }
    const auto pushKey = [&](uint16_t part) __attribute__((always_inline))
    {
        // The references belong to the host's own state.
        const uint32_t handle = path.components[part];
        if (state == m_state && handle < m_keyStrings.size() && m_keyStrings[handle] > 0 &&
            !path.IsIndex(part) && handle < m_names.GetCount())
        {
            lua_rawgeti(state, LUA_REGISTRYINDEX, m_keyStrings[handle]);
            return;
        }
        PushNewKey(state, path, part);
    };
    if (path.count == 1)
    {
        lua_pushvalue(state, LUA_GLOBALSINDEX);
        pushKey(0);
        return true;
    }
    // The first step straight from the globals' pseudo-index: two calls into Lua fewer.
    pushKey(0);
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (!lua_istable(state, -1))
    {
        if (!create || !lua_isnil(state, -1))
        {
            lua_pop(state, 1);
            return false;
        }
        lua_pop(state, 1);
        lua_newtable(state);
        pushKey(0);
        lua_pushvalue(state, -2);
        lua_rawset(state, LUA_GLOBALSINDEX);
    }
    for (uint16_t i = 1; i + 1 < path.count; ++i)
    {
        pushKey(i);
        lua_rawget(state, -2);
        if (!lua_istable(state, -1))
        {
            if (!create || !lua_isnil(state, -1))
            {
                lua_pop(state, 2);
                return false;
            }
            lua_pop(state, 1);
            lua_newtable(state);
            pushKey(i);
            lua_pushvalue(state, -2);
            lua_rawset(state, -4);
        }
        lua_remove(state, -2);
    }
    pushKey(static_cast<uint16_t>(path.count - 1));
    return true;
}

// Binding and setting ---------------------------------------------------------------------------

const LuaVariable* LuaScriptHost::FindVariable(const LuaVariablePath& path) const
{
    const auto found = m_variables.find(path);
    return found != m_variables.end() ? &found->second : nullptr;
}

bool LuaScriptHost::Write(const LuaVariablePath& path, const LuaData& value, bool inPlaceTable)
{
    if (m_state == nullptr)
    {
        return true;
    }
    lua_State* state = m_state;
    if (!PushParentAndKey(state, path, true))
    {
        return false;
    }
    if (inPlaceTable && IsTableKind(value.GetType()))
    {
        // Update the script's table itself, index 1 first, so references the scripts hold see it.
        lua_pushvalue(state, -1);
        lua_rawget(state, -3);
        if (lua_istable(state, -1))
        {
            value.Push(state); // a new array with the entries, then copied over in order
            const int target = lua_gettop(state) - 1;
            const int source = lua_gettop(state);
            const int length = static_cast<int>(lua_objlen(state, source));
            for (int i = 1; i <= length; ++i)
            {
                lua_rawgeti(state, source, i);
                lua_rawseti(state, target, i);
            }
            for (int i = length + 1;; ++i)
            {
                lua_rawgeti(state, target, i);
                const bool more = !lua_isnil(state, -1);
                lua_pop(state, 1);
                if (!more)
                {
                    break;
                }
                lua_pushnil(state);
                lua_rawseti(state, target, i);
            }
            lua_pop(state, 4);
            return true;
        }
        lua_pop(state, 1);
    }
    value.Push(state);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    return true;
}

bool LuaScriptHost::Register(const LuaVariablePath& path, uint32_t changeEventId, LuaData value)
{
    if (path.count == 0)
    {
        return false;
    }
    // One search finds both whether the path is bound and where it goes: a script binding
    // thousands of variables pays for each search of the whole table.
    const auto place = m_variables.lower_bound(path);
    if (place != m_variables.end() && !m_variables.key_comp()(path, place->first))
    {
        return false;
    }
    if (!Write(path, value, false))
    {
        PostMessage(kMessageError, "Could not write the script variable %s", PathToString(path).c_str());
    }
    LuaVariable variable;
    variable.type = value.GetType();
    variable.changeEventId = changeEventId;
    variable.pending = std::move(value);
    m_variables.emplace_hint(place, path, std::move(variable));
    AddNode(path);
    return true;
}

bool LuaScriptHost::Set(const LuaVariablePath& path, LuaData value, bool broadcast)
{
    const auto found = m_variables.find(path);
    if (found == m_variables.end() || found->second.type != value.GetType())
    {
        return false;
    }
    LuaVariable& variable = found->second;
    if (!Write(path, value, true))
    {
        PostMessage(kMessageError, "Could not write the script variable %s", PathToString(path).c_str());
    }
    variable.pending = std::move(value);
    if (broadcast)
    {
        Broadcast(variable, variable.pending);
    }
    return true;
}

void LuaScriptHost::Broadcast(const LuaVariable& variable, const LuaData& value)
{
    if (variable.changeEventId == 0 || m_dispatcher == nullptr)
    {
        return;
    }
    LuaScriptEvent event(variable.changeEventId);
    event.AddValue(value);
    m_dispatcher->Dispatch(event);
}

namespace
{
template <typename T> LuaData MakeData(void (LuaData::*setter)(T), T value)
{
    LuaData data;
    (data.*setter)(std::move(value));
    return data;
}
} // namespace

bool LuaScriptHost::RegisterNumber(const LuaVariablePath& path, uint32_t changeEventId, double value)
{
    LuaData data;
    data.SetNumber(value);
    return Register(path, changeEventId, std::move(data));
}

bool LuaScriptHost::RegisterBoolean(const LuaVariablePath& path, uint32_t changeEventId, bool value)
{
    return Register(path, changeEventId, MakeData(&LuaData::SetBoolean, value));
}

bool LuaScriptHost::RegisterString(const LuaVariablePath& path, uint32_t changeEventId,
                                   std::string_view value)
{
    return Register(path, changeEventId, MakeData(&LuaData::SetString, value));
}

bool LuaScriptHost::RegisterWString(const LuaVariablePath& path, uint32_t changeEventId,
                                    std::u16string_view value)
{
    return Register(path, changeEventId, MakeData(&LuaData::SetWString, value));
}

bool LuaScriptHost::RegisterNumberTable(const LuaVariablePath& path, uint32_t changeEventId,
                                        std::vector<double> values)
{
    return Register(path, changeEventId, MakeData(&LuaData::SetNumberTable, std::move(values)));
}

bool LuaScriptHost::RegisterStringTable(const LuaVariablePath& path, uint32_t changeEventId,
                                        std::vector<std::string> values)
{
    return Register(path, changeEventId, MakeData(&LuaData::SetStringTable, std::move(values)));
}

bool LuaScriptHost::RegisterWStringTable(const LuaVariablePath& path, uint32_t changeEventId,
                                         std::vector<std::u16string> values)
{
    return Register(path, changeEventId, MakeData(&LuaData::SetWStringTable, std::move(values)));
}

bool LuaScriptHost::RegisterBooleanTable(const LuaVariablePath& path, std::vector<bool> values)
{
    return Register(path, 0, MakeData(&LuaData::SetBooleanTable, std::move(values)));
}

bool LuaScriptHost::SetNumber(const LuaVariablePath& path, double value)
{
    LuaData data;
    data.SetNumber(value);
    return Set(path, std::move(data), true);
}

bool LuaScriptHost::SetBoolean(const LuaVariablePath& path, bool value)
{
    return Set(path, MakeData(&LuaData::SetBoolean, value), true);
}

bool LuaScriptHost::SetString(const LuaVariablePath& path, std::string_view value)
{
    const LuaVariable* variable = FindVariable(path);
    if (variable == nullptr)
    {
        return false;
    }
    if (variable->type == LuaData::kWString)
    {
        std::u16string wide = LuaUtf8ToWide(value);
        if (wide.size() > kMaxWidenedLength)
        {
            wide.resize(kMaxWidenedLength);
        }
        return SetWString(path, wide);
    }
    return Set(path, MakeData(&LuaData::SetString, value), true);
}

bool LuaScriptHost::SetWString(const LuaVariablePath& path, std::u16string_view value)
{
    return Set(path, MakeData(&LuaData::SetWString, value), true);
}

bool LuaScriptHost::SetNumberTable(const LuaVariablePath& path, std::vector<double> values)
{
    return Set(path, MakeData(&LuaData::SetNumberTable, std::move(values)), true);
}

bool LuaScriptHost::SetStringTable(const LuaVariablePath& path, std::vector<std::string> values)
{
    return Set(path, MakeData(&LuaData::SetStringTable, std::move(values)), true);
}

bool LuaScriptHost::SetWStringTable(const LuaVariablePath& path, std::vector<std::u16string> values)
{
    return Set(path, MakeData(&LuaData::SetWStringTable, std::move(values)), true);
}

bool LuaScriptHost::SetBooleanTable(const LuaVariablePath& path, std::vector<bool> values)
{
    return Set(path, MakeData(&LuaData::SetBooleanTable, std::move(values)), true);
}

bool LuaScriptHost::WriteNumber(const LuaVariablePath& path, double value)
{
    LuaData data;
    data.SetNumber(value);
    return Set(path, std::move(data), false);
}

void LuaScriptHost::BroadcastNumberChange(const LuaVariablePath& path, double value)
{
    const LuaVariable* variable = FindVariable(path);
    if (variable != nullptr && variable->type == LuaData::kNumber)
    {
        LuaData data;
        data.SetNumber(value);
        Broadcast(*variable, data);
    }
}

bool LuaScriptHost::WriteNumberTable(const LuaVariablePath& path, std::vector<double> values)
{
    const LuaVariable* variable = FindVariable(path);
    if (variable == nullptr || variable->type != LuaData::kNumberTable)
    {
        return false;
    }
    LuaData data = MakeData(&LuaData::SetNumberTable, std::move(values));
    Write(path, data, false);
    m_variables[path].pending = std::move(data);
    return true;
}

bool LuaScriptHost::WriteWStringTable(const LuaVariablePath& path, std::vector<std::u16string> values)
{
    const LuaVariable* variable = FindVariable(path);
    if (variable == nullptr || variable->type != LuaData::kWStringTable)
    {
        return false;
    }
    LuaData data = MakeData(&LuaData::SetWStringTable, std::move(values));
    Write(path, data, false);
    m_variables[path].pending = std::move(data);
    return true;
}

// Reading ---------------------------------------------------------------------------------------

bool LuaScriptHost::ReadAtPath(const LuaVariablePath& path, LuaData::Type expected, LuaData& value) const
{
    if (!PushParentAndKey(m_state, path, false))
    {
        return false;
    }
    lua_rawget(m_state, -2);
    const bool read = LuaData::Read(m_state, -1, expected, value);
    lua_pop(m_state, 2);
    return read;
}

bool LuaScriptHost::Read(const LuaVariablePath& path, LuaData::Type expected, LuaData& value) const
{
    const LuaVariable* variable = FindVariable(path);
    if (variable == nullptr || variable->type != expected)
    {
        return false;
    }
    if (m_state == nullptr)
    {
        value = variable->pending;
        return true;
    }
    return ReadAtPath(path, expected, value);
}

bool LuaScriptHost::ReadNumber(const LuaVariablePath& path, double& value) const
{
    LuaData data;
    if (!Read(path, LuaData::kNumber, data))
    {
        return false;
    }
    value = data.GetNumber();
    return true;
}

bool LuaScriptHost::ReadBoolean(const LuaVariablePath& path, bool& value) const
{
    LuaData data;
    if (!Read(path, LuaData::kBoolean, data))
    {
        return false;
    }
    value = data.GetBoolean();
    return true;
}

bool LuaScriptHost::ReadString(const LuaVariablePath& path, std::string& value) const
{
    LuaData data;
    if (!Read(path, LuaData::kString, data))
    {
        return false;
    }
    value.assign(data.GetString());
    return true;
}

bool LuaScriptHost::ReadString(const LuaVariablePath& path, char* buffer, size_t size) const
{
    std::string text;
    if (buffer == nullptr || size == 0 || !ReadString(path, text))
    {
        return false;
    }
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return true;
}

bool LuaScriptHost::ReadWString(const LuaVariablePath& path, std::u16string& value) const
{
    LuaData data;
    if (!Read(path, LuaData::kWString, data))
    {
        return false;
    }
    value.assign(data.GetWString());
    return true;
}

bool LuaScriptHost::ReadWString(const LuaVariablePath& path, char16_t* buffer, size_t size) const
{
    std::u16string text;
    if (buffer == nullptr || size == 0 || !ReadWString(path, text))
    {
        return false;
    }
    const size_t length = std::min(text.size(), size - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = u'\0';
    return true;
}

namespace
{
template <typename T>
bool TakeTable(const LuaData& data, const std::vector<T>* (LuaData::*getter)() const, std::vector<T>& values)
{
    const std::vector<T>* table = (data.*getter)();
    if (table == nullptr)
    {
        return false;
    }
    values = *table;
    return true;
}
} // namespace

bool LuaScriptHost::ReadNumberTable(const LuaVariablePath& path, std::vector<double>& values) const
{
    LuaData data;
    return Read(path, LuaData::kNumberTable, data) && TakeTable(data, &LuaData::GetNumberTable, values);
}

bool LuaScriptHost::ReadStringTable(const LuaVariablePath& path, std::vector<std::string>& values) const
{
    LuaData data;
    return Read(path, LuaData::kStringTable, data) && TakeTable(data, &LuaData::GetStringTable, values);
}

bool LuaScriptHost::ReadWStringTable(const LuaVariablePath& path, std::vector<std::u16string>& values) const
{
    LuaData data;
    return Read(path, LuaData::kWStringTable, data) && TakeTable(data, &LuaData::GetWStringTable, values);
}

bool LuaScriptHost::ReadBooleanTable(const LuaVariablePath& path, std::vector<bool>& values) const
{
    LuaData data;
    return Read(path, LuaData::kBooleanTable, data) && TakeTable(data, &LuaData::GetBooleanTable, values);
}

// Writes that bind nothing ----------------------------------------------------------------------

bool LuaScriptHost::WriteBooleanAtPath(const LuaVariablePath& path, bool value)
{
    return m_state != nullptr && Write(path, MakeData(&LuaData::SetBoolean, value), false);
}

bool LuaScriptHost::WriteNumberAtPath(const LuaVariablePath& path, double value)
{
    LuaData data;
    data.SetNumber(value);
    return m_state != nullptr && Write(path, data, false);
}

bool LuaScriptHost::WriteIntAtPath(const LuaVariablePath& path, int32_t value)
{
    return WriteNumberAtPath(path, static_cast<double>(value));
}

bool LuaScriptHost::WriteUIntAtPath(const LuaVariablePath& path, uint32_t value)
{
    return WriteNumberAtPath(path, static_cast<double>(value));
}

bool LuaScriptHost::SetStringAtPath(const LuaVariablePath& path, std::string_view value)
{
    return m_state != nullptr && Write(path, MakeData(&LuaData::SetString, value), false);
}

// Removal and the node tree ---------------------------------------------------------------------

void LuaScriptHost::AddNode(const LuaVariablePath& path)
{
    LuaPathNode* node = &m_root;
    for (uint16_t i = 0; i < path.count; ++i)
    {
        auto& child = node->children[NodeKey(path, i)];
        if (!child)
        {
            child = std::make_unique<LuaPathNode>();
            child->key = NodeKey(path, i);
            child->parent = node;
        }
        node = child.get();
    }
    node->bound = true;
}

LuaPathNode* LuaScriptHost::FindPathNode(const LuaVariablePath& path)
{
    LuaPathNode* node = &m_root;
    for (uint16_t i = 0; i < path.count && node != nullptr; ++i)
    {
        const auto found = node->children.find(NodeKey(path, i));
        node = found != node->children.end() ? found->second.get() : nullptr;
    }
    return node;
}

void LuaScriptHost::RemoveBoundFlag(const LuaVariablePath& path)
{
    LuaPathNode* node = FindPathNode(path);
    if (node != nullptr)
    {
        node->bound = false;
    }
}

void LuaScriptHost::UnbindUnder(LuaPathNode* node, LuaVariablePath& path)
{
    if (node->bound)
    {
        m_variables.erase(path);
        node->bound = false;
    }
    for (auto& [key, child] : node->children)
    {
        const bool isIndex = (key >> 32) != 0;
        const bool appended = isIndex ? path.AppendIndex(static_cast<int32_t>(static_cast<uint32_t>(key)))
                                      : path.AppendName(static_cast<uint32_t>(key));
        if (appended)
        {
            UnbindUnder(child.get(), path);
            path.RemoveLast();
        }
    }
}

bool LuaScriptHost::DeletePathNode(const LuaVariablePath& path)
{
    LuaPathNode* node = FindPathNode(path);
    if (node == nullptr || node == &m_root)
    {
        return false;
    }
    LuaVariablePath walk = path;
    UnbindUnder(node, walk);
    node->parent->children.erase(node->key);
    return true;
}

void LuaScriptHost::PrunePathNodes(const LuaVariablePath& path)
{
    LuaVariablePath walk = path;
    while (walk.count > 0)
    {
        LuaPathNode* node = FindPathNode(walk);
        if (node != nullptr)
        {
            if (node->bound || !node->children.empty())
            {
                return;
            }
            node->parent->children.erase(node->key);
        }
        walk.RemoveLast();
    }
}

void LuaScriptHost::ClearPath(const LuaVariablePath& path)
{
    if (!PushParentAndKey(m_state, path, false))
    {
        return;
    }
    lua_pushnil(m_state);
    lua_rawset(m_state, -3);
    lua_pop(m_state, 1);
}

bool LuaScriptHost::UnregisterVariable(const LuaVariablePath& path)
{
    if (m_variables.erase(path) == 0)
    {
        return false;
    }
    RemoveBoundFlag(path);
    ClearPath(path);
    return true;
}

bool LuaScriptHost::RemoveTableVariable(const char* dottedName)
{
    LuaVariablePath path;
    if (!MakeVariablePath(0, path, dottedName))
    {
        return false;
    }
    const LuaVariable* variable = FindVariable(path);
    if (variable == nullptr || variable->type < LuaData::kNumberTable ||
        variable->type > LuaData::kStringTable)
    {
        return false;
    }
    return UnregisterVariable(path);
}
