// Bounded copy, append and format: cut to fit, always terminated, with the result codes callers test.
#include "core/text/SafeString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct CopyCase
{
    const char* src;
    size_t size;
    size_t count; // 0 means SafeStrCopy
    const char* expected;
    int result;
};

TEST(SafeString, CopyTable)
{
    const CopyCase cases[] = {
        {"planet", 4, 0, "pla", kSafeStrTruncated}, // six letters into four bytes
        {"planet", 4, 10, "pla", kSafeStrOk},       // a count past the buffer is no cut
        {"abc", 4, 0, "abc", kSafeStrOk},           // exactly fits
        {"planet", 16, 3, "pla", kSafeStrOk},       // count limits
        {"", 1, 0, "", kSafeStrOk},                 // size 1 holds only the terminator
        {"a", 1, 0, "", kSafeStrTruncated},
    };
    for (const CopyCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.src) + " size " + std::to_string(c.size) + " count " +
                     std::to_string(c.count));
        char buffer[32];
        std::memset(buffer, 'X', sizeof buffer);
        const int result =
            c.count ? SafeStrCopyN(buffer, c.size, c.src, c.count) : SafeStrCopy(buffer, c.size, c.src);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(buffer[c.size], 'X') << "wrote past the capacity";
    }
}

TEST(SafeString, CopyRejectsBadDestinationWithoutWriting)
{
    EXPECT_EQ(SafeStrCopy(nullptr, 4, "x"), kSafeStrInvalid);
    char buffer[2] = {'X', 'X'};
    EXPECT_EQ(SafeStrCopy(buffer, 0, "x"), kSafeStrInvalid);
    EXPECT_EQ(buffer[0], 'X');
    EXPECT_EQ(SafeStrCopy(buffer, 2, nullptr), kSafeStrInvalid);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(SafeString, CatAppendsAndCuts)
{
    char buffer[8] = "abc";
    EXPECT_EQ(SafeStrCat(buffer, sizeof buffer, "de"), kSafeStrOk);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(SafeStrCat(buffer, sizeof buffer, "fghij"), kSafeStrTruncated);
    EXPECT_STREQ(buffer, "abcdefg");
}

TEST(SafeString, CatOnUnterminatedDestinationEmptiesIt)
{
    char buffer[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(SafeStrCat(buffer, sizeof buffer, "x"), kSafeStrInvalid);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(SafeString, WideCopyAndCatCutByUnits)
{
    char16_t buffer[5];
    EXPECT_EQ(SafeWcsCopy(buffer, 5, u"abcdef"), kSafeStrTruncated);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_EQ(SafeWcsCopyN(buffer, 5, u"abcdef", 10), kSafeStrOk);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    // A cut may fall between the two halves of a surrogate pair.
    EXPECT_EQ(SafeWcsCopy(buffer, 3, u"a\U0001F600"), kSafeStrTruncated);
    EXPECT_EQ(buffer[1], 0xD83D);
    EXPECT_EQ(buffer[2], 0);
    char16_t cat[6] = u"ab";
    EXPECT_EQ(SafeWcsCat(cat, 6, u"cdef"), kSafeStrTruncated);
    EXPECT_EQ(std::u16string(cat), u"abcde");
}

TEST(SafeString, FormatReturnsLengthOrMinusOneWhenCut)
{
    char buffer[8];
    EXPECT_EQ(SafeFormat(buffer, sizeof buffer, "%d-%s", 42, "ab"), 5);
    EXPECT_STREQ(buffer, "42-ab");
    EXPECT_EQ(SafeFormat(buffer, sizeof buffer, "%s", "0123456789"), -1);
    EXPECT_STREQ(buffer, "0123456");
    EXPECT_EQ(SafeFormat(buffer, sizeof buffer, "%.2f", 1.5), 4);
    EXPECT_STREQ(buffer, "1.50");
}

struct WideCase
{
    std::u16string expected;
    int result;
    std::u16string actual;
};

template <typename... Args>
WideCase Wide(std::u16string expected, size_t size, const char16_t* format, Args... args)
{
    char16_t buffer[64];
    const int result = SafeFormatW(buffer, size, format, args...);
    return WideCase{std::move(expected), result, buffer};
}

TEST(SafeString, WideFormatterCoversTheConversionsInUse)
{
    const WideCase cases[] = {
        Wide(u"Mouse 3", 64, u"Mouse %u", 3u),
        Wide(u"-17|  42|0042|2a|2A", 64, u"%d|%4d|%04d|%x|%X", -17, 42, 42, 42u, 42u),
        Wide(u"1.25 2.5e+00", 64, u"%.2f %.1e", 1.25, 2.5),
        Wide(u"[wide] [narrow] [é]", 64, u"[%s] [%hs] [%S]", u"wide", "narrow", "\xC3\xA9"),
        Wide(u"[ab   ] [   ab] [ab]", 64, u"[%-5s] [%5s] [%.2s]", u"ab", u"ab", u"abcd"),
        Wide(u"x=Z 100%", 64, u"x=%c %d%%", static_cast<int>(u'Z'), 100),
        Wide(u"12345678901", 64, u"%lld", 12345678901LL),
        Wide(u"12345678901", 64, u"%I64d", 12345678901LL),
        Wide(u"\U0001F600!", 64, u"%ls!", u"\U0001F600"),
        Wide(u"[  7] [abc] [0x1f]", 64, u"[%*d] [%.*s] [%#x]", 3, 7, -1, u"abc", 31u),
        Wide(u"4294967295 -1 65535", 64, u"%zu %hhd %hu", size_t{4294967295u}, 255, 65535),
    };
    for (const WideCase& c : cases)
    {
        EXPECT_EQ(c.actual, c.expected);
        EXPECT_EQ(c.result, static_cast<int>(c.expected.size()));
    }
}

TEST(SafeString, WideFormatCutsAndReportsMinusOne)
{
    const WideCase cut = Wide(u"abc", 4, u"%s%d", u"abc", 12345);
    EXPECT_EQ(cut.actual, u"abc");
    EXPECT_EQ(cut.result, -1);
}

TEST(SafeString, WideFormatIgnoresWritebackConversion)
{
    int written = 7;
    const WideCase c = Wide(u"ab", 64, u"a%nb", &written);
    EXPECT_EQ(c.actual, u"ab");
    EXPECT_EQ(written, 7);
}

TEST(SafeString, AppendFormatCutsAt2048)
{
    std::string narrow = "x";
    AppendFormat(narrow, "%d", 5);
    EXPECT_EQ(narrow, "x5");
    const std::string big(3000, 'a');
    std::string target;
    AppendFormat(target, "%s", big.c_str());
    EXPECT_EQ(target.size(), 2047u);
    std::u16string wide = u"n=";
    AppendFormatW(wide, u"%d", -3);
    EXPECT_EQ(wide, u"n=-3");
}

TEST(SafeString, StrDupCopiesWhole)
{
    char* copy = StrDup("hello");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "hello");
    EXPECT_EQ(StrLength(copy), 5u);
    StrFree(copy);
    EXPECT_EQ(WStrLength(u"abc"), 3u);
    EXPECT_EQ(StrLength(nullptr), 0u);
}
} // namespace
