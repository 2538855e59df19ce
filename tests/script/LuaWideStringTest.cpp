// Wide strings in scripts: interning, metamethods, the `wstring` library on non-ASCII text with
// positions in UTF-16 units, and `towstring`.
#include "LuaHostFixture.h"

namespace
{
class LuaWideStringTest : public LuaHostFixture
{
};

struct WideCase
{
    const char* expression;
    const char* expected;
};

class LuaWideStringCases : public LuaHostFixture, public ::testing::WithParamInterface<WideCase>
{
};

TEST_P(LuaWideStringCases, EvaluatesAsExpected)
{
    EXPECT_EQ(Eval(GetParam().expression), GetParam().expected) << GetParam().expression;
}

// W(x) is towstring(x); the clef U+1D11E is one surrogate pair (two units).
INSTANTIATE_TEST_SUITE_P(
    Semantics, LuaWideStringCases,
    ::testing::Values(
        // Interning: equal texts are one value, usable as table keys.
        WideCase{"rawequal(towstring('abc'), towstring('a') .. 'bc')", "true"},
        WideCase{"(function() local t = {[towstring('k')] = 1} return t[towstring('k')] end)()", "1"},
        WideCase{"towstring('a') == towstring('b')", "false"},
        WideCase{"towstring('abc') == 'abc'", "false"}, // different kinds never compare equal in Lua 5.1
        // Concatenation with numbers, narrow and wide strings gives wide strings.
        WideCase{"towstring('x') .. 5", "w\"x5\""}, WideCase{"'é' .. towstring('ß')", "w\"éß\""},
        WideCase{"1.5 .. towstring('')", "w\"1.5\""},
        WideCase{"select(2, pcall(function() return towstring('x') .. {} end)):match('concatenate a table')",
                 "concatenate a table"},
        // Comparison, length and tostring.
        WideCase{"towstring('abc') < towstring('abd')", "true"},
        WideCase{"towstring('b') <= towstring('a')", "false"},
        WideCase{"towstring('Z') < towstring('a')", "true"}, WideCase{"#towstring('héllo')", "5"},
        WideCase{"#towstring('\xF0\x9D\x84\x9E')", "2"}, WideCase{"tostring(towstring('日本語'))", "日本語"},
        WideCase{"towstring(towstring('x'))", "w\"x\""}, WideCase{"towstring(12)", "w\"12\""},
        WideCase{"pcall(towstring, {})", "false"},
        // Library functions count UTF-16 units.
        WideCase{"wstring.len(towstring('日本語'))", "3"}, WideCase{"towstring('日本語'):len()", "3"},
        WideCase{"wstring.sub(towstring('日本語テキスト'), 2, 3)", "w\"本語\""},
        WideCase{"wstring.sub(towstring('日本語'), -2)", "w\"本語\""},
        WideCase{"wstring.sub(towstring('abc'), 3, 2)", "w\"\""},
        WideCase{"#wstring.sub(towstring('a\xF0\x9D\x84\x9E' .. 'b'), 2, 3)", "2"},
        WideCase{"wstring.upper(towstring('grüße, привет, αβγ'))", "w\"GRÜßE, ПРИВЕТ, ΑΒΓ\""},
        WideCase{"wstring.lower(towstring('ÀÉÎ ŁÓDŹ ΣΩ'))", "w\"àéî łódź σω\""},
        WideCase{"wstring.rep(towstring('ab'), 3)", "w\"ababab\""},
        WideCase{"wstring.rep(towstring('ab'), 0)", "w\"\""},
        WideCase{"wstring.reverse(towstring('a\xF0\x9D\x84\x9E' .. 'é'))", "w\"é\xF0\x9D\x84\x9E"
                                                                           "a\""},
        WideCase{"wstring.byte(towstring('é日'), 1, 2)", "233"},
        WideCase{"select(2, wstring.byte(towstring('é日'), 1, 2))", "26085"},
        WideCase{"wstring.char(26085, 26412)", "w\"日本\""}, WideCase{"pcall(wstring.char, 70000)", "false"},
        WideCase{"wstring.format(towstring('%s has %d'), towstring('Ünï'), 3)", "w\"Ünï has 3\""},
        // Patterns: positions and captures in units.
        WideCase{"wstring.find(towstring('日本語テキスト'), towstring('テ'))", "4"},
        WideCase{"select(2, wstring.find(towstring('日本語テキスト'), towstring('テキ')))", "5"},
        WideCase{"wstring.find(towstring('a.b'), '.', 1, true)", "2"},
        WideCase{"wstring.find(towstring('abc'), 'x')", "nil"},
        WideCase{"select(3, wstring.find(towstring('key=42'), '(%a+)=(%d+)'))", "w\"key\""},
        WideCase{"select(2, wstring.match(towstring('ключ=42'), '(%a+)=(%d+)'))", "w\"42\""},
        WideCase{"wstring.match(towstring('ключ=42'), '%a+')", "w\"ключ\""},
        WideCase{"wstring.match(towstring('  trim  '), '^%s*(.-)%s*$')", "w\"trim\""},
        WideCase{"wstring.match(towstring('x(a(b)c)y'), '%b()')", "w\"(a(b)c)\""},
        WideCase{"wstring.match(towstring('THE (quick) fox'), '%f[%a]%a+', 5)", "w\"quick\""},
        WideCase{"wstring.match(towstring('日本'), '()本')", "2"},
        WideCase{"wstring.match(towstring('abab'), '(ab)%1')", "w\"ab\""},
        WideCase{"wstring.match(towstring('[x]'), '[%[%]]')", "w\"[\""},
        WideCase{"wstring.match(towstring('a-z'), '[^%a]')", "w\"-\""},
        WideCase{"(function() local t = {} for w in wstring.gmatch(towstring('один два три'), '%a+') do "
                 "t[#t + 1] = tostring(w) end return table.concat(t, '|') end)()",
                 "один|два|три"},
        WideCase{"(function() local n = 0 for _ in wstring.gmatch(towstring('abc'), '') do n = n + 1 end "
                 "return n end)()",
                 "4"},
        WideCase{"wstring.gsub(towstring('héllo wörld'), 'ö', 'o')", "w\"héllo world\""},
        WideCase{"select(2, wstring.gsub(towstring('a a a'), 'a', 'b', 2))", "2"},
        WideCase{"wstring.gsub(towstring('x=1, y=2'), '(%a)=(%d)', '%2=%1')", "w\"1=x, 2=y\""},
        WideCase{"wstring.gsub(towstring('$name'), '%$(%a+)', {name = 'Ünï'})", "w\"Ünï\""},
        WideCase{"wstring.gsub(towstring('ab'), '%a', function(c) return tostring(c) .. '.' end)",
                 "w\"a.b.\""},
        WideCase{"wstring.gsub(towstring('abc'), '^a', 'X')", "w\"Xbc\""},
        WideCase{"pcall(wstring.match, towstring('x'), '(')", "false"},
        WideCase{"pcall(wstring.match, towstring('x'), '[a')", "false"},
        WideCase{"pcall(wstring.find, towstring(string.rep('a', 300)), string.rep('a?', 300))", "false"}),
    [](const ::testing::TestParamInfo<WideCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(LuaWideStringTest, TheHostReadsAndPushesWideStringsAsOneInternedValue)
{
    lua_State* state = host.GetState();
    LuaWideString::Push(state, u"Grüße");
    LuaWideString::Push(state, u"Grüße");
    EXPECT_TRUE(lua_rawequal(state, -1, -2));
    std::u16string_view text;
    ASSERT_TRUE(LuaWideString::Get(state, -1, &text));
    EXPECT_EQ(text, u"Grüße");
    lua_pop(state, 2);
    lua_pushstring(state, "narrow");
    EXPECT_FALSE(LuaWideString::Get(state, -1, &text));
    lua_newuserdata(state, 16);
    EXPECT_FALSE(LuaWideString::Get(state, -1, &text)) << "other userdata are not wide strings";
    lua_pop(state, 2);
}

TEST_F(LuaWideStringTest, UnusedWideStringsAreCollected)
{
    ASSERT_TRUE(
        Run("for i = 1, 2000 do local w = towstring('text ' .. i) end collectgarbage() collectgarbage()"));
    const int kilobytes = lua_gc(host.GetState(), LUA_GCCOUNT, 0);
    ASSERT_TRUE(
        Run("for i = 1, 2000 do local w = towstring('text ' .. i) end collectgarbage() collectgarbage()"));
    // 2000 kept wide strings would add well over 100 KB; the string table's own resizing moves
    // the count by a few kilobytes either way.
    EXPECT_LE(lua_gc(host.GetState(), LUA_GCCOUNT, 0), kilobytes + 32);
}
} // namespace
