// The interface's string pattern functions: the same answers as the Lua library's own for
// ordinary patterns, and a Lua error instead of a hang or a crash for patterns that would take too
// long or recurse too deep (narrow and wide strings alike).
#include "LuaHostFixture.h"

#include <lualib.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Every result of the chunk's return values as text, or "error: <message without position>".
std::string Results(lua_State* state, const std::string& chunk)
{
    const int base = lua_gettop(state);
    if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0)
    {
        std::string message = lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "?";
        lua_settop(state, base);
        const size_t cut = message.find(": ");
        return "error: " + (cut == std::string::npos ? message : message.substr(cut + 2));
    }
    std::string text;
    for (int i = base + 1; i <= lua_gettop(state); ++i)
    {
        lua_getglobal(state, "tostring");
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        text += std::string(lua_tostring(state, -1)) + "|";
        lua_pop(state, 1);
    }
    lua_settop(state, base);
    return text;
}

// Collects gmatch's captures into one text, each step's captures joined by ','.
const char* const kCollect = "local out = {} for a, b in string.gmatch(%s) do out[#out + 1] = tostring(a) .. "
                             "',' .. tostring(b) end return table.concat(out, ';')";

std::string Gmatch(const std::string& arguments)
{
    char chunk[512];
    std::snprintf(chunk, sizeof(chunk), kCollect, arguments.c_str());
    return chunk;
}

class LuaStringPatternsTest : public LuaHostFixture
{
protected:
    void SetUp() override
    {
        LuaHostFixture::SetUp();
        // The library's own functions, untouched, in a state of their own.
        reference = luaL_newstate();
        luaL_openlibs(reference);
    }
    void TearDown() override { lua_close(reference); }

    lua_State* reference = nullptr;
};

TEST_F(LuaStringPatternsTest, OrdinaryPatternsAnswerAsTheLuaLibraryDoes)
{
    const std::vector<std::string> chunks = {
        "return string.find('hello world', 'o w')",
        "return string.find('hello world', 'l+')",
        "return string.find('hello world', 'o', 6)",
        "return string.find('hello world', 'o', -3)",
        "return string.find('hello', 'l', 10)",
        "return string.find('hello', '', 10)",
        "return string.find('hello', '', 3)",
        "return string.find('a.b.c', '.', 1, true)",
        "return string.find('a+b', '+', 1, true)",
        "return string.find('abc', 'b', -100)",
        "return string.find('key = value', '(%w+)%s*=%s*(%w+)')",
        "return string.find('  trim  ', '^%s*(.-)%s*$')",
        "return string.find('THE (quick) fox', '%((%a+)%)')",
        "return string.find('abc', '()b()')",
        "return string.match('2026-12-17', '(%d+)-(%d+)-(%d+)')",
        "return string.match('hello', '^(h)(e)')",
        "return string.match('hello', 'x')",
        "return string.match('f(a(b)c)d', '%b()')",
        "return string.match('THE (quick) fox', '%f[%a]%a+')",
        "return string.match('abcabc', '(abc)%1')",
        "return string.match('x = [[y]]', '%[(=*)%[(.-)%]%1%]')",
        "return string.match('aaa', 'a-b')",
        "return string.match('aaab', 'a-b')",
        "return string.match('[x]', '[%[]')",
        "return string.match('a]b', '[]]')",
        "return string.match('a-b', '[a-]+')",
        "return string.match('x^y', '[%^x]+')",
        "return string.match('ABCdef', '[^%l]+')",
        "return string.match('tab\\there', '%c')",
        "return string.match('a1 b2', '%w%d%s%a%d')",
        "return string.match('0x1F', '%x+', 3)",
        "return string.match('end$', 'd%$')",
        "return string.match('a$b', 'a$b')",
        "return string.match('hello', '.-$')",
        "return string.match('hello', '^')",
        "return string.match('\\0ab', '%z(.)')",
        "return string.match('ab', 'a?b?c?')",
        "return string.match(12345, 3)",
        "return ('word'):match('w(.)r')",
        "return string.gsub('hello world', 'o', '0')",
        "return string.gsub('hello world', '(%w+)', '<%1>')",
        "return string.gsub('hello world', '%w+', '%0 %0', 1)",
        "return string.gsub('abc', '', '-')",
        "return string.gsub('abc', '^', '>')",
        "return string.gsub('hello', 'l', {l = 'L'})",
        "return string.gsub('hello', '(l)', {})",
        "return string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 3})",
        "return string.gsub('abc', '%w', function(c) return c:upper() .. '.' end)",
        "return string.gsub('abc', '%w', function(c) if c == 'b' then return false end return 'x' end)",
        "return string.gsub('100%', '%%', ' percent')",
        "return string.gsub('a', 'a', '%')",
        "return string.gsub('abc', 'b', '%%')",
        "return string.gsub('abc', '.', {a = 1, b = true})",
        "return string.gsub('x', 'x', 5)",
        "return string.rep('ab', 3)",
        "return string.rep('ab', 0)",
        "return string.rep('', 5)",
        "return #string.rep('xyz', 5000)",
        "return string.rep('abc', 3000) == string.rep('abc', 1500) .. string.rep('abc', 1500)",
        "return string.find('a\\0b', '\\0', 1, true)",
        "return string.find('ab', 'a\\0z')",
        "return string.match('abc', '(')",
        "return string.match('abc', '%')",
        "return string.match('abc', '[a')",
        "return string.match('abc', '(()')",
        "return string.match('abc', '%1')",
        "return string.match('abc', 'a)')",
        "return string.match('abc', '%f')",
        "return string.match('abc', '%b')",
        "return string.gsub('abc', '(a)', '%2')",
        "return string.gsub('abc', 'a', true)",
        "return string.gsub('abc', '%w', function() return {} end)",
        "return string.find(nil, 'a')",
        "return string.rep('x', 'many')",
        Gmatch("'one two  three', '%a+'"),
        Gmatch("'k1=v1, k2=v2', '(%w+)=(%w+)'"),
        Gmatch("'abc', ''"),
        Gmatch("'^a^a', '^a'"),
        Gmatch("'a1b22c333', '%d+'"),
        Gmatch("'xyz', '()'"),
    };
    for (const std::string& chunk : chunks)
        EXPECT_EQ(Results(host.GetState(), chunk), Results(reference, chunk)) << chunk;
}

TEST_F(LuaStringPatternsTest, RecursionBeyondTheDepthBoundIsALuaErrorEvenInsidePcall)
{
    // Each optional item holds one level of the matcher's recursion.
    const std::string chunk =
        "local ok, message = pcall(string.find, ('a'):rep(200000), ('a?'):rep(200000) .. "
        "('a'):rep(200000)) return ok, message";
    EXPECT_EQ(Results(host.GetState(), chunk), "false|pattern too complex|");
    // A pattern within the bound still matches, and the host goes on.
    EXPECT_EQ(Results(host.GetState(), "return string.find(('a'):rep(150), ('a?'):rep(150) .. '$')"),
              "1|150|");
}

TEST_F(LuaStringPatternsTest, APatternThatWouldBacktrackForeverStopsAtTheStepLimit)
{
    host.SetInstructionBudget(int64_t{1} << 40); // the pattern's own limit ends it, not the budget
    const std::string chunk = "return pcall(string.match, ('x'):rep(60), ('.-'):rep(40) .. 'y')";
    const std::string result = Results(host.GetState(), chunk);
    EXPECT_EQ(result.rfind("false|", 0), 0u) << result;
    EXPECT_NE(result.find("pattern too complex (more than 20000000 matching steps)"), std::string::npos)
        << result;
    EXPECT_EQ(Results(host.GetState(), "return string.match('xxy', ('.-'):rep(2) .. 'y')"), "xxy|");
}

TEST_F(LuaStringPatternsTest, WideStringPatternsHaveTheSameBounds)
{
    host.SetInstructionBudget(int64_t{1} << 40);
    EXPECT_EQ(Results(host.GetState(), "return pcall(wstring.find, towstring(('a'):rep(5000)), "
                                       "towstring(('a?'):rep(5000) .. ('a'):rep(5000)))"),
              "false|pattern too complex|");
    const std::string steps =
        Results(host.GetState(),
                "return pcall(wstring.match, towstring(('x'):rep(60)), towstring(('.-'):rep(40) .. 'y'))");
    EXPECT_NE(steps.find("pattern too complex (more than"), std::string::npos) << steps;
    // A replacement that would grow the result without end counts as matching steps.
    const std::string grown = Results(
        host.GetState(), "return pcall(wstring.gsub, towstring(('x'):rep(100)), '.', ('y'):rep(1000000))");
    EXPECT_NE(grown.find("pattern too complex"), std::string::npos) << grown;
    EXPECT_EQ(Results(host.GetState(), "return tostring(wstring.gsub(towstring('a-b'), '%-', '+'))"), "a+b|");
}

TEST_F(LuaStringPatternsTest, MatchingStepsCountAgainstTheCallsBudget)
{
    host.SetInstructionBudget(5'000'000);
    // Each call is within its own step limit; together they pass the call's budget.
    const bool ran = Run("for i = 1, 1000 do string.find(('a'):rep(3000), '.-b') end");
    EXPECT_FALSE(ran);
    EXPECT_TRUE(HasMessageContaining("ran past its budget of 5000000 instructions"));
    EXPECT_TRUE(Run("Done = true"));
}
} // namespace
