// The `continue` statement: every loop kind, nesting, nested functions, the word where it is no
// statement, the refused forms, and unchanged line numbers.
#include "LuaHostFixture.h"

#include "script/LuaContinueRewriter.h"

#include <algorithm>

namespace
{
class LuaContinueRewriterTest : public LuaHostFixture
{
};

struct LoopCase
{
    const char* name;
    const char* body; // a chunk that returns a text
    const char* expected;
};

class LuaContinueLoops : public LuaHostFixture, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(LuaContinueLoops, RunsWithTheExpectedResult)
{
    EXPECT_EQ(Eval("(function() " + std::string(GetParam().body) + " end)()"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LuaContinueLoops,
    ::testing::Values(
        LoopCase{"NumericFor",
                 "local s = '' for i = 1, 6 do if i % 2 == 0 then continue end s = s .. i end return s",
                 "135"},
        LoopCase{"GenericFor",
                 "local s = '' for _, v in ipairs({'a', 'skip', 'b'}) do if v == 'skip' then continue end "
                 "s = s .. v end return s",
                 "ab"},
        LoopCase{
            "While",
            "local i, s = 0, '' while i < 5 do i = i + 1 if i == 3 then continue end s = s .. i end return s",
            "1245"},
        LoopCase{"Repeat",
                 "local i, s = 0, '' repeat i = i + 1 if i == 2 then continue end s = s .. i until i >= 4 "
                 "return s",
                 "134"},
        LoopCase{"ContinueMidBlock", "local s = '' for i = 1, 3 do continue s = s .. i end return s .. 'x'",
                 "x"},
        LoopCase{
            "BreakBesideContinue",
            "local s = '' for i = 1, 10 do if i == 2 then continue end if i == 5 then break end s = s .. i "
            "end return s",
            "134"},
        LoopCase{
            "NestedInnerOnly",
            "local s = '' for i = 1, 2 do for j = 1, 3 do if j == 2 then continue end s = s .. i .. j end "
            "s = s .. ';' end return s",
            "1113;2123;"},
        LoopCase{"NestedOuter",
                 "local s = '' for i = 1, 3 do for j = 1, 2 do if j == 2 then break end s = s .. j end "
                 "if i == 2 then continue end s = s .. i end return s",
                 "11113"},
        LoopCase{"InsideNestedFunction",
                 "local s = '' for i = 1, 2 do local f = function() local r = '' for k = 1, 3 do "
                 "if k == 1 then continue end r = r .. k end return r end s = s .. f() .. i end return s",
                 "231232"},
        LoopCase{"WordInStringsCommentsAndFields",
                 "local t = {continue = 'c'} -- continue here\n local s = 'continue' .. [[continue]] "
                 "--[==[ continue ]==]\n t.continue = t.continue .. '!' return s .. t.continue",
                 "continuecontinuec!"},
        LoopCase{
            "ClosuresSeeTheirIteration",
            "local fs = {} for i = 1, 3 do if i == 2 then continue end fs[#fs + 1] = function() return i end "
            "end return fs[1]() .. fs[2]()",
            "13"}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(LuaContinueRewriter, KeepsEveryLineAndLeavesTextWithoutTheWordAlone)
{
    const std::string source = "for i = 1, 3 do\n  if i == 1 then\n    continue\n  end\n  print(i)\nend\n"
                               "while true do\n  break\nend\n";
    std::string out;
    ASSERT_TRUE(LuaContinueRewriter::Rewrite(source, out, nullptr, nullptr));
    EXPECT_NE(out, source);
    EXPECT_EQ(Lines(out), Lines(source));
    EXPECT_EQ(out.substr(out.rfind("while")), "while true do\n  break\nend\n")
        << "loops without continue stay";

    const std::string plain = "local continued = 1 -- no statement here\n";
    ASSERT_TRUE(LuaContinueRewriter::Rewrite(plain, out, nullptr, nullptr));
    EXPECT_EQ(out, plain);
}

TEST_F(LuaContinueRewriterTest, RunTimeErrorsKeepTheirLineNumbers)
{
    const std::string code =
        "for i = 1, 2 do\n  if i == 1 then\n    continue\n  end\n  local x = nil + i\nend\n";
    messages.clear();
    EXPECT_FALSE(host.RunString(code.data(), code.size(), "Lines"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("[string \"Lines\"]:5: attempt to perform arithmetic"), std::string::npos)
        << messages[0].text;

    const std::string syntax = "for i = 1, 2 do\n  continue\nend\nlocal = 3\n";
    messages.clear();
    EXPECT_FALSE(host.RunString(syntax.data(), syntax.size(), "Lines"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("[string \"Lines\"]:4:"), std::string::npos) << messages[0].text;
}

struct RefusedCase
{
    const char* source;
    int line;
    const char* message;
};

class LuaContinueRefused : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(LuaContinueRefused, ReportsTheLineAndAClearMessage)
{
    std::string out;
    int line = 0;
    std::string error;
    EXPECT_FALSE(LuaContinueRewriter::Rewrite(GetParam().source, out, &line, &error));
    EXPECT_EQ(line, GetParam().line);
    EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LuaContinueRefused,
    ::testing::Values(RefusedCase{"local x = 1\ncontinue\n", 2, "'continue' outside a loop"},
                      RefusedCase{"for i = 1, 2 do\n local f = function()\n continue\n end\nend", 3,
                                  "'continue' outside a loop"},
                      RefusedCase{"repeat\n local done = true\n if x then continue end\nuntil done", 4,
                                  "'continue' in a repeat loop whose 'until' reads the loop body's locals"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(LuaContinueRewriterTest, ARefusedRewriteIsACompileErrorWithTheChunkPosition)
{
    const std::string code = "\n\ncontinue";
    messages.clear();
    EXPECT_FALSE(host.RunString(code.data(), code.size(), "Mod"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "Error Reading Lua buffer Mod: [string \"Mod\"]:3: 'continue' outside a loop");
}

TEST_F(LuaContinueRewriterTest, ARepeatUntilOverOuterValuesIsAccepted)
{
    EXPECT_EQ(Eval("(function() local n, s = 0, '' repeat local v = n n = n + 1 if v == 1 then continue end "
                   "s = s .. v until n > 3 return s end)()"),
              "023");
}
} // namespace
