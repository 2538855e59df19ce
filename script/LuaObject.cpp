// Lua tables held by the program through registry references.
#include "script/LuaObject.h"

#include "script/LuaScriptHost.h"
#include "script/LuaWideString.h"

#include <lauxlib.h>
#include <lua.h>

#include <string>

LuaObject::LuaObject(LuaObject&& other) noexcept : m_state(other.m_state), m_reference(other.m_reference)
{
    other.m_state = nullptr;
    other.m_reference = -1;
}

LuaObject& LuaObject::operator=(LuaObject&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_state = other.m_state;
        m_reference = other.m_reference;
        other.m_state = nullptr;
        other.m_reference = -1;
    }
    return *this;
}

LuaObject::~LuaObject()
{
    Reset();
}

void LuaObject::Reset()
{
    if (m_state != nullptr)
    {
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_reference);
    }
    m_state = nullptr;
    m_reference = -1;
}

LuaObject LuaObject::CreateTable(lua_State* state)
{
    if (state == nullptr)
    {
        return {};
    }
    // Keep the host's main state: a coroutine the table was made in may be collected first.
    const LuaScriptHost* host = LuaScriptHost::FromState(state);
    lua_State* owner = host != nullptr && host->GetState() != nullptr ? host->GetState() : state;
    lua_newtable(state);
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    return LuaObject(owner, reference);
}

void LuaObject::Push(lua_State* state) const
{
    if (m_state == nullptr)
    {
        lua_pushnil(state);
        return;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_reference);
}

LuaObject LuaObject::CreateSubTable(std::string_view key) const
{
    if (m_state == nullptr)
    {
        return {};
    }
    Push(m_state);
    lua_pushlstring(m_state, key.data(), key.size());
    lua_newtable(m_state);
    lua_pushvalue(m_state, -1);
    const int reference = luaL_ref(m_state, LUA_REGISTRYINDEX);
    lua_rawset(m_state, -3);
    lua_pop(m_state, 1);
    return LuaObject(m_state, reference);
}

LuaObject LuaObject::CreateSubTable(int32_t index) const
{
    if (m_state == nullptr)
    {
        return {};
    }
    Push(m_state);
    lua_newtable(m_state);
    lua_pushvalue(m_state, -1);
    const int reference = luaL_ref(m_state, LUA_REGISTRYINDEX);
    lua_rawseti(m_state, -2, index);
    lua_pop(m_state, 1);
    return LuaObject(m_state, reference);
}

namespace
{
template <typename PushValue>
void SetField(lua_State* state, const LuaObject& table, std::string_view key, PushValue pushValue)
{
    if (state == nullptr)
    {
        return;
    }
    table.Push(state);
    lua_pushlstring(state, key.data(), key.size());
    pushValue();
    lua_rawset(state, -3);
    lua_pop(state, 1);
}
} // namespace

void LuaObject::SetString(std::string_view key, std::string_view text) const
{
    SetField(m_state, *this, key, [&] { lua_pushlstring(m_state, text.data(), text.size()); });
}

void LuaObject::SetString(std::string_view key, const char* zeroTerminated) const
{
    SetString(key, std::string_view(zeroTerminated != nullptr ? zeroTerminated : ""));
}

void LuaObject::SetWString(std::string_view key, std::u16string_view text) const
{
    SetField(m_state, *this, key, [&] { LuaWideString::Push(m_state, text); });
}

void LuaObject::SetBoolean(std::string_view key, bool value) const
{
    SetField(m_state, *this, key, [&] { lua_pushboolean(m_state, value ? 1 : 0); });
}

void LuaObject::SetNumber(std::string_view key, double value) const
{
    SetField(m_state, *this, key, [&] { lua_pushnumber(m_state, value); });
}
