// `newproxy` over metatables the host keeps (the script's table is reached through __metatable,
// its metamethods forwarded, its __gc run by the host), and the catching functions that pass on
// the error of a call being stopped.
#include "script/LuaScriptProxies.h"

#include "script/LuaScriptHost.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstring>

namespace
{
// Registry keys (their addresses).
const char kProxyMetatablesKey = 0;
const char kForwardersKey = 0;

constexpr const char* kForwardedEvents[] = {
    "__index", "__newindex", "__call", "__tostring", "__len", "__unm", "__add", "__sub",
    "__mul",   "__div",      "__mod",  "__pow",      "__eq",  "__lt",  "__le",  "__concat",
};

void PushProxyRegistryEntry(lua_State* state, const char* key)
{
    lua_pushlightuserdata(state, const_cast<char*>(key));
    lua_rawget(state, LUA_REGISTRYINDEX);
}

bool IsEvent(const char* event, const char* name)
{
    return std::strcmp(event, name) == 0;
}

bool IsComparison(const char* event)
{
    return IsEvent(event, "__eq") || IsEvent(event, "__lt") || IsEvent(event, "__le");
}

bool IsBinary(const char* event)
{
    return IsComparison(event) || IsEvent(event, "__concat") || IsEvent(event, "__add") ||
           IsEvent(event, "__sub") || IsEvent(event, "__mul") || IsEvent(event, "__div") ||
           IsEvent(event, "__mod") || IsEvent(event, "__pow");
}

// Pushes the script's table of the proxy at the index; false, nothing pushed, for other values.
bool PushScriptTable(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || lua_getmetatable(state, index) == 0)
        return false;
    PushProxyRegistryEntry(state, &kProxyMetatablesKey);
    lua_pushvalue(state, -2);
    lua_rawget(state, -2);
    const bool ours = lua_toboolean(state, -1) != 0;
    lua_pop(state, 2);
    if (!ours)
    {
        lua_pop(state, 1);
        return false;
    }
    lua_pushliteral(state, "__metatable");
    lua_rawget(state, -2);
    lua_remove(state, -2);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        return false;
    }
    return true;
}

// Pushes the handler the script gave the operand for the event (nil when none); as Lua reads
// metamethods, without asking the table's own metatable. With the table asked, it is pushed below.
void PushHandler(lua_State* state, int index, const char* event, bool keepTable = false)
{
    if (!PushScriptTable(state, index))
    {
        if (keepTable)
            lua_pushnil(state);
        lua_pushnil(state);
        return;
    }
    lua_pushstring(state, event);
    lua_rawget(state, -2);
    if (!keepTable)
        lua_remove(state, -2);
}

int NoHandler(lua_State* state, const char* event)
{
    if (IsEvent(event, "__index") || IsEvent(event, "__newindex"))
        return luaL_error(state, "attempt to index a userdata value");
    if (IsEvent(event, "__call"))
        return luaL_error(state, "attempt to call a userdata value");
    if (IsEvent(event, "__tostring"))
    {
        lua_pushfstring(state, "userdata: %p", lua_topointer(state, 1));
        return 1;
    }
    if (IsEvent(event, "__len"))
        return luaL_error(state, "attempt to get length of a userdata value");
    if (IsEvent(event, "__concat"))
        return luaL_error(state, "attempt to concatenate a userdata value");
    if (IsEvent(event, "__eq"))
    {
        lua_pushboolean(state, 0);
        return 1;
    }
    if (IsComparison(event))
        return luaL_error(state, "attempt to compare two userdata values");
    return luaL_error(state, "attempt to perform arithmetic on a userdata value");
}

// Upvalue 1: the event's name.
int ForwardEvent(lua_State* state)
{
    const char* event = lua_tostring(state, lua_upvalueindex(1));
    const int count = lua_gettop(state);
    luaL_checkstack(state, 6, "proxy event");
    if (IsComparison(event))
    {
        // Lua asks both sides for the same handler, as it would of two metatables.
        PushHandler(state, 1, event, true);
        PushHandler(state, 2, event, true);
        const bool sameTable = lua_rawequal(state, -4, -2) != 0;
        const bool agree = !lua_isnil(state, -3) && (sameTable || lua_rawequal(state, -3, -1) != 0);
        lua_pop(state, 2);
        lua_remove(state, -2);
        if (!agree)
        {
            lua_pop(state, 1);
            return NoHandler(state, event);
        }
    }
    else
    {
        PushHandler(state, 1, event);
        if (lua_isnil(state, -1) && IsBinary(event) && count >= 2)
        {
            lua_pop(state, 1);
            PushHandler(state, 2, event);
        }
        if (lua_isnil(state, -1))
        {
            lua_pop(state, 1);
            return NoHandler(state, event);
        }
    }
    if (!lua_isfunction(state, -1))
    {
        if (IsEvent(event, "__index"))
        {
            lua_pushvalue(state, 2);
            lua_gettable(state, -2);
            return 1;
        }
        if (IsEvent(event, "__newindex"))
        {
            lua_pushvalue(state, 2);
            lua_pushvalue(state, 3);
            lua_settable(state, -3);
            return 0;
        }
    }
    lua_insert(state, 1);
    if (IsEvent(event, "__call"))
    {
        lua_call(state, count, LUA_MULTRET);
        return lua_gettop(state);
    }
    const bool noResult = IsEvent(event, "__newindex");
    lua_call(state, count, noResult ? 0 : 1);
    return noResult ? 0 : 1;
}

int FinalizeProxy(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return 0;
    lua_settop(state, 1);
    PushHandler(state, 1, "__gc");
    if (lua_isfunction(state, 2))
        host->RunFinalizer(state, 2, 1);
    return 0;
}

// newproxy ([boolean or proxy]), as Lua 5.1's.
int NewProxy(lua_State* state)
{
    lua_settop(state, 1);
    lua_newuserdata(state, 0);
    if (lua_toboolean(state, 1) == 0)
        return 1;
    if (lua_isboolean(state, 1))
    {
        lua_newtable(state); // 3: the metatable Lua reads
        PushProxyRegistryEntry(state, &kForwardersKey);
        lua_pushnil(state);
        while (lua_next(state, 4) != 0)
        {
            lua_pushvalue(state, -2);
            lua_insert(state, -2);
            lua_rawset(state, 3);
        }
        lua_pop(state, 1);
        lua_pushliteral(state, "__metatable");
        lua_newtable(state); // the script's table
        lua_rawset(state, 3);
        PushProxyRegistryEntry(state, &kProxyMetatablesKey);
        lua_pushvalue(state, 3);
        lua_pushboolean(state, 1);
        lua_rawset(state, -3);
        lua_pop(state, 1);
    }
    else
    {
        bool valid = false;
        if (lua_getmetatable(state, 1) != 0)
        {
            PushProxyRegistryEntry(state, &kProxyMetatablesKey);
            lua_pushvalue(state, -2);
            lua_rawget(state, -2);
            valid = lua_toboolean(state, -1) != 0;
            lua_pop(state, 3);
        }
        luaL_argcheck(state, valid, 1, "boolean or proxy expected");
        lua_getmetatable(state, 1);
    }
    lua_setmetatable(state, 2);
    return 1;
}

// Calls the library function (upvalue 1) with the arguments; when it caught the error of a call
// the host is stopping, raises it again.
int CallAndPassStop(lua_State* state)
{
    const int count = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, count, LUA_MULTRET);
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host != nullptr && host->IsStopping() && lua_toboolean(state, 1) == 0)
    {
        lua_settop(state, 2);
        return lua_error(state);
    }
    return lua_gettop(state);
}

int StoppablePcall(lua_State* state)
{
    luaL_checkany(state, 1);
    return CallAndPassStop(state);
}

int StoppableXpcall(lua_State* state)
{
    luaL_checkany(state, 2);
    lua_settop(state, 2);
    return CallAndPassStop(state);
}

int StoppableResume(lua_State* state)
{
    luaL_argcheck(state, lua_tothread(state, 1) != nullptr, 1, "coroutine expected");
    return CallAndPassStop(state);
}

// Replaces table[name] (a function) by the wrapper holding it.
void Wrap(lua_State* state, int table, const char* name, lua_CFunction wrapper)
{
    lua_getfield(state, table, name);
    if (!lua_isfunction(state, -1))
    {
        lua_pop(state, 1);
        return;
    }
    lua_pushcclosure(state, wrapper, 1);
    lua_setfield(state, table, name);
}
} // namespace

void LuaScriptProxies::Open(lua_State* state)
{
    lua_pushlightuserdata(state, const_cast<char*>(&kProxyMetatablesKey));
    lua_newtable(state);
    lua_createtable(state, 0, 1);
    lua_pushliteral(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(state, const_cast<char*>(&kForwardersKey));
    lua_newtable(state);
    for (const char* event : kForwardedEvents)
    {
        lua_pushstring(state, event);
        lua_pushstring(state, event);
        lua_pushcclosure(state, ForwardEvent, 1);
        lua_rawset(state, -3);
    }
    lua_pushliteral(state, "__gc");
    lua_pushcfunction(state, FinalizeProxy);
    lua_rawset(state, -3);
    lua_rawset(state, LUA_REGISTRYINDEX);

    lua_register(state, "newproxy", NewProxy);
}

void LuaScriptProxies::OpenStoppableCatching(lua_State* state)
{
    Wrap(state, LUA_GLOBALSINDEX, "pcall", StoppablePcall);
    Wrap(state, LUA_GLOBALSINDEX, "xpcall", StoppableXpcall);
    lua_getglobal(state, "coroutine");
    if (lua_istable(state, -1))
        Wrap(state, lua_gettop(state), "resume", StoppableResume);
    lua_pop(state, 1);
}
