// Variable paths: parsing of dotted names, the 16-part limit, indices, modes and the map order.
#include "script/LuaVariablePath.h"
#include "script/LuaScriptHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ParseCase
{
    const char* name;
    bool ok;
    uint16_t count;
    uint16_t indexMask;
    const char* joined; // the path written back with "."
};

class LuaVariablePathParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(LuaVariablePathParse, SplitsAtDotsAndBracketsWithDigitPartsAsIndices)
{
    const ParseCase& c = GetParam();
    LuaScriptHost host;
    host.SetMessageSink([](int, std::string_view) {});
    LuaVariablePath path;
    path.AppendName(host.GetNamePool().Intern("Before")); // a refused name leaves the path alone
    ASSERT_EQ(host.MakeVariablePath(0, path, c.name), c.ok);
    if (!c.ok)
    {
        EXPECT_EQ(path.count, 1);
        EXPECT_EQ(host.PathToString(path), "Before");
        return;
    }
    EXPECT_EQ(path.count, c.count);
    EXPECT_EQ(path.indexMask, c.indexMask);
    EXPECT_EQ(host.PathToString(path), c.joined);
}

std::string Parts(int n)
{
    std::string name;
    for (int i = 0; i < n; ++i)
    {
        name += (i > 0 ? "." : "") + std::string("p") + std::to_string(i);
    }
    return name;
}

const std::string kSixteen = Parts(16);
const std::string kSeventeen = Parts(17);
const std::string kPart255 = "A." + std::string(255, 'x');
const std::string kPart256 = "A." + std::string(256, 'x');
const std::string kSixteenJoined = kSixteen;

INSTANTIATE_TEST_SUITE_P(
    Names, LuaVariablePathParse,
    ::testing::Values(ParseCase{"SystemData.PlayState.isConnected", true, 3, 0,
                                "SystemData.PlayState.isConnected"},
                      ParseCase{"A.B[3].c", true, 4, 0b0100, "A.B.3.c"},
                      ParseCase{"SystemData.Login.charList[2].charName", true, 5, 0b01000,
                                "SystemData.Login.charList.2.charName"},
                      ParseCase{"A..B", true, 2, 0, "A.B"}, ParseCase{"A[12]", true, 2, 0b10, "A.12"},
                      ParseCase{"3", true, 1, 0b1, "3"}, ParseCase{"[3]", true, 1, 0b1, "3"},
                      ParseCase{"x3.3x", true, 2, 0, "x3.3x"}, ParseCase{"", true, 0, 0, ""},
                      ParseCase{"A[2147483647]", true, 2, 0b10, "A.2147483647"},
                      ParseCase{"A[2147483648]", false, 0, 0, ""},
                      ParseCase{"A[99999999999]", false, 0, 0, ""},
                      ParseCase{kSixteen.c_str(), true, 16, 0, kSixteenJoined.c_str()},
                      ParseCase{kSeventeen.c_str(), false, 0, 0, ""},
                      ParseCase{kPart255.c_str(), true, 2, 0, kPart255.c_str()},
                      ParseCase{kPart256.c_str(), false, 0, 0, ""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "Case" + std::to_string(info.index); });

TEST(LuaVariablePath, ModeAppendsKeepsOrShortensTheExistingParts)
{
    LuaScriptHost host;
    LuaVariablePath path;
    ASSERT_TRUE(host.MakeVariablePath(0, path, "WindowData.TradeInfo"));
    ASSERT_TRUE(host.MakeVariablePath(-1, path, "3"));
    EXPECT_EQ(host.PathToString(path), "WindowData.TradeInfo.3");
    EXPECT_EQ(path.indexMask, 0b100);

    // A member named "3" is the same component that "[3]" gives.
    LuaVariablePath bracketed;
    ASSERT_TRUE(host.MakeVariablePath(0, bracketed, "WindowData.TradeInfo[3]"));
    EXPECT_TRUE(path == bracketed);

    ASSERT_TRUE(host.MakeVariablePath(1, path, "Other"));
    EXPECT_EQ(host.PathToString(path), "WindowData.Other");
    EXPECT_EQ(path.indexMask, 0);

    ASSERT_TRUE(host.MakeVariablePath(0, path, "Fresh"));
    EXPECT_EQ(host.PathToString(path), "Fresh");
}

TEST(LuaVariablePath, RemovingTheLastPartRestoresCountAndMask)
{
    LuaScriptHost host;
    LuaVariablePath path;
    ASSERT_TRUE(host.MakeVariablePath(0, path, "Table"));
    const LuaVariablePath before = path;
    ASSERT_TRUE(path.AppendIndex(7));
    EXPECT_EQ(path.indexMask, 0b10);
    path.RemoveLast();
    EXPECT_EQ(path.count, before.count);
    EXPECT_EQ(path.indexMask, before.indexMask);
    // Two member writes in a row produce two siblings.
    ASSERT_TRUE(host.MakeVariablePath(-1, path, "a"));
    path.RemoveLast();
    ASSERT_TRUE(host.MakeVariablePath(-1, path, "b"));
    EXPECT_EQ(host.PathToString(path), "Table.b");
}

TEST(LuaVariablePath, AFullPathRefusesAnotherPart)
{
    LuaVariablePath path;
    for (int i = 0; i < LuaVariablePath::kMaxParts; ++i)
    {
        ASSERT_TRUE(path.AppendIndex(i));
    }
    EXPECT_FALSE(path.AppendIndex(99));
    EXPECT_FALSE(path.AppendName(1));
    EXPECT_EQ(path.count, 16);
    EXPECT_EQ(path.indexMask, 0xFFFF);
}

TEST(LuaVariablePath, OrderIsCountThenMaskThenComponents)
{
    LuaVariablePath shortPath;
    shortPath.AppendName(9);
    LuaVariablePath longPath;
    longPath.AppendName(1);
    longPath.AppendName(1);
    LuaVariablePath named;
    named.AppendName(5);
    named.AppendName(5);
    LuaVariablePath indexed;
    indexed.AppendName(0);
    indexed.AppendIndex(0);
    LuaVariablePath smaller;
    smaller.AppendName(1);
    smaller.AppendName(2);

    const VariablePathLess less;
    EXPECT_TRUE(less(shortPath, longPath));
    EXPECT_TRUE(less(named, indexed)); // mask 0 before mask 0b10
    EXPECT_TRUE(less(longPath, smaller));
    EXPECT_FALSE(less(smaller, longPath));
    EXPECT_FALSE(less(longPath, longPath));
}
} // namespace
