// CSV field splitting and popping, including fields longer than the parsers' buffer.
#include "core/text/CsvField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct SplitCase
{
    const char* text;
    uint32_t size;
    const char* field;
    uint32_t consumed;
};

TEST(CsvField, SplitFieldTable)
{
    const SplitCase cases[] = {
        {"12,34", 16, "12", 3},  {"34", 16, "34", 2},  {"\"a,b\",c", 16, "a,b", 6},
        {"abcdef", 4, "abc", 3}, {"a\nb", 16, "a", 1}, {",x", 16, "", 1},
        {"", 16, "", 0},
    };
    for (const SplitCase& c : cases)
    {
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(CsvSplitField(c.text, buffer, c.size), c.consumed) << c.text;
        if (c.consumed)
        {
            EXPECT_STREQ(buffer, c.field) << c.text;
        }
    }
    char buffer[4];
    EXPECT_EQ(CsvSplitField(nullptr, buffer, 4), 0u);
    EXPECT_EQ(CsvSplitField("a", nullptr, 4), 0u);
    EXPECT_EQ(CsvSplitField("a", buffer, 0), 0u);
}

TEST(CsvField, SplitWalksALine)
{
    const char* line = "12,34";
    char buffer[16];
    const uint32_t first = CsvSplitField(line, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "12");
    EXPECT_EQ(CsvSplitField(line + first, buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "34");
}

struct PopCase
{
    const char* line;
    bool ok;
    const char* field;
    const char* rest;
};

TEST(CsvField, PopFieldTable)
{
    const PopCase cases[] = {
        {"x,y", true, "x", "y"},
        {"\"q\",r", true, "q", "r"},
        {"ab\"c,d\"e,f", true, "c,d", "e,f"}, // characters before the quote are dropped
        {"\"open", false, "", "\"open"},
        {"last", true, "last", ""},
        {"a\nb,c", true, "a", ""},
        {",z", true, "", "z"},
        {"", false, "", ""},
    };
    for (const PopCase& c : cases)
    {
        char line[64];
        std::strcpy(line, c.line);
        char field[kCsvFieldSize] = "stale";
        EXPECT_EQ(CsvPopField(line, field), c.ok) << c.line;
        if (c.ok)
        {
            EXPECT_STREQ(field, c.field) << c.line;
        }
        EXPECT_STREQ(line, c.rest) << c.line;
    }
}

TEST(CsvField, OverlongFieldIsCutNotOverflowed)
{
    std::string text(1000, '7');
    text += ",9";
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    char field[kCsvFieldSize + 8];
    std::memset(field, 'X', sizeof field);
    ASSERT_TRUE(CsvPopField(line.data(), field, kCsvFieldSize));
    EXPECT_EQ(std::strlen(field), kCsvFieldSize - 1);
    EXPECT_EQ(field[kCsvFieldSize], 'X');
    EXPECT_STREQ(line.data(), "9"); // the rest of the long field was skipped

    std::string quoted = "\"" + std::string(500, 'q') + "\",5";
    std::vector<char> line2(quoted.begin(), quoted.end());
    line2.push_back('\0');
    int32_t value = 0;
    ASSERT_TRUE(CsvParseIntField(&value, line2.data())); // 'q's parse as 0
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(CsvParseIntField(&value, line2.data()));
    EXPECT_EQ(value, 5);
}

TEST(CsvField, TypedParsers)
{
    char line[64] = "42,7";
    int32_t value = -1;
    ASSERT_TRUE(CsvParseIntField(&value, line));
    EXPECT_EQ(value, 42);
    EXPECT_STREQ(line, "7");

    std::strcpy(line, "70000,-1,ff,-1,99999999999,2.5");
    int16_t s = 0;
    ASSERT_TRUE(CsvParseShortField(&s, line));
    EXPECT_EQ(s, static_cast<int16_t>(70000 & 0xFFFF));
    uint16_t us = 0;
    ASSERT_TRUE(CsvParseUShortField(&us, line));
    EXPECT_EQ(us, 0xFFFF);
    uint32_t u = 0;
    ASSERT_TRUE(CsvParseUnsignedField(&u, line, 16));
    EXPECT_EQ(u, 0xFFu);
    ASSERT_TRUE(CsvParseUnsignedField(&u, line, 10));
    EXPECT_EQ(u, 0xFFFFFFFFu);
    ASSERT_TRUE(CsvParseUnsignedField(&u, line, 10)); // out of 32-bit range clamps
    EXPECT_EQ(u, 0xFFFFFFFFu);
    float f = 0;
    ASSERT_TRUE(CsvParseFloatField(&f, line));
    EXPECT_FLOAT_EQ(f, 2.5f);

    value = 123;
    EXPECT_FALSE(CsvParseIntField(&value, line)); // nothing left
    EXPECT_EQ(value, 123);
    EXPECT_FALSE(CsvParseIntField(nullptr, line));
    std::strcpy(line, "-3");
    uint32_t fromInt = 0;
    ASSERT_TRUE(CsvParseUIntField(&fromInt, line));
    EXPECT_EQ(fromInt, 0xFFFFFFFDu);
}
} // namespace
