// Attribute text conversion shared by every template reader.
#include "ui/definitions/TemplateValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
struct IntegerCase
{
    const char* text;
    int32_t expected;
};

TEST(TemplateValuesTest, IntegersAreBaseTenPrefixesClampedToThirtyTwoBits)
{
    const IntegerCase cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  -7", -7},
        {"+5", 5},
        {"--3", 0},
        {"0x10", 0},
        {"010", 10},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"2147483648", std::numeric_limits<int32_t>::max()},
        {"-2147483649", std::numeric_limits<int32_t>::min()},
        {"99999999999999999999999", std::numeric_limits<int32_t>::max()},
        {"3.9", 3},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(CorvUi::ParseInteger(c.text), c.expected) << '"' << c.text << '"';
}

struct RealCase
{
    const char* text;
    float expected;
};

TEST(TemplateValuesTest, RealsAreDecimalPrefixesAndNothingReadableIsZero)
{
    const RealCase cases[] = {
        {".5", 0.5f},  {"1e2", 100.0f}, {"-2.5x", -2.5f}, {"abc", 0.0f},  {"", 0.0f},  {"0x10", 0.0f},
        {"inf", 0.0f}, {"nan", 0.0f},   {"1e", 1.0f},     {"  3.", 3.0f}, {".", 0.0f}, {"+.25E1", 2.5f},
    };
    for (const RealCase& c : cases)
        EXPECT_FLOAT_EQ(CorvUi::ParseReal(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TemplateValuesTest, OnlyTrueInAnyCaseIsTrue)
{
    for (const char* text : {"true", "TRUE", "True", "tRuE"})
        EXPECT_TRUE(CorvUi::ParseBool(text)) << text;
    for (const char* text : {"1", "yes", "on", "truex", " true", "", "false"})
        EXPECT_FALSE(CorvUi::ParseBool(text)) << text;
}
} // namespace
