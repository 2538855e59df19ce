// The Lua host: state life cycle, library policy, native-function installation, script loading
// and calling, argument checking and the host's messages.
#include "script/LuaScriptHost.h"

#include "files/fs/DiskFileOpen.h"
#include "script/LuaContinueRewriter.h"
#include "script/LuaObject.h"
#include "script/LuaScriptProxies.h"
#include "script/LuaStringPatterns.h"
#include "script/LuaWideString.h"
#include "script/ScriptPathPolicy.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
void* DefaultReallocate(void*, void* block, size_t newSize)
{
    return std::realloc(block, newSize);
}

void DefaultRelease(void*, void* block)
{
    std::free(block);
}

LuaAllocationHook g_allocationHook = {nullptr, DefaultReallocate, DefaultRelease};

// Keys of the host's own registry entries (their addresses are the keys).
const char kHostKey = 0;

std::string ChunkId(const char* chunkName)
{
    const std::string_view name = chunkName != nullptr ? chunkName : "?";
    if (!name.empty() && (name[0] == '=' || name[0] == '@'))
    {
        return std::string(name.substr(1));
    }
    std::string_view firstLine = name.substr(0, name.find_first_of("\r\n"));
    std::string id = "[string \"";
    if (firstLine.size() > 60 || firstLine.size() < name.size())
    {
        id.append(firstLine.substr(0, 60));
        id.append("...");
    }
    else
    {
        id.append(firstLine);
    }
    id.append("\"]");
    return id;
}

// Name of the kind of the Lua value at the index, for argument reports (never the value itself).
const char* GivenKindName(lua_State* state, int index)
{
    std::u16string_view ignored;
    if (LuaWideString::Get(state, index, &ignored))
    {
        return "wstring";
    }
    return lua_typename(state, lua_type(state, index));
}

bool ReadFileFromDisk(const std::string& path, std::string& contents)
{
    return ReadDiskFile(path.c_str(), contents, SIZE_MAX);
}
} // namespace

struct LuaScriptHost::StateContext
{
    LuaAllocationHook hook;
    LuaScriptHost* host;
};

void SetLuaAllocationHook(const LuaAllocationHook* hook)
{
    if (hook != nullptr && hook->reallocate != nullptr && hook->release != nullptr)
    {
        g_allocationHook = *hook;
    }
    else
    {
        g_allocationHook = {nullptr, DefaultReallocate, DefaultRelease};
    }
}

namespace
{
int HostPanic(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    std::fprintf(stderr, "Lua: unprotected error: %s\n", message != nullptr ? message : "?");
    return 0;
}
} // namespace

LuaScriptHost::LuaScriptHost() : m_pathPolicy(std::make_unique<ScriptPathPolicy>()) {}

LuaScriptHost::~LuaScriptHost()
{
    // Whoever set the sink may already be gone; the last error summaries go to stderr.
    m_messageSink = nullptr;
    CloseState();
}

LuaScriptHost* LuaScriptHost::FromState(lua_State* state)
{
    if (state == nullptr)
    {
        return nullptr;
    }
    void* userData = nullptr;
    if (lua_getallocf(state, &userData) != Allocate || userData == nullptr)
    {
        return nullptr;
    }
    // The hook is the first member of the context.
    return reinterpret_cast<StateContext*>(userData)->host;
}

bool LuaScriptHost::OpenState()
{
    if (m_state != nullptr)
    {
        return true;
    }
    m_context = std::make_unique<StateContext>();
    m_context->hook = g_allocationHook;
    m_context->host = this;
    static_assert(offsetof(StateContext, hook) == 0, "the allocator reads the hook at the context's start");
    m_memoryInUse = 0;
    lua_State* state = lua_newstate(Allocate, m_context.get());
    if (state == nullptr)
    {
        m_context.reset();
        PostMessage(kMessageError, "Could not create the Lua state");
        return false;
    }
    lua_atpanic(state, HostPanic);
    m_state = state;
    lua_pushlightuserdata(state, const_cast<char*>(&kHostKey));
    lua_pushlightuserdata(state, this);
    lua_rawset(state, LUA_REGISTRYINDEX);
    InstallLibraries();
    InstallContainment();
    for (size_t i = 0; i < m_registry.GetCount(); ++i)
    {
        const LuaFunctionRegistry::Entry& entry = m_registry.GetEntry(i);
        InstallFunction(entry.name, entry.function);
    }
    for (const auto& [path, variable] : m_variables)
    {
        if (!Write(path, variable.pending, false))
        {
            PostMessage(kMessageError, "Could not write the script variable %s", PathToString(path).c_str());
        }
    }
    return true;
}

void LuaScriptHost::CloseState()
{
    if (m_state == nullptr)
    {
        return;
    }
    // Scripts may have changed bound values: keep what they hold for the next state.
    for (auto& [path, variable] : m_variables)
    {
        LuaData current;
        if (Read(path, variable.type, current))
        {
            variable.pending = std::move(current);
        }
    }
    // Finalizers still run while the state closes; their errors count like the others.
    lua_close(m_state);
    m_state = nullptr;
    m_keyStrings.clear();
    m_callState = nullptr;
    m_callDepth = 0;
    m_context.reset();
    m_chunkOwners.clear();
    m_collectPending = false;
    FlushErrorSummaries(true);
}

// Library policy --------------------------------------------------------------------------------

namespace
{
void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

void RemoveField(lua_State* state, const char* table, const char* field)
{
    lua_getglobal(state, table);
    if (lua_istable(state, -1))
    {
        lua_pushnil(state);
        lua_setfield(state, -2, field);
    }
    lua_pop(state, 1);
}

// loadstring (text [, chunkname])
int ScriptLoadString(lua_State* state)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const char* chunkName = luaL_optstring(state, 2, text);
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    std::string error;
    if (host == nullptr || !host->LoadChunk(state, {text, length}, chunkName, &error))
    {
        lua_pushnil(state);
        lua_pushstring(state, error.c_str());
        return 2;
    }
    return 1;
}

// load (reader function [, chunkname]): the pieces are gathered, then loaded as one text.
int ScriptLoad(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    const int base = lua_gettop(state);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;)
    {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1))
        {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1))
        {
            return luaL_error(state, "reader function must return a string");
        }
        if (lua_objlen(state, -1) == 0)
        {
            lua_pop(state, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    lua_pushcfunction(state, ScriptLoadString);
    lua_insert(state, -2);
    lua_pushstring(state, chunkName);
    lua_call(state, 2, LUA_MULTRET);
    return lua_gettop(state) - base;
}

int ScriptUnavailable(lua_State* state)
{
    return luaL_error(state,
                      "loading script files directly is not available; use the UI's loading functions");
}
} // namespace

void LuaScriptHost::InstallLibraries()
{
    lua_State* state = m_state;
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(state, luaopen_os, LUA_OSLIBNAME);
    OpenLibrary(state, luaopen_package, LUA_LOADLIBNAME);

    LuaVariablePath debugFlag;
    if (m_debugLibraryAllowed && MakeVariablePath(0, debugFlag, "DevData.loadLuaDebugLibrary"))
    {
        const LuaVariable* flag = FindVariable(debugFlag);
        if (flag != nullptr && flag->type == LuaData::kBoolean && flag->pending.GetBoolean())
        {
            OpenLibrary(state, luaopen_debug, LUA_DBLIBNAME);
        }
    }

    // Scripts come from user-installed mods: nothing that runs programs, touches files, changes the
    // process locale, leaves the process or loads native code stays reachable.
    for (const char* field : {"execute", "exit", "remove", "rename", "tmpname", "getenv", "setlocale"})
    {
        RemoveField(state, LUA_OSLIBNAME, field);
    }
    lua_getglobal(state, LUA_LOADLIBNAME);
    if (lua_istable(state, -1))
    {
        lua_pushnil(state);
        lua_setfield(state, -2, "loadlib");
        lua_pushliteral(state, "");
        lua_setfield(state, -2, "path");
        lua_pushliteral(state, "");
        lua_setfield(state, -2, "cpath");
        // Only the preload searcher stays: file and native searchers would bypass the host's loader.
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1))
        {
            for (int i = static_cast<int>(lua_objlen(state, -1)); i >= 2; --i)
            {
                lua_pushnil(state);
                lua_rawseti(state, -2, i);
            }
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);

    // Every text chunk goes through the host's loader (rewrite, binary refusal).
    lua_register(state, "loadstring", ScriptLoadString);
    lua_register(state, "load", ScriptLoad);
    lua_register(state, "loadfile", ScriptUnavailable);
    lua_register(state, "dofile", ScriptUnavailable);

    LuaWideString::Open(state);
    LuaStringPatterns::Open(state);
    // A stopped call's error must reach the host: the scripts' own catching functions pass it on.
    LuaScriptProxies::OpenStoppableCatching(state);
    LuaScriptProxies::Open(state);
    // string.pack, string.unpack and string.packsize stay free for the scripts' string packing.
}

// Native functions ------------------------------------------------------------------------------

bool LuaScriptHost::RegisterFunction(const char* name, LuaNativeFunction function)
{
    const std::string_view nameText = name != nullptr ? name : "";
    switch (m_registry.Register(nameText, function))
    {
    case LuaFunctionRegistry::Result::kAlreadyPresent:
        return true;
    case LuaFunctionRegistry::Result::kAdded:
    case LuaFunctionRegistry::Result::kReplaced:
        if (m_state != nullptr)
        {
            InstallFunction(name, function);
        }
        return true;
    case LuaFunctionRegistry::Result::kRefused:
        break;
    }
    if (m_registry.IsSealed())
    {
        PostMessage(kMessageError,
                    "Registration of the Lua function %.*s refused: the function table is sealed",
                    static_cast<int>(nameText.size()), nameText.data());
    }
    else
    {
        PostMessage(kMessageError, "Registration of the Lua function %.*s refused",
                    static_cast<int>(nameText.size()), nameText.data());
    }
    return false;
}

void LuaScriptHost::SealRegistrationTable()
{
    m_registry.Seal();
}

void LuaScriptHost::InstallFunction(const char* name, LuaNativeFunction function)
{
    LuaVariablePath path;
    if (!MakeVariablePath(0, path, name) || !PushParentAndKey(m_state, path, true))
    {
        PostMessage(kMessageError, "Could not install the Lua function %s", name);
        return;
    }
    lua_pushcfunction(m_state, function);
    lua_rawset(m_state, -3);
    lua_pop(m_state, 1);
}

// Scripts ---------------------------------------------------------------------------------------

bool LuaScriptHost::LoadChunk(std::string_view text, const char* chunkName, std::string* error)
{
    return LoadChunk(m_state, text, chunkName, error);
}

bool LuaScriptHost::LoadChunk(lua_State* state, std::string_view text, const char* chunkName,
                              std::string* error)
{
    if (m_state == nullptr || state == nullptr)
    {
        if (error != nullptr)
        {
            *error = "no Lua state";
        }
        return false;
    }
    if (!text.empty() && text[0] == LUA_SIGNATURE[0])
    {
        if (error != nullptr)
        {
            *error = ChunkId(chunkName) + ": precompiled chunks are not accepted";
        }
        return false;
    }
    std::string rewritten;
    int errorLine = 0;
    std::string rewriteError;
    if (!LuaContinueRewriter::Rewrite(text, rewritten, &errorLine, &rewriteError))
    {
        if (error != nullptr)
        {
            *error = ChunkId(chunkName) + ":" + std::to_string(errorLine) + ": " + rewriteError;
        }
        return false;
    }
    if (luaL_loadbuffer(state, rewritten.data(), rewritten.size(), chunkName) != 0)
    {
        const char* message = lua_tostring(state, -1);
        if (error != nullptr)
        {
            *error = message != nullptr ? message : "unknown error";
        }
        lua_pop(state, 1);
        return false;
    }
    RecordChunkOwner(state, chunkName);
    return true;
}

bool LuaScriptHost::Execute(int argumentCount, std::string* error)
{
    switch (ProtectedCall(m_state, argumentCount, 0, error))
    {
    case CallResult::kDone:
        return true;
    case CallResult::kSkipped:
        if (error != nullptr)
        {
            *error = kNotRunMessage;
        }
        return false;
    case CallResult::kFailed:
        break;
    }
    return false;
}

bool LuaScriptHost::RunString(const char* text, size_t length, const char* chunkName)
{
    const char* name = chunkName != nullptr ? chunkName : "?";
    std::string error;
    if (text == nullptr || !LoadChunk({text, length}, name, &error))
    {
        PostMessage(kMessageError, "Error Reading Lua buffer %s: %s", name, error.c_str());
        return false;
    }
    if (!Execute(0, &error))
    {
        PostScriptError(m_lastFailedOwner, "Error executing Lua buffer %s: %s", name, error.c_str());
        return false;
    }
    return true;
}

bool LuaScriptHost::RunOpenFile(std::string_view contents, const char* path)
{
    const char* name = path != nullptr ? path : "?";
    PostMessage(kMessageLoading, "Loading file: %s", name);
    const std::string chunkName = std::string("@") + name;
    std::string error;
    if (!LoadChunk(contents, chunkName.c_str(), &error))
    {
        PostMessage(kMessageError, "Error Reading Lua file %s: %s", name, error.c_str());
        return false;
    }
    if (!Execute(0, &error))
    {
        PostScriptError(m_lastFailedOwner, "Error executing Lua file %s: %s", name, error.c_str());
        return false;
    }
    return true;
}

bool LuaScriptHost::RunFile(const char* path)
{
    const std::string name = path != nullptr ? path : "";
    std::string contents;
    const bool read = m_fileReader ? m_fileReader(name, contents) : ReadFileFromDisk(name, contents);
    if (!read)
    {
        PostMessage(kMessageError, "Error opening Lua file %s", name.c_str());
        return false;
    }
    const std::string chunkName = "@" + name;
    std::string error;
    if (!LoadChunk(contents, chunkName.c_str(), &error))
    {
        PostMessage(kMessageError, "Error Reading Lua file %s: %s", name.c_str(), error.c_str());
        return false;
    }
    if (!Execute(0, &error))
    {
        PostScriptError(m_lastFailedOwner, "Error executing Lua file %s: %s", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool LuaScriptHost::CallFunction(const char* dottedName, std::span<const LuaData> arguments,
                                 std::string* error)
{
    m_lastFailedOwner = 0;
    LuaVariablePath path;
    if (m_state == nullptr || !MakeVariablePath(0, path, dottedName))
    {
        if (error != nullptr)
        {
            *error = "function does not exist";
        }
        return false;
    }
    return CallFunction(path, arguments, error);
}

bool LuaScriptHost::PushFunctionAt(const LuaVariablePath& path, std::span<const LuaData> arguments,
                                   std::string* error, bool roomMade)
{
    if (m_state == nullptr || !PushParentAndKey(m_state, path, false))
    {
        if (error != nullptr)
        {
            *error = "function does not exist";
        }
        return false;
    }
    lua_rawget(m_state, -2);
    lua_remove(m_state, -2);
    if (!lua_isfunction(m_state, -1))
    {
        if (error != nullptr)
        {
            *error = lua_isnil(m_state, -1) ? "function does not exist" : "value is not a function";
        }
        lua_pop(m_state, 1);
        return false;
    }
    if (!roomMade && !lua_checkstack(m_state, static_cast<int>(arguments.size()) + 1))
    {
        lua_pop(m_state, 1);
        if (error != nullptr)
        {
            *error = "too many arguments";
        }
        return false;
    }
    for (const LuaData& argument : arguments)
    {
        // A number (the elapsed time of an update) without the general push's dispatch.
        if (argument.GetType() == LuaData::kNumber)
        {
            lua_pushnumber(m_state, argument.GetNumber());
        }
        else
        {
            argument.Push(m_state);
        }
    }
    return true;
}

bool LuaScriptHost::CallFunction(const LuaVariablePath& path, std::span<const LuaData> arguments,
                                 std::string* error)
{
    m_lastFailedOwner = 0;
    return PushFunctionAt(path, arguments, error) && Execute(static_cast<int>(arguments.size()), error);
}

// Arguments -------------------------------------------------------------------------------------

bool LuaScriptHost::GetParameter(lua_State* state, LuaData& value)
{
    return lua_gettop(state) == 1 && LuaData::Read(state, 1, value.GetType(), value);
}

bool LuaScriptHost::GetParameters(lua_State* state, LuaNativeFunction function, int count, LuaData* values)
{
    const int top = lua_gettop(state);
    if (count < 0 || top < count)
    {
        ReportInvalidParameters(state, function, top, values, count);
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!LuaData::Read(state, top - count + 1 + i, values[i].GetType(), values[i]))
        {
            ReportInvalidParameters(state, function, top, values, count);
            return false;
        }
    }
    return true;
}

bool LuaScriptHost::GetParameters2(lua_State* state, LuaData& first, LuaData& second,
                                   LuaNativeFunction function)
{
    const int top = lua_gettop(state);
    if (top < 2 || !LuaData::Read(state, top - 1, first.GetType(), first) ||
        !LuaData::Read(state, top, second.GetType(), second))
    {
        const LuaData expected[2] = {LuaData(first.GetType()), LuaData(second.GetType())};
        ReportInvalidParameters(state, function, top, expected, 2);
        return false;
    }
    return true;
}

bool LuaScriptHost::GetNumberParameters(lua_State* state, LuaNativeFunction function, int count,
                                        double* values)
{
    constexpr int kMaxNumbers = 8;
    const int top = lua_gettop(state);
    bool valid = count >= 0 && count <= kMaxNumbers && top >= count;
    for (int i = 0; valid && i < count; ++i)
    {
        const int index = top - count + 1 + i;
        valid = lua_type(state, index) == LUA_TNUMBER;
        if (valid)
            values[i] = static_cast<double>(lua_tonumber(state, index));
    }
    if (valid)
        return true;
    LuaScriptHost* host = FromState(state);
    if (host == nullptr)
        return false;
    LuaData expected[kMaxNumbers];
    const int described = count < 0 ? 0 : count > kMaxNumbers ? kMaxNumbers : count;
    for (int i = 0; i < described; ++i)
        expected[i].Preset(LuaData::kNumber);
    host->ReportInvalidParameters(state, function, top, expected, described);
    return false;
}

bool LuaScriptHost::ReadParameter(lua_State* state, int index, LuaData& value)
{
    const int top = lua_gettop(state);
    if (index == 0)
    {
        index = top;
    }
    if (top == 0 || index < 1 || index > top)
    {
        return false;
    }
    return LuaData::Read(state, index, value.GetType(), value);
}

int LuaScriptHost::ReportInvalidParameters(lua_State* state, LuaNativeFunction function, int givenCount,
                                           const LuaData* expected, int expectedCount)
{
    const char* name = m_registry.FindName(function);
    // The given arguments are described by kind only: their values may be passwords.
    std::string text = "Invalid Parameters to:  ";
    text += name != nullptr ? name : "(unregistered function)";
    text += "(";
    for (int i = 0; i < expectedCount; ++i)
    {
        text += i > 0 ? ", " : "";
        text += LuaData::TypeName(expected[i].GetType());
    }
    text += ") given (";
    const int top = lua_gettop(state);
    const int given = givenCount < top ? givenCount : top;
    for (int i = 0; i < given; ++i)
    {
        text += i > 0 ? ", " : "";
        text += GivenKindName(state, top - given + 1 + i);
    }
    text += ")";
    luaL_where(state, 1);
    lua_pushlstring(state, text.data(), text.size());
    lua_concat(state, 2);
    return lua_error(state);
}

int LuaScriptHost::ReturnLuaObject(lua_State* state, const LuaObject& table)
{
    table.Push(state);
    return 1;
}

// Messages --------------------------------------------------------------------------------------

void LuaScriptHost::PostText(int kind, std::string_view text)
{
    if (m_messageSink)
    {
        m_messageSink(kind, text);
        return;
    }
    std::fprintf(stderr, "[Lua %d] %.*s\n", kind, static_cast<int>(text.size()), text.data());
}

void LuaScriptHost::VFormatPost(int kind, const char* format, va_list args)
{
    char buffer[kMaxMessageLength + 1];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
    {
        return;
    }
    PostOwnedText(OwnerOfPostedLine(), kind, std::string_view(buffer, std::strlen(buffer)));
}

void LuaScriptHost::PostMessage(int kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VFormatPost(kind, format, args);
    va_end(args);
}

void LuaScriptHost::RaiseError(const char* format, ...)
{
    char buffer[kMaxMessageLength + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
    {
        return;
    }
    if (m_raiseErrors && m_callDepth > 0 && m_callState != nullptr)
    {
        lua_State* state = m_callState;
        luaL_where(state, 1);
        lua_pushstring(state, buffer);
        lua_concat(state, 2);
        lua_error(state);
        return;
    }
    PostOwnedText(OwnerOfPostedLine(), kMessageError, buffer);
}
