// Conversions: the strict pair's cutting contract and the lenient pair's exact unit rules.
#include "core/text/TextConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
TEST(TextConvert, WideToUtf8LengthQueryMatchesConversion)
{
    const char16_t* text = u"h\u00e9llo \u20ac \U0001F600";
    const int needed = WideToUtf8(nullptr, 0, text);
    char buffer[64];
    EXPECT_EQ(WideToUtf8(buffer, sizeof buffer, text), needed);
    EXPECT_STREQ(buffer, "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(needed, static_cast<int>(std::strlen(buffer)));
}

TEST(TextConvert, WideToUtf8CutsIntoTheLastElement)
{
    char buffer[3] = {'X', 'X', 'X'};
    EXPECT_EQ(WideToUtf8(buffer, 3, u"abc"), 2);
    EXPECT_EQ(buffer[2], '\0');
    EXPECT_STREQ(buffer, "ab");
    char untouched = 'X';
    EXPECT_EQ(WideToUtf8(&untouched, 0, u"abc"), 0);
    EXPECT_EQ(untouched, 'X');
}

TEST(TextConvert, LoneSurrogatesAndMalformedUtf8BecomeReplacementCharacters)
{
    char buffer[16];
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(WideToUtf8(buffer, sizeof buffer, lone), 5);
    EXPECT_STREQ(buffer, "a\xEF\xBF\xBD"
                         "b");
    char16_t wide[16];
    EXPECT_EQ(Utf8ToWide(wide, 16,
                         "a\xFF"
                         "b\xE2\x82"),
              4);
    EXPECT_EQ(std::u16string(wide), u"a\uFFFDb\uFFFD");
}

TEST(TextConvert, Utf8ToWideNConvertsExactlyTheBytesGiven)
{
    char16_t wide[8] = {};
    wide[3] = u'X';
    EXPECT_EQ(Utf8ToWideN(wide, 8, "abcdef", 3), 3);
    EXPECT_EQ(wide[3], u'X') << "no terminator is added";
    EXPECT_EQ(Utf8ToWideN(wide, 0, "abc", 3), 0);
    EXPECT_EQ(Utf8ToWideN(nullptr, 0, "\xF0\x9F\x98\x80", 4), 2);
    EXPECT_EQ(Utf8ToWideN(wide, 2, "abcd", 4), 1); // does not fit: cut with a terminator
    EXPECT_EQ(wide[1], 0);
}

TEST(TextConvert, OwnEncoderNeverSplitsAUnit)
{
    char buffer[8];
    // Room for exactly one more byte after "ab" (size 4: three bytes and the terminator).
    const char16_t text[] = {u'a', u'b', 0x00E9};
    EXPECT_EQ(Utf16ToUtf8(buffer, 4, text, 3), 2);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(Utf16ToUtf8(buffer, 5, text, 3), 4);
    EXPECT_STREQ(buffer, "ab\xC3\xA9");
    const char16_t euro[] = {u'a', 0x20AC};
    EXPECT_EQ(Utf16ToUtf8(buffer, 4, euro, 2), 1);
    EXPECT_EQ(Utf16ToUtf8(buffer, 5, euro, 2), 4);
}

TEST(TextConvert, OwnEncoderWritesSurrogatesSeparately)
{
    const std::u16string pair = u"\U0001F600";
    char buffer[16];
    EXPECT_EQ(Utf16ToUtf8(nullptr, 0, pair.data(), 2), 6);
    EXPECT_EQ(Utf16ToUtf8(buffer, sizeof buffer, pair.data(), 2), 6);
    EXPECT_EQ(std::string(buffer), "\xED\xA0\xBD\xED\xB8\x80");
}

TEST(TextConvert, OwnDecoderStopsAt255Characters)
{
    const std::string text(300, 'q');
    char16_t wide[kUtf8ToUtf16Capacity + 8];
    wide[255] = u'X';
    wide[256] = u'Y';
    EXPECT_EQ(Utf8ToUtf16(wide, text.c_str(), 300), 255);
    EXPECT_EQ(wide[254], u'q');
    EXPECT_EQ(wide[255], 0);
    EXPECT_EQ(wide[256], u'Y');
}

struct DecodeCase
{
    std::string bytes;
    std::u16string expected;
};

TEST(TextConvert, OwnDecoderTable)
{
    const DecodeCase cases[] = {
        {"\xC3\xA9", u"\u00e9"},
        {"\xE2\x82\xAC", u"\u20ac"},
        {std::string("ab\0cd", 5), u"ab"}, // stops at a 0 byte
        {"\xC3", u""},                     // a lead with too few bytes left stops
        {"a\xE2\x82", u"a"},               // three-byte lead with two bytes left
        {"\xF0\x9F\x98", u"\u07d8"},       // a four-byte lead decodes as a three-byte one
    };
    for (const DecodeCase& c : cases)
    {
        char16_t wide[kUtf8ToUtf16Capacity];
        const int n = Utf8ToUtf16(wide, c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(std::u16string(wide, n), c.expected);
        EXPECT_EQ(wide[n], 0);
    }
}

TEST(TextConvert, WidenAndNarrowByteForByte)
{
    char16_t wide[8];
    wide[0] = u'X';
    AsciiToWide(wide, "abc", 1);
    EXPECT_EQ(wide[0], 0);
    AsciiToWide(wide, "\xE9z", 8);
    EXPECT_EQ(std::u16string(wide), u"\u00e9z");
    char narrow[4];
    NarrowCopy(narrow, u"\u0141abcdef", 4);
    EXPECT_EQ(std::string(narrow), "\x41"
                                   "ab");
    EXPECT_EQ(NarrowString(u"A\u20ac"), std::string("A\xAC"));
    EXPECT_EQ(WidenString("A\xAC"), u"A\u00ac");
}

TEST(TextConvert, StrictRoundTrip)
{
    const std::u16string text = u"Grüße, 世界 \U0001F600";
    EXPECT_EQ(Utf8ToUtf16String(Utf16ToUtf8String(text)), text);
}
} // namespace
