// Comparisons and searches, including where the narrow and wide forms deliberately differ.
#include "core/text/StringCompare.h"

#include <gtest/gtest.h>

namespace
{
TEST(StringCompare, OrderIsByUnsignedBytes)
{
    EXPECT_EQ(StrCompare("abc", "abc"), 0);
    EXPECT_EQ(StrCompare("abc", "abd"), -1);
    EXPECT_EQ(StrCompare("abd", "abc"), 1);
    EXPECT_EQ(StrCompare("ab", "abc"), -1);
    EXPECT_EQ(StrCompare("\xE9", "z"), 1); // 0xE9 sorts above 'z' as unsigned
    EXPECT_LT(StrICompare("Apple", "banana"), 0);
    EXPECT_EQ(StrICompare("HeLLo", "hello"), 0);
}

struct EqualsCase
{
    const char* a;
    const char* b;
    size_t count;
    bool equals, iequals, nequals, niequals;
};

TEST(StringCompare, EqualityFamilyTable)
{
    const EqualsCase cases[] = {
        {"Name", "Name", 4, true, true, true, true},
        {"Name", "NAME", 4, false, true, false, true},
        {"Name", "Nam", 3, false, false, true, true},
        {"abc", "xyz", 0, false, false, false, true}, // count 0: N-equals false, NI-equals true
        {"", "", 1, true, true, true, true},
    };
    for (const EqualsCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(StrEquals(c.a, c.b), c.equals);
        EXPECT_EQ(StrIEquals(c.a, c.b), c.iequals);
        EXPECT_EQ(StrNEquals(c.a, c.b, c.count), c.nequals);
        EXPECT_EQ(StrNIEquals(c.a, c.b, c.count), c.niequals);
    }
}

TEST(StringCompare, CaseFoldingIsAsciiOnly)
{
    EXPECT_FALSE(StrIEquals("\xC3\xA9", "\xC3\x89")); // é and É in UTF-8 differ
    EXPECT_TRUE(WStrIEquals(u"Straße", u"STRAßE"));
    EXPECT_FALSE(WStrIEquals(u"é", u"É"));
}

TEST(StringCompare, EmptyPrefixDiffersBetweenNarrowAndWide)
{
    EXPECT_FALSE(StrIStartsWith("text", ""));
    EXPECT_FALSE(StrStartsWith("text", ""));
    EXPECT_TRUE(WStrIStartsWith(u"text", u""));
    EXPECT_TRUE(StrIStartsWith("TextFile", "text"));
    EXPECT_FALSE(StrStartsWith("TextFile", "text"));
    EXPECT_TRUE(WStrIStartsWith(u"TextFile", u"TEXT"));
}

TEST(StringCompare, WideEqualityFamily)
{
    EXPECT_TRUE(WStrEquals(u"ab", u"ab"));
    EXPECT_FALSE(WStrEquals(u"ab", u"aB"));
    EXPECT_TRUE(WStrNEquals(u"abX", u"abY", 2));
    EXPECT_TRUE(WStrNIEquals(u"ABx", u"aby", 2));
}

TEST(StringCompare, CaseInsensitiveFind)
{
    const char* text = "the Quick fox";
    EXPECT_EQ(StrIFind(text, "quick"), text + 4);
    EXPECT_EQ(StrIFind(text, ""), nullptr);
    EXPECT_EQ(StrIFind(text, "slow"), nullptr);
    const char16_t* wide = u"ab";
    EXPECT_EQ(WStrIFind(wide, u""), wide);
    EXPECT_EQ(WStrIFind(u"", u""), nullptr);
    EXPECT_EQ(WStrIFind(wide, u"B"), wide + 1);
}

TEST(StringCompare, FindWholeWordSkipsHitsInsideWords)
{
    const char16_t* text = u"aab ab";
    EXPECT_EQ(FindWholeWord(text, u"ab"), text + 4);
    EXPECT_EQ(FindWholeWord(u"abc", u"ab"), nullptr);
    const char16_t* spaced = u"xab\u3000ab";
    EXPECT_EQ(FindWholeWord(spaced, u"ab"), spaced + 4); // an ideographic space separates words
    EXPECT_EQ(FindWholeWord(u"", u"ab"), nullptr);
    EXPECT_EQ(FindWholeWord(u"ab", u""), nullptr);
    const char16_t* first = u"ab cd";
    EXPECT_EQ(FindWholeWord(first, u"ab"), first);
}

TEST(StringCompare, CharacterAndSubstringSearch)
{
    const char* text = "a/b/c";
    EXPECT_EQ(StrChr(text, '/'), text + 1);
    EXPECT_EQ(StrChr(text, 'z'), nullptr);
    EXPECT_EQ(StrStr(text, "b/"), text + 2);
    const char16_t* wide = u"xyz";
    EXPECT_EQ(WStrChr(wide, u'z'), wide + 2);
}
} // namespace
