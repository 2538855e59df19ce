// Number classification, parsing and printing, with the 32-bit results the client relied on.
#include "core/text/StringParse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace
{
struct ClassCase
{
    const char* text;
    bool integer, digits, number;
};

TEST(StringParse, ClassificationTable)
{
    const ClassCase cases[] = {
        {"", true, true, true},      {"-", true, false, true},     {"123", true, true, true},
        {"-12", true, false, true},  {"-1.5", false, false, true}, {"1.2.3", false, false, false},
        {"1a", false, false, false}, {".5", false, false, true},   {"--1", false, false, false},
    };
    for (const ClassCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsIntegerString(c.text), c.integer);
        EXPECT_EQ(IsDigitString(c.text), c.digits);
        EXPECT_EQ(IsNumberString(c.text), c.number);
        const std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(IsIntegerWString(wide.c_str()), c.integer);
        EXPECT_EQ(IsDigitWString(wide.c_str()), c.digits);
        EXPECT_EQ(IsNumberWString(wide.c_str()), c.number);
    }
}

TEST(StringParse, ParseBoolWords)
{
    const std::pair<const char*, int> cases[] = {{"no", 0},   {"FALSE", 0}, {"0", 0},  {"Off", 0}, {"yes", 1},
                                                 {"TRUE", 1}, {"1", 1},     {"on", 1}, {"2", -1},  {"", -1}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseBool(text), expected) << text;
    EXPECT_EQ(ParseBool(nullptr), -1);
}

TEST(StringParse, IntegersFollowRuntimeRulesAndStay32Bit)
{
    EXPECT_EQ(ParseInt("  -42xyz"), -42);
    EXPECT_EQ(ParseInt("+7"), 7);
    EXPECT_EQ(ParseInt("abc"), 0);
    EXPECT_EQ(ParseInt("99999999999"), INT32_MAX);
    EXPECT_EQ(ParseInt("-99999999999"), INT32_MIN);
    EXPECT_EQ(ParseInt64("12345678901"), 12345678901LL);
    EXPECT_EQ(ParseWInt(u" 15"), 15);
    EXPECT_EQ(ParseWInt64(u"-12345678901"), -12345678901LL);
    // A non-ASCII unit whose low byte is a digit does not read as that digit.
    EXPECT_EQ(ParseWInt(u"\u0131"), 0);
}

TEST(StringParse, FloatsUseADecimalPointWhateverTheLocale)
{
    EXPECT_DOUBLE_EQ(ParseFloat("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(ParseWFloat(u"-0.25e1"), -2.5);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    {
        EXPECT_DOUBLE_EQ(ParseFloat("2.5"), 2.5);
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(StringParse, NumberToTextTable)
{
    char buffer[16];
    EXPECT_EQ(IntToStr(-123, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "-123");
    EXPECT_EQ(IntToStr(INT32_MIN, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "-2147483648");
    EXPECT_EQ(IntToStr(12345, buffer, 5), 34); // does not fit: left empty, not cut
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(UIntToStr(0xFFFFFFFFu, buffer, sizeof buffer, 16), 0);
    EXPECT_STREQ(buffer, "ffffffff");
    EXPECT_EQ(UIntToStr(5, buffer, sizeof buffer, 1), 22);

    char16_t wide[40];
    EXPECT_EQ(IntToWStr(-1, wide, 40, 16), 0); // other radices print the two's-complement value
    EXPECT_EQ(std::u16string(wide), u"ffffffff");
    EXPECT_EQ(IntToWStr(-10, wide, 40, 10), 0);
    EXPECT_EQ(std::u16string(wide), u"-10");
    EXPECT_EQ(UIntToWStr(5, wide, 40, 2), 0);
    EXPECT_EQ(std::u16string(wide), u"101");
    EXPECT_EQ(IntToWString(-77), u"-77");
    EXPECT_EQ(UIntToWString(255, 16), u"ff");
}
} // namespace
