// The `string` library's pattern functions and `rep` for the interface's state: Lua 5.1's
// behaviour, with the matcher bounded in steps and depth and its steps charged to the call.
#include "script/LuaStringPatterns.h"

#include "script/LuaPatternMatcher.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"

#include <lauxlib.h>
#include <lua.h>

#include <cctype>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kSpecials = "^$*+?.([%-";

struct ByteUnits
{
    using Unit = char;
    static unsigned Code(char unit) { return static_cast<unsigned char>(unit); }
    static bool IsDigit(unsigned c) { return std::isdigit(static_cast<int>(c)) != 0; }
    static bool MatchClass(unsigned c, unsigned classLetter)
    {
        const int value = static_cast<int>(c);
        bool result = false;
        switch (std::tolower(static_cast<int>(classLetter)))
        {
        case 'a':
            result = std::isalpha(value) != 0;
            break;
        case 'c':
            result = std::iscntrl(value) != 0;
            break;
        case 'd':
            result = std::isdigit(value) != 0;
            break;
        case 'l':
            result = std::islower(value) != 0;
            break;
        case 'p':
            result = std::ispunct(value) != 0;
            break;
        case 's':
            result = std::isspace(value) != 0;
            break;
        case 'u':
            result = std::isupper(value) != 0;
            break;
        case 'w':
            result = std::isalnum(value) != 0;
            break;
        case 'x':
            result = std::isxdigit(value) != 0;
            break;
        case 'z':
            result = c == 0;
            break;
        default:
            return classLetter == c;
        }
        return std::islower(static_cast<int>(classLetter)) != 0 ? result : !result;
    }
    static void Push(lua_State* state, const char* units, size_t count)
    {
        lua_pushlstring(state, units, count);
    }
};

using ByteMatcher = LuaPattern::Matcher<ByteUnits>;

ptrdiff_t BytePosition(ptrdiff_t position, size_t length)
{
    if (position < 0)
        position += static_cast<ptrdiff_t>(length) + 1;
    return position >= 0 ? position : 0;
}

// Patterns end at their first zero byte, as in Lua 5.1.
size_t BytePatternLength(const char* pattern)
{
    return std::strlen(pattern);
}

int ByteFindOrMatch(lua_State* state, bool find)
{
    size_t sourceLength = 0;
    size_t patternBytes = 0;
    const char* source = luaL_checklstring(state, 1, &sourceLength);
    const char* pattern = luaL_checklstring(state, 2, &patternBytes);
    ptrdiff_t init = BytePosition(ScriptIntegerArgument(state, 3, 1), sourceLength) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > sourceLength)
        init = static_cast<ptrdiff_t>(sourceLength);
    if (find && (lua_toboolean(state, 4) != 0 || std::strpbrk(pattern, kSpecials) == nullptr))
    {
        // A plain search in linear time, whatever the texts.
        const void* found =
            memmem(source + init, sourceLength - static_cast<size_t>(init), pattern, patternBytes);
        if (found != nullptr)
        {
            const ptrdiff_t at = static_cast<const char*>(found) - source;
            lua_pushinteger(state, at + 1);
            lua_pushinteger(state, at + static_cast<ptrdiff_t>(patternBytes));
            return 2;
        }
        lua_pushnil(state);
        return 1;
    }
    const size_t patternLength = BytePatternLength(pattern);
    ByteMatcher matcher(state, source, sourceLength, pattern, patternLength);
    const char* p = pattern;
    const bool anchored = *p == '^';
    if (anchored)
        ++p;
    const char* s = source + init;
    do
    {
        if (const char* e = matcher.MatchAt(s, p))
        {
            if (find)
            {
                lua_pushinteger(state, s - source + 1);
                lua_pushinteger(state, e - source);
                return matcher.PushCaptures(nullptr, nullptr) + 2;
            }
            return matcher.PushCaptures(s, e);
        }
    } while (s++ < matcher.SourceEnd() && !anchored);
    lua_pushnil(state);
    return 1;
}

int StringFind(lua_State* state)
{
    return ByteFindOrMatch(state, true);
}

int StringMatch(lua_State* state)
{
    return ByteFindOrMatch(state, false);
}

// Upvalues: the source, the pattern and the position the next step starts from.
int ByteGmatchStep(lua_State* state)
{
    size_t sourceLength = 0;
    const char* source = lua_tolstring(state, lua_upvalueindex(1), &sourceLength);
    const char* pattern = lua_tostring(state, lua_upvalueindex(2));
    ByteMatcher matcher(state, source, sourceLength, pattern, BytePatternLength(pattern));
    for (const char* s = source + static_cast<size_t>(lua_tointeger(state, lua_upvalueindex(3)));
         s <= matcher.SourceEnd(); ++s)
    {
        if (const char* e = matcher.MatchAt(s, pattern))
        {
            lua_Integer next = e - source;
            if (e == s)
                ++next; // an empty match moves on by one byte
            lua_pushinteger(state, next);
            lua_replace(state, lua_upvalueindex(3));
            return matcher.PushCaptures(s, e);
        }
    }
    return 0;
}

int StringGmatch(lua_State* state)
{
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, ByteGmatchStep, 3);
    return 1;
}

// The replacement text with its "%0"-"%9" references.
void AddByteReplacementText(ByteMatcher& matcher, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* state = matcher.State();
    size_t length = 0;
    const char* replacement = lua_tolstring(state, 3, &length);
    for (size_t i = 0; i < length; ++i)
    {
        if (replacement[i] != '%')
        {
            luaL_addchar(&buffer, replacement[i]);
            continue;
        }
        ++i; // the byte after '%' (the string's terminating zero after a final '%')
        const unsigned char next = static_cast<unsigned char>(replacement[i]);
        if (!std::isdigit(next))
        {
            luaL_addchar(&buffer, replacement[i]);
        }
        else if (next == '0')
        {
            luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
        }
        else
        {
            matcher.PushCapture(next - '1', s, e);
            luaL_addvalue(&buffer);
        }
    }
}

void AddByteReplacement(ByteMatcher& matcher, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* state = matcher.State();
    switch (lua_type(state, 3))
    {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddByteReplacementText(matcher, buffer, s, e);
        return;
    case LUA_TFUNCTION:
    {
        lua_pushvalue(state, 3);
        const int count = matcher.PushCaptures(s, e);
        lua_call(state, count, 1);
        break;
    }
    case LUA_TTABLE:
        matcher.PushCapture(0, s, e);
        lua_gettable(state, 3);
        break;
    default:
        break;
    }
    if (lua_toboolean(state, -1) == 0)
    {
        lua_pop(state, 1);
        lua_pushlstring(state, s, static_cast<size_t>(e - s)); // keeps the matched text
    }
    else if (lua_isstring(state, -1) == 0)
    {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    luaL_addvalue(&buffer);
}

int StringGsub(lua_State* state)
{
    size_t sourceLength = 0;
    const char* source = luaL_checklstring(state, 1, &sourceLength);
    const char* pattern = luaL_checkstring(state, 2);
    const int replacementKind = lua_type(state, 3);
    const int maxReplacements = luaL_optint(state, 4, static_cast<int>(sourceLength + 1));
    luaL_argcheck(state,
                  replacementKind == LUA_TNUMBER || replacementKind == LUA_TSTRING ||
                      replacementKind == LUA_TFUNCTION || replacementKind == LUA_TTABLE,
                  3, "string/function/table expected");
    const char* p = pattern;
    const bool anchored = *p == '^';
    if (anchored)
        ++p;
    ByteMatcher matcher(state, source, sourceLength, pattern, BytePatternLength(pattern));
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    const char* s = source;
    int replaced = 0;
    while (replaced < maxReplacements)
    {
        const char* e = matcher.MatchAt(s, p);
        if (e != nullptr)
        {
            ++replaced;
            AddByteReplacement(matcher, buffer, s, e);
        }
        if (e != nullptr && e > s)
            s = e;
        else if (s < matcher.SourceEnd())
            luaL_addchar(&buffer, *s++);
        else
            break;
        if (anchored)
            break;
    }
    luaL_addlstring(&buffer, s, static_cast<size_t>(matcher.SourceEnd() - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, replaced);
    return 2;
}

// As Lua 5.1's, but the copies go in blocks: a huge count of a short text costs no more loop
// turns than its length in blocks, and the memory limit ends a result that grows too large.
int StringRep(lua_State* state)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    int count = luaL_checkint(state, 2);
    if (length == 0 || count <= 0)
    {
        lua_pushliteral(state, "");
        return 1;
    }
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    const size_t perBlock = length >= LUAL_BUFFERSIZE ? 1 : LUAL_BUFFERSIZE / length;
    if (perBlock > 1 && static_cast<size_t>(count) > perBlock)
    {
        std::string block;
        block.reserve(perBlock * length);
        for (size_t i = 0; i < perBlock; ++i)
            block.append(text, length);
        for (; static_cast<size_t>(count) >= perBlock; count -= static_cast<int>(perBlock))
            luaL_addlstring(&buffer, block.data(), block.size());
    }
    for (; count > 0; --count)
        luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

const luaL_Reg kStringFunctions[] = {
    {"find", StringFind}, {"match", StringMatch}, {"gmatch", StringGmatch},
    {"gsub", StringGsub}, {"rep", StringRep},     {nullptr, nullptr},
};
} // namespace

namespace LuaPattern
{
void ChargeSteps(lua_State* state, uint32_t steps)
{
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        host->ChargeSteps(state, steps);
}
} // namespace LuaPattern

void LuaStringPatterns::Open(lua_State* state)
{
    lua_getglobal(state, LUA_STRLIBNAME);
    if (lua_istable(state, -1))
    {
        for (const luaL_Reg* entry = kStringFunctions; entry->name != nullptr; ++entry)
        {
            lua_pushcfunction(state, entry->func);
            lua_setfield(state, -2, entry->name);
        }
    }
    lua_pop(state, 1);
}
