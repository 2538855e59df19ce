// Token splitting with and without '"' grouping.
#include "core/text/TokenSplitter.h"

#include <gtest/gtest.h>

namespace
{
bool IsBlank(char16_t u)
{
    return u == u' ' || u == u'\t';
}

TEST(TokenSplitter, FindTokenEndSkipsLeadingSeparators)
{
    const char16_t* text = u"  ab cd";
    const char16_t* start = nullptr;
    EXPECT_EQ(FindTokenEnd(&start, text, IsBlank, false), text + 4);
    EXPECT_EQ(start, text + 2);
    EXPECT_EQ(FindTokenEnd(&start, u" \t ", IsBlank, false), nullptr);
}

TEST(TokenSplitter, GroupedTokensKeepSeparators)
{
    const char16_t* text = u"\"a b\" c";
    EXPECT_EQ(FindTokenEnd(nullptr, text, IsBlank, true), text + 5);
    EXPECT_EQ(FindTokenEnd(nullptr, text, IsBlank, false), text + 2);
    // A closing quote not followed by a separator does not group.
    const char16_t* glued = u"\"a b\"c d";
    EXPECT_EQ(FindTokenEnd(nullptr, glued, IsBlank, true), glued + 2);
}

struct TokenCase
{
    std::u16string source;
    bool grouping;
    std::u16string token;
    std::u16string rest;
    int count;
};

TEST(TokenSplitter, TokenTable)
{
    const TokenCase cases[] = {
        {u"one two three", false, u"one", u"two three", 3},
        {u"\"two words\" next", true, u"two words", u"next", 2},
        {u"\"two words\" next", false, u"\"two", u"words\" next", 3},
        {u"\"\" x", true, u"", u"x", 2},
        {u"  lone", false, u"lone", u"", 1},
        {u"   ", false, u"", u"   ", 0},
        {u"a  b", false, u"a", u" b", 2},
    };
    for (const TokenCase& c : cases)
    {
        EXPECT_EQ(GetToken(c.source, IsBlank, c.grouping), c.token);
        std::u16string source = c.source;
        EXPECT_EQ(PopToken(source, IsBlank, c.grouping), c.token);
        EXPECT_EQ(source, c.rest);
        EXPECT_EQ(CountTokens(c.source.c_str(), IsBlank, c.grouping), c.count);
    }
}
} // namespace
