// Writing and removing GumpData.Gumps[<gump id>] in the scripts' tables. The table is written
// straight into the Lua state: lists grow by one entry per item and every text label shares one
// table of the gump's lines, so a large layout costs no more than its items. The gump's table, its
// labels and its window name are found once and held for the parse.
#include "game_ui/gumps/GenericGumpScript.h"

#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaWideString.h"
#include "script/ScriptVarSetters.h"

#include <lua.hpp>

namespace qm_gumps
{
namespace
{
lua_State* ScriptState()
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr ? host->GetState() : nullptr;
}

// Leaves t[key] on the stack, made an empty table (room for `fields` named fields) when it is not a
// table.
void SubTable(lua_State* state, int table, const char* key, int fields = 0)
{
    lua_getfield(state, table, key);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_createtable(state, 0, fields);
        lua_pushvalue(state, -1);
        lua_setfield(state, table < 0 ? table - 2 : table, key);
    }
}

// Leaves t[index] on the stack, made an empty table (room for `fields` named fields) when it is
// not a table.
void SubTableAt(lua_State* state, int table, int32_t index, int fields = 0)
{
    lua_rawgeti(state, table, index);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_createtable(state, 0, fields);
        lua_pushvalue(state, -1);
        lua_rawseti(state, table < 0 ? table - 2 : table, index);
    }
}

// A registry reference to the value on top of the stack, which stays there.
int KeepTop(lua_State* state)
{
    lua_pushvalue(state, -1);
    return luaL_ref(state, LUA_REGISTRYINDEX);
}

void Release(lua_State* state, int& ref)
{
    if (ref != LUA_NOREF)
        luaL_unref(state, LUA_REGISTRYINDEX, ref);
    ref = LUA_NOREF;
}
} // namespace

GumpScriptTable::GumpScriptTable(uint32_t gumpId) : m_gumpId(gumpId) {}

GumpScriptTable::~GumpScriptTable()
{
    if (lua_State* state = ScriptState())
    {
        for (int* ref : {&m_linesRef, &m_tableRef, &m_labelsRef, &m_nameRef})
            Release(state, *ref);
        for (int& ref : m_keyRefs)
            Release(state, ref);
    }
}

void GumpScriptTable::SetWindowName(const std::string& windowName)
{
    m_windowName = windowName;
}

bool GumpScriptTable::PushTable()
{
    lua_State* state = ScriptState();
    if (state == nullptr)
    {
        return false;
    }
    if (m_tableRef != LUA_NOREF)
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_tableRef);
        return true;
    }
    lua_getglobal(state, "GumpData");
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setglobal(state, "GumpData");
    }
    SubTable(state, -1, "Gumps");
    SubTableAt(state, -1, static_cast<int32_t>(m_gumpId));
    lua_replace(state, -3);
    lua_pop(state, 1);
    m_tableRef = KeepTop(state);
    lua_pushstring(state, m_windowName.c_str());
    m_nameRef = KeepTop(state);
    lua_setfield(state, -2, "windowName");
    return true;
}

void GumpScriptTable::AddToList(const char* list, int32_t& count, const std::string& name)
{
    if (!PushTable())
    {
        return;
    }
    lua_State* state = ScriptState();
    lua_pushinteger(state, count);
    lua_setfield(state, -2, "id");
    SubTable(state, -1, list);
    lua_pushstring(state, name.c_str());
    lua_rawseti(state, -2, static_cast<int>(lua_objlen(state, -2)) + 1);
    lua_pop(state, 2);
    ++count;
}

void GumpScriptTable::AddImage(const std::string& itemWindowName)
{
    AddToList("Images", m_imageCount, itemWindowName);
}

void GumpScriptTable::AddButton(const std::string& itemWindowName)
{
    AddToList("Buttons", m_buttonCount, itemWindowName);
}

void GumpScriptTable::AddTextEntry(const std::string& itemWindowName)
{
    AddToList("TextEntry", m_textEntryCount, itemWindowName);
}

lua_State* GumpScriptTable::PushLabel(int32_t key)
{
    lua_State* state = ScriptState();
    if (state == nullptr)
    {
        return nullptr;
    }
    if (m_labelsRef != LUA_NOREF)
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_labelsRef);
    }
    else
    {
        if (!PushTable())
        {
            return nullptr;
        }
        SubTable(state, -1, "Labels", m_labelRoom);
        lua_replace(state, -2);
        m_labelsRef = KeepTop(state);
    }
    // Three fields: the window name, the label count and the text (or text id and arguments).
    SubTableAt(state, -1, key, 3);
    // The label tables are made here and carry no metatable: a raw write is the same as a plain one.
    PushLabelKey(state, kWindowNameKey);
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_nameRef);
    lua_rawset(state, -3);
    PushLabelKey(state, kIdKey);
    lua_pushinteger(state, m_labelCount);
    lua_rawset(state, -3);
    return state;
}

void GumpScriptTable::PushLabelKey(lua_State* state, LabelKey key)
{
    static constexpr const char* kKeys[] = {"windowName", "id", "text"};
    int& ref = m_keyRefs[key];
    if (ref == LUA_NOREF)
    {
        lua_pushstring(state, kKeys[key]);
        ref = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
}

void GumpScriptTable::AddTextLabel(int32_t key, const std::vector<std::u16string>& lines)
{
    if (lua_State* state = PushLabel(key))
    {
        if (m_linesRef == LUA_NOREF)
        {
            // Pushed from the gump's own lines, without a copy of them.
            lua_createtable(state, static_cast<int>(lines.size()), 0);
            for (size_t i = 0; i < lines.size(); ++i)
            {
                LuaWideString::Push(state, lines[i]);
                lua_rawseti(state, -2, static_cast<int>(i + 1));
            }
            m_linesRef = luaL_ref(state, LUA_REGISTRYINDEX);
        }
        PushLabelKey(state, kTextKey);
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_linesRef);
        lua_rawset(state, -3);
        lua_pop(state, 2);
    }
    ++m_labelCount;
}

void GumpScriptTable::AddTidLabel(int32_t key, uint32_t textId, const std::vector<std::u16string>& arguments)
{
    if (lua_State* state = PushLabel(key))
    {
        lua_pushnumber(state, static_cast<lua_Number>(textId));
        lua_setfield(state, -2, "tid");
        LuaData parameters;
        parameters.SetWStringTable(arguments);
        parameters.Push(state);
        lua_setfield(state, -2, "tidParms");
        lua_pop(state, 2);
    }
    ++m_labelCount;
}

void RemoveGumpScriptTable(uint32_t gumpId)
{
    lua_State* state = ScriptState();
    if (state == nullptr)
    {
        return;
    }
    lua_getglobal(state, "GumpData");
    if (lua_istable(state, -1))
    {
        lua_getfield(state, -1, "Gumps");
        if (lua_istable(state, -1))
        {
            lua_pushnil(state);
            lua_rawseti(state, -2, static_cast<int>(gumpId));
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}
} // namespace qm_gumps
