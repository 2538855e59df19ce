// Wide strings for the scripts: interned UTF-16 userdata, their metamethods, the `wstring`
// library (positions counted in UTF-16 units, with its own pattern matcher over 16-bit units)
// and `towstring`.
#include "script/LuaWideString.h"

#include "script/LuaPatternMatcher.h"
#include "script/LuaScriptHost.h"
#include "script/LuaTextConvert.h"
#include "script/ScriptNumber.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace
{
const char kMetatableKey = 0;
const char kInternKey = 0;
constexpr size_t kHeaderSize = sizeof(uint64_t);

// Case mapping for the scripts' alphabets: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and
// the full-width Latin letters. Other units are caseless.
char16_t ToUpperUnit(char16_t c)
{
    if (c < 0x80)
    {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    }
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
    {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c == 0xFF)
    {
        return 0x178;
    }
    if (c >= 0x100 && c <= 0x17F)
    {
        if (c == 0x131)
        {
            return u'I';
        }
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F)
        {
            return c;
        }
        const bool oddIsLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddIsLower)
        {
            return (c & 1) == 0 ? static_cast<char16_t>(c - 1) : c;
        }
        return (c & 1) == 1 ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9)
    {
        return c == 0x3C2 ? static_cast<char16_t>(0x3A3) : static_cast<char16_t>(c - 0x20);
    }
    if (c >= 0x430 && c <= 0x44F)
    {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c >= 0x450 && c <= 0x45F)
    {
        return static_cast<char16_t>(c - 0x50);
    }
    if (c >= 0xFF41 && c <= 0xFF5A)
    {
        return static_cast<char16_t>(c - 0x20);
    }
    return c;
}

char16_t ToLowerUnit(char16_t c)
{
    if (c < 0x80)
    {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
    {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c == 0x178)
    {
        return 0xFF;
    }
    if (c >= 0x100 && c <= 0x17F)
    {
        if (c == 0x130)
        {
            return u'i';
        }
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
        {
            return c;
        }
        const bool oddIsLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddIsLower)
        {
            return (c & 1) == 1 ? static_cast<char16_t>(c + 1) : c;
        }
        return (c & 1) == 0 ? static_cast<char16_t>(c + 1) : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
    {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c >= 0x410 && c <= 0x42F)
    {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c >= 0x400 && c <= 0x40F)
    {
        return static_cast<char16_t>(c + 0x50);
    }
    if (c >= 0xFF21 && c <= 0xFF3A)
    {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

bool IsLowerUnit(char16_t c)
{
    return ToUpperUnit(c) != c;
}

bool IsUpperUnit(char16_t c)
{
    return ToLowerUnit(c) != c;
}

bool IsAlphaUnit(char16_t c)
{
    return IsLowerUnit(c) || IsUpperUnit(c);
}

bool IsDigitUnit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsSpaceUnit(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x3000;
}

bool IsPunctUnit(char16_t c)
{
    return c < 0x80 && c > 0x20 && c != 0x7F && !IsDigitUnit(c) && !IsAlphaUnit(c);
}

bool IsControlUnit(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

bool IsHexUnit(char16_t c)
{
    return IsDigitUnit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Userdata and interning -------------------------------------------------------------------------

void PushRegistryEntry(lua_State* state, const char* key)
{
    lua_pushlightuserdata(state, const_cast<char*>(key));
    lua_rawget(state, LUA_REGISTRYINDEX);
}

std::u16string_view ViewOf(void* block)
{
    uint64_t length = 0;
    std::memcpy(&length, block, sizeof(length));
    return {reinterpret_cast<const char16_t*>(static_cast<char*>(block) + kHeaderSize),
            static_cast<size_t>(length)};
}

// The wide text of an argument: a wide string, a narrow string (UTF-8) or a number.
std::u16string CheckWide(lua_State* state, int arg)
{
    std::u16string text;
    if (!LuaWideString::Coerce(state, arg, &text))
    {
        luaL_typerror(state, arg, "wstring");
    }
    return text;
}

// Lua's position rules: negative counts from the end, then clamped by the caller.
ptrdiff_t RelativePosition(lua_Integer position, size_t length)
{
    if (position < 0)
    {
        position += static_cast<lua_Integer>(length) + 1;
    }
    return position >= 0 ? static_cast<ptrdiff_t>(position) : 0;
}

// Metamethods -----------------------------------------------------------------------------------

int WideConcat(lua_State* state)
{
    std::u16string left;
    std::u16string right;
    if (!LuaWideString::Coerce(state, 1, &left) || !LuaWideString::Coerce(state, 2, &right))
    {
        const int bad = LuaWideString::Coerce(state, 1, &left) ? 2 : 1;
        return luaL_error(state, "attempt to concatenate a %s value", luaL_typename(state, bad));
    }
    left += right;
    LuaWideString::Push(state, left);
    return 1;
}

int WideCompare(lua_State* state, int* order)
{
    std::u16string_view left;
    std::u16string_view right;
    if (!LuaWideString::Get(state, 1, &left) || !LuaWideString::Get(state, 2, &right))
    {
        return luaL_error(state, "attempt to compare %s with %s", luaL_typename(state, 1),
                          luaL_typename(state, 2));
    }
    *order = left.compare(right);
    return 0;
}

int WideEqual(lua_State* state)
{
    std::u16string_view left;
    std::u16string_view right;
    lua_pushboolean(state, LuaWideString::Get(state, 1, &left) && LuaWideString::Get(state, 2, &right) &&
                               left == right);
    return 1;
}

int WideLess(lua_State* state)
{
    int order = 0;
    WideCompare(state, &order);
    lua_pushboolean(state, order < 0);
    return 1;
}

int WideLessEqual(lua_State* state)
{
    int order = 0;
    WideCompare(state, &order);
    lua_pushboolean(state, order <= 0);
    return 1;
}

int WideLength(lua_State* state)
{
    std::u16string_view text;
    LuaWideString::Get(state, 1, &text);
    lua_pushinteger(state, static_cast<lua_Integer>(text.size()));
    return 1;
}

int WideToString(lua_State* state)
{
    std::u16string_view text;
    LuaWideString::Get(state, 1, &text);
    const std::string narrow = LuaWideToUtf8(text);
    lua_pushlstring(state, narrow.data(), narrow.size());
    return 1;
}

// Library: simple functions ---------------------------------------------------------------------

int WLen(lua_State* state)
{
    lua_pushinteger(state, static_cast<lua_Integer>(CheckWide(state, 1).size()));
    return 1;
}

int WSub(lua_State* state)
{
    const std::u16string text = CheckWide(state, 1);
    ptrdiff_t start = RelativePosition(ScriptIntegerArgument(state, 2), text.size());
    ptrdiff_t end = RelativePosition(ScriptIntegerArgument(state, 3, -1), text.size());
    start = std::max<ptrdiff_t>(start, 1);
    end = std::min<ptrdiff_t>(end, static_cast<ptrdiff_t>(text.size()));
    if (start <= end)
    {
        LuaWideString::Push(state, std::u16string_view(text).substr(static_cast<size_t>(start - 1),
                                                                    static_cast<size_t>(end - start + 1)));
    }
    else
    {
        LuaWideString::Push(state, u"");
    }
    return 1;
}

int WUpper(lua_State* state)
{
    std::u16string text = CheckWide(state, 1);
    std::transform(text.begin(), text.end(), text.begin(), ToUpperUnit);
    LuaWideString::Push(state, text);
    return 1;
}

int WLower(lua_State* state)
{
    std::u16string text = CheckWide(state, 1);
    std::transform(text.begin(), text.end(), text.begin(), ToLowerUnit);
    LuaWideString::Push(state, text);
    return 1;
}

int WRep(lua_State* state)
{
    const std::u16string text = CheckWide(state, 1);
    const lua_Integer count = ScriptIntegerArgument(state, 2);
    std::u16string result;
    if (count > 0 && !text.empty())
    {
        // The result is made outside Lua's allocator: it may not pass the scripts' memory limit.
        const LuaScriptHost* host = LuaScriptHost::FromState(state);
        const size_t limitUnits =
            (host != nullptr ? host->GetMemoryLimit() : LuaScriptHost::kDefaultMemoryLimit) /
            sizeof(char16_t);
        if (static_cast<uint64_t>(count) > limitUnits / text.size())
        {
            return luaL_error(state, "resulting wstring too large");
        }
        result.reserve(text.size() * static_cast<size_t>(count));
        for (lua_Integer i = 0; i < count; ++i)
        {
            result += text;
        }
    }
    LuaWideString::Push(state, result);
    return 1;
}

int WReverse(lua_State* state)
{
    std::u16string text = CheckWide(state, 1);
    std::reverse(text.begin(), text.end());
    // Surrogate pairs were reversed too: put each pair back in order.
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i + 1] >= 0xD800 && text[i + 1] <= 0xDBFF)
        {
            std::swap(text[i], text[i + 1]);
            ++i;
        }
    }
    LuaWideString::Push(state, text);
    return 1;
}

int WByte(lua_State* state)
{
    const std::u16string text = CheckWide(state, 1);
    ptrdiff_t start = RelativePosition(ScriptIntegerArgument(state, 2, 1), text.size());
    ptrdiff_t end = RelativePosition(ScriptIntegerArgument(state, 3, start), text.size());
    start = std::max<ptrdiff_t>(start, 1);
    end = std::min<ptrdiff_t>(end, static_cast<ptrdiff_t>(text.size()));
    if (start > end)
    {
        return 0;
    }
    const int count = static_cast<int>(end - start + 1);
    luaL_checkstack(state, count, "wstring slice too long");
    for (int i = 0; i < count; ++i)
    {
        lua_pushinteger(state, text[static_cast<size_t>(start - 1 + i)]);
    }
    return count;
}

int WChar(lua_State* state)
{
    const int count = lua_gettop(state);
    std::u16string text;
    text.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i)
    {
        const lua_Integer unit = ScriptIntegerArgument(state, i);
        luaL_argcheck(state, unit >= 0 && unit <= 0xFFFF, i, "invalid value");
        text.push_back(static_cast<char16_t>(unit));
    }
    LuaWideString::Push(state, text);
    return 1;
}

// Formats through string.format with every wide argument as UTF-8, then widens the result.
int WFormat(lua_State* state)
{
    const int count = lua_gettop(state);
    const std::string format = LuaWideToUtf8(CheckWide(state, 1));
    lua_getglobal(state, "string");
    lua_getfield(state, -1, "format");
    lua_remove(state, -2);
    if (!lua_isfunction(state, -1))
    {
        return luaL_error(state, "string.format is not available");
    }
    lua_pushlstring(state, format.data(), format.size());
    for (int i = 2; i <= count; ++i)
    {
        std::u16string_view wide;
        if (LuaWideString::Get(state, i, &wide))
        {
            const std::string narrow = LuaWideToUtf8(wide);
            lua_pushlstring(state, narrow.data(), narrow.size());
        }
        else
        {
            lua_pushvalue(state, i);
        }
    }
    lua_call(state, count, 1);
    size_t length = 0;
    const char* result = lua_tolstring(state, -1, &length);
    LuaWideString::Push(state, LuaUtf8ToWide({result != nullptr ? result : "", length}));
    return 1;
}

// Pattern matching over UTF-16 units --------------------------------------------------------------

struct WideUnits
{
    using Unit = char16_t;
    static unsigned Code(char16_t unit) { return unit; }
    static bool IsDigit(unsigned c) { return IsDigitUnit(static_cast<char16_t>(c)); }
    static bool MatchClass(unsigned code, unsigned classCode)
    {
        const auto c = static_cast<char16_t>(code);
        const auto classLetter = static_cast<char16_t>(classCode);
        bool result = false;
        switch (ToLowerUnit(classLetter))
        {
        case u'a':
            result = IsAlphaUnit(c);
            break;
        case u'c':
            result = IsControlUnit(c);
            break;
        case u'd':
            result = IsDigitUnit(c);
            break;
        case u'l':
            result = IsLowerUnit(c);
            break;
        case u'p':
            result = IsPunctUnit(c);
            break;
        case u's':
            result = IsSpaceUnit(c);
            break;
        case u'u':
            result = IsUpperUnit(c);
            break;
        case u'w':
            result = IsAlphaUnit(c) || IsDigitUnit(c);
            break;
        case u'x':
            result = IsHexUnit(c);
            break;
        case u'z':
            result = c == 0;
            break;
        default:
            return classLetter == c;
        }
        return IsUpperUnit(classLetter) ? !result : result;
    }
    static void Push(lua_State* state, const char16_t* units, size_t count)
    {
        LuaWideString::Push(state, std::u16string_view(units, count));
    }
};

using WideMatcher = LuaPattern::Matcher<WideUnits>;

bool HasSpecials(std::u16string_view pattern)
{
    return pattern.find_first_of(u"^$*+?.([%-") != std::u16string_view::npos;
}

int FindOrMatch(lua_State* state, bool find)
{
    const std::u16string source = CheckWide(state, 1);
    const std::u16string pattern = CheckWide(state, 2);
    ptrdiff_t init = RelativePosition(ScriptIntegerArgument(state, 3, 1), source.size()) - 1;
    init = std::max<ptrdiff_t>(init, 0);
    if (init > static_cast<ptrdiff_t>(source.size()))
    {
        lua_pushnil(state);
        return 1;
    }
    if (find && (lua_toboolean(state, 4) != 0 || !HasSpecials(pattern)))
    {
        // Linear in the texts' lengths whatever they hold.
        const auto begin = source.begin() + init;
        const auto found =
            std::search(begin, source.end(), std::boyer_moore_searcher(pattern.begin(), pattern.end()));
        if (found == source.end() && !pattern.empty())
        {
            lua_pushnil(state);
            return 1;
        }
        const auto at = static_cast<lua_Integer>(found - source.begin());
        lua_pushinteger(state, at + 1);
        lua_pushinteger(state, at + static_cast<lua_Integer>(pattern.size()));
        return 2;
    }
    WideMatcher matcher(state, source.data(), source.size(), pattern.data(), pattern.size());
    const char16_t* p = pattern.data();
    const bool anchored = !pattern.empty() && *p == u'^';
    if (anchored)
    {
        ++p;
    }
    const char16_t* s = source.data() + init;
    do
    {
        if (const char16_t* e = matcher.MatchAt(s, p))
        {
            if (find)
            {
                lua_pushinteger(state, s - matcher.SourceBegin() + 1);
                lua_pushinteger(state, e - matcher.SourceBegin());
                return matcher.PushCaptures(nullptr, nullptr) + 2;
            }
            return matcher.PushCaptures(s, e);
        }
    } while (s++ < matcher.SourceEnd() && !anchored);
    lua_pushnil(state);
    return 1;
}

int WFind(lua_State* state)
{
    return FindOrMatch(state, true);
}

int WMatch(lua_State* state)
{
    return FindOrMatch(state, false);
}

// Upvalues: the source (wide), the pattern (wide), the next start position.
int WGmatchStep(lua_State* state)
{
    std::u16string_view sourceView;
    std::u16string_view patternView;
    LuaWideString::Get(state, lua_upvalueindex(1), &sourceView);
    LuaWideString::Get(state, lua_upvalueindex(2), &patternView);
    const std::u16string source(sourceView);
    const std::u16string pattern(patternView);
    WideMatcher matcher(state, source.data(), source.size(), pattern.data(), pattern.size());
    for (ptrdiff_t start = static_cast<ptrdiff_t>(lua_tointeger(state, lua_upvalueindex(3)));
         start <= static_cast<ptrdiff_t>(source.size()); ++start)
    {
        const char16_t* s = source.data() + start;
        if (const char16_t* e = matcher.MatchAt(s, pattern.data()))
        {
            ptrdiff_t next = e - source.data();
            if (e == s)
            {
                ++next; // an empty match moves on by one unit
            }
            lua_pushinteger(state, static_cast<lua_Integer>(next));
            lua_replace(state, lua_upvalueindex(3));
            return matcher.PushCaptures(s, e);
        }
    }
    return 0;
}

int WGmatch(lua_State* state)
{
    const std::u16string source = CheckWide(state, 1);
    const std::u16string pattern = CheckWide(state, 2);
    lua_settop(state, 0);
    LuaWideString::Push(state, source);
    LuaWideString::Push(state, pattern);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, WGmatchStep, 3);
    return 1;
}

// The replacement's units count as matching steps: the result grows only as far as they reach.
void AddReplacement(WideMatcher& matcher, std::u16string& out, const char16_t* s, const char16_t* e)
{
    lua_State* state = matcher.State();
    const size_t before = out.size();
    const int kind = lua_type(state, 3);
    std::u16string_view replacementView;
    if (kind == LUA_TSTRING || kind == LUA_TNUMBER || LuaWideString::Get(state, 3, &replacementView))
    {
        std::u16string replacement;
        LuaWideString::Coerce(state, 3, &replacement);
        for (size_t i = 0; i < replacement.size(); ++i)
        {
            if (replacement[i] != u'%' || i + 1 >= replacement.size())
            {
                out.push_back(replacement[i]);
                continue;
            }
            const char16_t next = replacement[++i];
            if (!IsDigitUnit(next))
            {
                out.push_back(next);
                continue;
            }
            if (next == u'0')
            {
                out.append(s, e);
                continue;
            }
            matcher.PushCapture(next - u'1', s, e);
            std::u16string captured;
            LuaWideString::Coerce(state, -1, &captured);
            lua_pop(state, 1);
            out += captured;
        }
        matcher.AddSteps(out.size() - before);
        return;
    }
    if (kind == LUA_TFUNCTION)
    {
        lua_pushvalue(state, 3);
        const int count = matcher.PushCaptures(s, e);
        lua_call(state, count, 1);
    }
    else
    {
        matcher.PushCapture(0, s, e);
        std::u16string_view key;
        const bool wideKey = LuaWideString::Get(state, -1, &key);
        const std::string narrowKey = wideKey ? LuaWideToUtf8(key) : std::string();
        lua_gettable(state, 3);
        if (wideKey && lua_isnil(state, -1))
        {
            // Tables written in scripts are keyed by narrow strings: look the text up as one too.
            lua_pop(state, 1);
            lua_pushlstring(state, narrowKey.data(), narrowKey.size());
            lua_gettable(state, 3);
        }
    }
    std::u16string value;
    if (lua_isnil(state, -1) || (lua_isboolean(state, -1) && lua_toboolean(state, -1) == 0))
    {
        out.append(s, e);
    }
    else if (LuaWideString::Coerce(state, -1, &value))
    {
        out += value;
    }
    else
    {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    lua_pop(state, 1);
    matcher.AddSteps(out.size() - before);
}

int WGsub(lua_State* state)
{
    const std::u16string source = CheckWide(state, 1);
    const std::u16string pattern = CheckWide(state, 2);
    const int replacementKind = lua_type(state, 3);
    std::u16string_view ignored;
    luaL_argcheck(state,
                  replacementKind == LUA_TNUMBER || replacementKind == LUA_TSTRING ||
                      replacementKind == LUA_TTABLE || replacementKind == LUA_TFUNCTION ||
                      LuaWideString::Get(state, 3, &ignored),
                  3, "string/function/table expected");
    const lua_Integer maxReplacements =
        ScriptIntegerArgument(state, 4, static_cast<lua_Integer>(source.size()) + 1);
    const char16_t* p = pattern.data();
    WideMatcher matcher(state, source.data(), source.size(), pattern.data(), pattern.size());
    const bool anchored = !pattern.empty() && *p == u'^';
    if (anchored)
    {
        ++p;
    }
    std::u16string out;
    const char16_t* s = source.data();
    lua_Integer replaced = 0;
    while (replaced < maxReplacements)
    {
        const char16_t* e = matcher.MatchAt(s, p);
        if (e != nullptr)
        {
            ++replaced;
            AddReplacement(matcher, out, s, e);
        }
        if (e != nullptr && e > s)
        {
            s = e;
        }
        else if (s < matcher.SourceEnd())
        {
            out.push_back(*s++);
        }
        else
        {
            break;
        }
        if (anchored)
        {
            break;
        }
    }
    out.append(s, matcher.SourceEnd());
    LuaWideString::Push(state, out);
    lua_pushinteger(state, replaced);
    return 2;
}

int ToWString(lua_State* state)
{
    std::u16string text;
    if (!LuaWideString::Coerce(state, 1, &text))
    {
        return luaL_argerror(state, 1, "string, number or wstring expected");
    }
    if (lua_isuserdata(state, 1))
    {
        lua_settop(state, 1);
        return 1;
    }
    LuaWideString::Push(state, text);
    return 1;
}

const luaL_Reg kLibrary[] = {
    {"len", WLen},         {"sub", WSub},       {"upper", WUpper}, {"lower", WLower},   {"rep", WRep},
    {"reverse", WReverse}, {"byte", WByte},     {"char", WChar},   {"format", WFormat}, {"find", WFind},
    {"match", WMatch},     {"gmatch", WGmatch}, {"gsub", WGsub},   {nullptr, nullptr},
};

const luaL_Reg kMetamethods[] = {
    {"__concat", WideConcat}, {"__eq", WideEqual},          {"__lt", WideLess}, {"__le", WideLessEqual},
    {"__len", WideLength},    {"__tostring", WideToString}, {nullptr, nullptr},
};
} // namespace

void LuaWideString::Open(lua_State* state)
{
    luaL_register(state, "wstring", kLibrary);
    lua_pushlightuserdata(state, const_cast<char*>(&kMetatableKey));
    lua_createtable(state, 0, 8);
    for (const luaL_Reg* entry = kMetamethods; entry->name != nullptr; ++entry)
    {
        lua_pushcfunction(state, entry->func);
        lua_setfield(state, -2, entry->name);
    }
    lua_pushvalue(state, -3);
    lua_setfield(state, -2, "__index");
    lua_pushliteral(state, "wstring");
    lua_setfield(state, -2, "__metatable");
    lua_rawset(state, LUA_REGISTRYINDEX);
    lua_pop(state, 1);

    lua_pushlightuserdata(state, const_cast<char*>(&kInternKey));
    lua_newtable(state);
    lua_createtable(state, 0, 1);
    lua_pushliteral(state, "v");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);

    lua_register(state, "towstring", ToWString);
}

void LuaWideString::Push(lua_State* state, std::u16string_view text)
{
    PushRegistryEntry(state, &kInternKey);
    lua_pushlstring(state, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    lua_pushvalue(state, -1);
    lua_rawget(state, -3);
    if (!lua_isnil(state, -1))
    {
        lua_replace(state, -3);
        lua_pop(state, 1);
        return;
    }
    lua_pop(state, 1);
    void* block = lua_newuserdata(state, kHeaderSize + text.size() * sizeof(char16_t));
    const uint64_t length = text.size();
    std::memcpy(block, &length, sizeof(length));
    if (!text.empty())
    {
        std::memcpy(static_cast<char*>(block) + kHeaderSize, text.data(), text.size() * sizeof(char16_t));
    }
    PushRegistryEntry(state, &kMetatableKey);
    lua_setmetatable(state, -2);
    // [intern, key, userdata] -> [userdata] with intern[key] = userdata
    lua_pushvalue(state, -1);
    lua_insert(state, -4);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

bool LuaWideString::Get(lua_State* state, int index, std::u16string_view* text)
{
    void* block = lua_touserdata(state, index);
    if (block == nullptr || lua_islightuserdata(state, index) || !lua_getmetatable(state, index))
    {
        return false;
    }
    PushRegistryEntry(state, &kMetatableKey);
    const bool isWide = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    if (isWide && text != nullptr)
    {
        *text = ViewOf(block);
    }
    return isWide;
}

bool LuaWideString::Coerce(lua_State* state, int index, std::u16string* text)
{
    std::u16string_view wide;
    if (Get(state, index, &wide))
    {
        text->assign(wide);
        return true;
    }
    const int kind = lua_type(state, index);
    if (kind == LUA_TSTRING || kind == LUA_TNUMBER)
    {
        // lua_tolstring would turn a number slot into a string: convert a copy.
        lua_pushvalue(state, index);
        size_t length = 0;
        const char* narrow = lua_tolstring(state, -1, &length);
        *text = LuaUtf8ToWide({narrow, length});
        lua_pop(state, 1);
        return true;
    }
    return false;
}
