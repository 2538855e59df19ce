// The script-drawn gumps' layout parser: the tag table in its order, prefixes, capitals and the
// "vz_" variants, page indexes, tokens and numbers.
#include "game/handlers/GGCoreLayout.h"

#include "tools/shardlib/GumpMessageBuilders.h"

#include <gtest/gtest.h>

namespace
{

using LayoutInts = std::vector<int32_t>;

// The localizer of these tests: "<id>" followed by the arguments in brackets.
std::u16string FakeGumpLocalize(uint32_t id, const std::vector<std::u16string>& arguments)
{
    std::string text = std::to_string(id);
    std::u16string result(text.begin(), text.end());
    for (const std::u16string& argument : arguments)
    {
        result += u"[" + argument + u"]";
    }
    return result;
}

GGCoreLayout ParseCoreLayout(const std::string& text)
{
    GGCoreLayout layout;
    EXPECT_TRUE(ParseGGCoreLayout(std::vector<uint8_t>(text.begin(), text.end()), layout, &FakeGumpLocalize));
    return layout;
}

std::array<LayoutInts, kPageListCount> SamePageIndexes(const LayoutInts& all)
{
    std::array<LayoutInts, kPageListCount> pages;
    pages.fill(all);
    return pages;
}

TEST(GGCoreLayoutTest, AnEmptyLayoutWithNoPageGivesOneEntryOfOneInEachIndex)
{
    const GGCoreLayout layout = ParseCoreLayout("");
    EXPECT_TRUE(layout.buttonIds.empty());
    EXPECT_EQ(layout.pageIndexes, SamePageIndexes({1}));
}

TEST(GGCoreLayoutTest, ALayoutWithoutPageGivesOneInEachIndexAfterItsValues)
{
    const GGCoreLayout layout = ParseCoreLayout("{button 0 0 1 2 1 0 5}{button 0 0 1 2 1 0 6}");
    EXPECT_EQ(layout.buttonIds, (LayoutInts{5, 6}));
    EXPECT_EQ(layout.pageIndexes, SamePageIndexes({1}));
}

TEST(GGCoreLayoutTest, EachTagAppendsItsTokens)
{
    struct Case
    {
        const char* command;
        LayoutInts buttons;
        LayoutInts tiles;
        LayoutInts gumpArt;
        LayoutInts hues;
        LayoutInts tooltips;
        std::vector<std::string> descriptions;
    };
    const Case cases[] = {
        {"{checkbox 10 20 210 211 0 5}", {5}, {}, {210, 211}, {}, {}, {}},
        {"{tilepic 1 2 4020,33}", {}, {4020}, {}, {33}, {}, {}},
        {"{tilepic 1 2 4020}", {}, {4020}, {}, {0}, {}, {}},
        {"{tilepichue 1 2 4021 99}", {}, {4021}, {}, {0}, {}, {}},
        {"{button 1 2 3 4 5 6 8}", {8}, {}, {}, {}, {}, {}},
        {"{BUTTON 1 2 3 4 5 6 9}", {9}, {}, {}, {}, {}, {}},
        {"{vz_button 1 2 3 4 5 6 10}", {10}, {}, {}, {}, {}, {}},
        {"{Vz_GumpPic 1 2 77}", {}, {}, {77}, {}, {}, {}},
        {"{radio 1 2 3 4 5 11}", {11}, {}, {}, {}, {}, {}},
        {"{textentry 1 2 3 4 5 12 7}", {12}, {}, {}, {}, {}, {}},
        {"{textentrylimited 1 2 3 4 5 13 7 20}", {13}, {}, {}, {}, {}, {}},
        {"{buttontileart 1 2 3 4 5 6 7 3954 33 0 0}", {}, {3954}, {}, {33}, {}, {}},
        {"{gumppic 1 2 5100 hue=33}", {}, {}, {5100}, {}, {}, {}},
        {"{gumppichued 1 2 5101 33}", {}, {}, {5101}, {}, {}, {}},
        {"{gumppictiled 1 2 3 4 2624}", {}, {}, {2624}, {}, {}, {}},
        {"{tooltip 1011000}", {}, {}, {}, {}, {1011000}, {}},
        {"{croppedtext 1 2 3 4 52 0}", {}, {}, {}, {52}, {}, {}},
        {"{vz_croppedtext 1 2 3 4 52 0}", {}, {}, {}, {}, {}, {}},
        {"{xmfhtmlgump 1 2 3 4 1044000 0 0}", {}, {}, {}, {}, {}, {"1044000"}},
        {"{xmfhtmlgumpcolor 1 2 3 4 1044001 0 0 32767}", {}, {}, {}, {}, {}, {"1044001"}},
        {"{htmlgump 1 2 3 4 0 0 0}", {}, {}, {}, {}, {}, {}},
        {"{resizepic 1 2 9200 100 100}", {}, {}, {}, {}, {}, {}},
        {"{text 1 2 3 0}", {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        const GGCoreLayout layout = ParseCoreLayout(std::string("{page 0}") + c.command + "{page 1}");
        EXPECT_EQ(layout.buttonIds, c.buttons);
        EXPECT_EQ(layout.tileArtIds, c.tiles);
        EXPECT_EQ(layout.gumpArtIds, c.gumpArt);
        EXPECT_EQ(layout.textHues, c.hues);
        EXPECT_EQ(layout.tooltipIds, c.tooltips);
        EXPECT_EQ(layout.descriptionIds, c.descriptions);
        EXPECT_TRUE(layout.localizedTexts.empty());
    }
}

TEST(GGCoreLayoutTest, UnlistedCommandsChangeNoCounter)
{
    const GGCoreLayout layout =
        ParseCoreLayout("{page 0}{htmlgump 1 2 3 4 5 6 7}{resizepic 0 0 1 2 3}{group 1}{page 1}");
    EXPECT_EQ(layout.pageIndexes, SamePageIndexes({1, 1}));
}

TEST(GGCoreLayoutTest, PageIndexesPointAtTheFirstValueOfEachPage)
{
    const GGCoreLayout layout =
        ParseCoreLayout("{page 0}{button 0 0 1 2 1 0 3}{page 1}{button 0 0 1 2 1 0 4}");
    EXPECT_EQ(layout.buttonIds, (LayoutInts{3, 4}));
    EXPECT_EQ(layout.pageIndexes[kPageButton], (LayoutInts{1, 2}));
    EXPECT_EQ(layout.pageIndexes[kPageDescription], (LayoutInts{1, 1}));
}

TEST(GGCoreLayoutTest, TheStepLayoutFillsEveryList)
{
    const GGCoreLayout layout = ParseCoreLayout(scripted_gumps::kCoreLayout);
    EXPECT_EQ(layout.descriptionIds, (std::vector<std::string>{"1044000", "1044001"}));
    EXPECT_EQ(layout.buttonIds, (LayoutInts{11, 12, 13, 15}));
    EXPECT_EQ(layout.tileArtIds, (LayoutInts{3954, 4020}));
    EXPECT_EQ(layout.gumpArtIds, (LayoutInts{210, 211, 5100, 2624}));
    EXPECT_EQ(layout.textHues, (LayoutInts{33, 33, 52}));
    EXPECT_EQ(layout.tooltipIds, (LayoutInts{1011000}));
    EXPECT_EQ(layout.localizedTexts, (std::vector<std::u16string>{u"1070000[Orin][7]"}));
    const std::array<LayoutInts, kPageListCount> pages = {
        LayoutInts{1, 3}, LayoutInts{1, 2}, LayoutInts{1, 2}, LayoutInts{1, 1},
        LayoutInts{1, 1}, LayoutInts{1, 1}, LayoutInts{1, 1}, LayoutInts{1, 1}};
    EXPECT_EQ(layout.pageIndexes, pages);
}

TEST(GGCoreLayoutTest, TokenArgumentsSkipEmptyPiecesAndAreCut)
{
    std::vector<std::u16string> arguments;
    SplitTokenArguments("xmfhtmltok 1 2 3 4 0 0 0 1070000 @@first@@second@", arguments);
    EXPECT_EQ(arguments, (std::vector<std::u16string>{u"first", u"second"}));

    arguments.clear();
    SplitTokenArguments("xmfhtmltok 1 @" + std::string(300, 'x'), arguments);
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0], std::u16string(255, u'x'));

    arguments.clear();
    SplitTokenArguments("xmfhtmltok 1 2 3 4 0 0 0 1070000", arguments);
    EXPECT_TRUE(arguments.empty());

    arguments.clear();
    SplitTokenArguments("x @\xE9t\xE9", arguments);
    EXPECT_EQ(arguments, (std::vector<std::u16string>{u"\u00e9t\u00e9"}));
}

TEST(GGCoreLayoutTest, TokensAreSeparatedByRunsOfBlanksOnly)
{
    struct Case
    {
        const char* command;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"button 1 2", 1, "button"}, {"button   1    2", 3, "2"}, {"button 1\t2 3", 2, "1\t2"},
        {"button 1\t2 3", 3, "3"},   {"button 1 2", 4, ""},       {"", 1, ""},
        {"  lead 1", 1, "lead"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(GetLayoutToken(c.command, c.n), c.expected);
    }
}

TEST(GGCoreLayoutTest, NumbersReadAsA32BitStrtol)
{
    struct Case
    {
        const char* token;
        int32_t expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"-17", -17},
        {"+8", 8},
        {"  \t9", 9},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"4294967296", 2147483647},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
        {"0x1F", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(ReadLayoutNumber(c.token), c.expected);
    }
    // A tab inside a token is not a separator: token 8 reads from its leading digits.
    EXPECT_EQ(ParseCoreLayout("{button 0 0 1 2 1 0 5\t6}").buttonIds, (LayoutInts{5}));
    // Blanks around a command are trimmed before the tag is matched.
    EXPECT_EQ(ParseCoreLayout("{  \tbutton 0 0 1 2 1 0 7 \n}").buttonIds, (LayoutInts{7}));
}

TEST(GGCoreLayoutTest, LongCommandsAreCut)
{
    // The button id starts at character 1020 and is cut after three of its digits.
    const std::string command = "button 0 0 1 2 1 0 " + std::string(1001, ' ') + "123456";
    ASSERT_EQ(command.find("123456"), 1020u);
    EXPECT_EQ(ParseCoreLayout("{" + command + "}").buttonIds, (LayoutInts{123}));
}

TEST(GGCoreLayoutTest, BytesOutsideBracesAreIgnored)
{
    EXPECT_EQ(ParseCoreLayout("junk{button 0 0 1 2 1 0 5}more junk{tooltip 9}").buttonIds, (LayoutInts{5}));
    EXPECT_EQ(ParseCoreLayout("junk{button 0 0 1 2 1 0 5}more junk{tooltip 9}").tooltipIds, (LayoutInts{9}));
}

} // namespace
