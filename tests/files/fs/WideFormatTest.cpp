#include "files/fs/WideFormat.h"

#include <gtest/gtest.h>

namespace
{
std::string FormatWide(size_t maxUnits, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatWideToUtf8(format, args, maxUnits);
    va_end(args);
    return out;
}

TEST(WideFormat, ConversionsAndWidths)
{
    EXPECT_EQ(FormatWide(100, u"%d|%5d|%-4d|%x|%u", -3, 42, 7, 255u, 9u), "-3|   42|7   |ff|9");
    EXPECT_EQ(FormatWide(100, u"%s|%hs|%S|%c|%%", u"wide", "narrow", "also", u'Z'), "wide|narrow|also|Z|%");
    EXPECT_EQ(FormatWide(100, u"%.2s|%6s|%-3s|", u"abcdef", u"ab", u"x"), "ab|    ab|x  |");
    EXPECT_EQ(FormatWide(100, u"%.3f|%lld|%I64d|%ld", 1.5, 1234567890123ll, -5ll, 77l),
              "1.500|1234567890123|-5|77");
    EXPECT_EQ(FormatWide(100, u"%*d|%hd", 4, 1, 70000), "   1|4464");
}

TEST(WideFormat, TextBecomesUtf8AndIsCut)
{
    EXPECT_EQ(FormatWide(100, u"\u00e9\u20ac\U0001F600"), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(FormatWide(100, u"%s", u"\xd800x"), "\xef\xbf\xbdx"); // unpaired surrogate
    EXPECT_EQ(FormatWide(3, u"abcdef"), "abc");
    EXPECT_EQ(
        FormatWide(100, u"%s|%hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
        "(null)|(null)");
    EXPECT_EQ(FormatWide(100, u"%hs", "caf\xc3\xa9"), "caf\xc3\xa9");
}
} // namespace
