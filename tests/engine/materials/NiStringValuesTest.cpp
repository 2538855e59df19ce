// Value strings: what each parser accepts, what it writes on failure, and the written forms.
#include "engine/materials/NiString.h"

#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace
{
using StringValuesTest = EngineTest;

TEST_F(StringValuesTest, BooleansReadTrueOrFalseInAnyCaseAfterBlanks)
{
    struct Case
    {
        const char* text;
        bool ok;
        bool value;
    };
    const Case cases[] = {
        {"true", true, true},  {"FALSE", true, false},     {" \t TrUe", true, true},
        {"true)", true, true}, {"true story", true, true}, {"falsehood", true, false},
        {"tru", false, false}, {"(true)", false, false},   {"yes", false, false},
        {"1", false, false},   {"", false, false},         {nullptr, false, false},
        {"   ", false, false}, {"fals", false, false},
    };
    for (const Case& c : cases)
    {
        bool value = !c.value; // must stay untouched on failure
        const bool sentinel = value;
        EXPECT_EQ(NiString(c.text).ToBool(value), c.ok) << (c.text ? c.text : "(none)");
        EXPECT_EQ(value, c.ok ? c.value : sentinel) << (c.text ? c.text : "(none)");
    }
    EXPECT_TRUE(NiString::ToBoolOrFalse(NiString("True")));
    EXPECT_FALSE(NiString::ToBoolOrFalse(NiString("maybe")));
    EXPECT_FALSE(NiString::ToBoolOrFalse(NiString("false")));
}

TEST_F(StringValuesTest, NumbersReadAsTheCLibraryReadsThemAndZeroNeedsAZeroOrMinus)
{
    struct FloatCase
    {
        const char* text;
        bool ok;
        float value;
    };
    const FloatCase floats[] = {
        {"0", true, 0.0f},     {"-0", true, -0.0f},       {"x0", true, 0.0f},
        {"abc", false, 0.0f},  {".", false, 0.0f},        {"1e3", true, 1000.0f},
        {"2.5kg", true, 2.5f}, {"  -1.25", true, -1.25f}, {"", false, 0.0f},
    };
    for (const FloatCase& c : floats)
    {
        float value = 99.0f;
        EXPECT_EQ(NiString(c.text).ToFloat(value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << "written also on failure: " << c.text;
    }
    float untouched = 99.0f;
    EXPECT_FALSE(NiString().ToFloat(untouched));
    EXPECT_EQ(untouched, 99.0f);

    struct IntCase
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    const IntCase ints[] = {
        {"-", true, 0},
        {"42abc", true, 42},
        {" -17", true, -17},
        {"zero", false, 0},
        {"0", true, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", true, 2147483647},
        {"99999999999999999999", true, 2147483647},
        {"-2147483649", true, -2147483647 - 1},
    };
    for (const IntCase& c : ints)
    {
        int32_t value = 5;
        EXPECT_EQ(NiString(c.text).ToInt(value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(StringValuesTest, VectorsAndColoursReadTheirTokensInOrder)
{
    NiPoint3 point(9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(NiString("(1.5, -2, 3e1)").ToPoint3(point));
    EXPECT_EQ(point, NiPoint3(1.5f, -2.0f, 30.0f));
    EXPECT_TRUE(NiString("4 5\t6 trailing words").ToPoint3(point));
    EXPECT_EQ(point, NiPoint3(4.0f, 5.0f, 6.0f));

    point = NiPoint3(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(NiString("(7, 8)").ToPoint3(point)) << "two numbers";
    EXPECT_EQ(point, NiPoint3(7.0f, 8.0f, 9.0f)) << "x and y written";
    EXPECT_FALSE(NiString("(1, abc, 3)").ToPoint3(point));
    EXPECT_FALSE(NiString("").ToPoint3(point));

    NiColor rgb;
    EXPECT_TRUE(NiString("#RGB(0.25, 0.5, 1)").ToRGB(rgb));
    EXPECT_EQ(rgb, NiColor(0.25f, 0.5f, 1.0f));
    EXPECT_FALSE(NiString("#rgb(0.25, 0.5, 1)").ToRGB(rgb)) << "the marker is in capitals";
    EXPECT_FALSE(NiString("(0.25, 0.5, 1)").ToRGB(rgb));
    EXPECT_FALSE(NiString("#RGB(0.25, 2, 1)").ToRGB(rgb));
    EXPECT_FALSE(NiString("#RGB(-0.5, 0, 1)").ToRGB(rgb));
    EXPECT_FALSE(NiString("#RGBA(0.1, 0.2, 0.3, 0.4)").ToRGB(rgb));

    NiColorA rgba;
    EXPECT_TRUE(NiString("#RGBA 0.1 0.2 0.3 0.4").ToRGBA(rgba));
    EXPECT_EQ(rgba, NiColorA(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FALSE(NiString("#RGBA(0.1, 0.2, 0.3, 1.5)").ToRGBA(rgba));
    EXPECT_EQ(rgba, NiColorA(0.1f, 0.2f, 0.3f, 1.5f)) << "the values read are kept, 1.5 included";
    EXPECT_FALSE(NiString("#RGB(0.1, 0.2, 0.3)").ToRGBA(rgba));
}

TEST_F(StringValuesTest, WrittenFormsReadBack)
{
    EXPECT_STREQ(NiString::FromBool(true).c_str(), "TRUE");
    EXPECT_STREQ(NiString::FromBool(false).c_str(), "FALSE");
    EXPECT_STREQ(NiString::FromInt(-2147483647 - 1).c_str(), "-2147483648");
    EXPECT_STREQ(NiString::FromFloat(0.5f).c_str(), "0.500000");
    EXPECT_STREQ(NiString::FromPoint3(NiPoint3(1.0f, 2.0f, 3.0f)).c_str(), "(1.000000, 2.000000, 3.000000)");
    EXPECT_STREQ(NiString::FromRGB(NiColor(0.0f, 0.5f, 1.0f)).c_str(), "#RGB(0.000000, 0.500000, 1.000000)");
    EXPECT_STREQ(NiString::FromRGBA(NiColorA(0.0f, 0.25f, 0.5f, 1.0f)).c_str(),
                 "#RGBA(0.000000, 0.250000, 0.500000, 1.000000)");

    const NiPoint3 point(-1.5f, 0.125f, 1000.0f);
    NiPoint3 readPoint;
    EXPECT_TRUE(NiString::FromPoint3(point).ToPoint3(readPoint));
    EXPECT_EQ(readPoint, point);
    const NiColorA colour(0.1f, 0.2f, 0.3f, 0.4f);
    NiColorA readColour;
    EXPECT_TRUE(NiString::FromRGBA(colour).ToRGBA(readColour));
    EXPECT_NEAR(readColour.r, colour.r, 1e-6f);
    EXPECT_NEAR(readColour.a, colour.a, 1e-6f);
    NiColor readRgb;
    EXPECT_TRUE(NiString::FromRGB(NiColor(1.0f, 0.0f, 0.75f)).ToRGB(readRgb));
    EXPECT_EQ(readRgb, NiColor(1.0f, 0.0f, 0.75f));
    int32_t readInt = 0;
    EXPECT_TRUE(NiString::FromInt(-73).ToInt(readInt));
    EXPECT_EQ(readInt, -73);

    // A huge float fills more than its buffer holds: the text is cut, never overrun.
    const NiString huge = NiString::FromPoint3(NiPoint3(3.0e38f, 3.0e38f, 3.0e38f));
    EXPECT_EQ(huge.Length(), 127u);
}

TEST_F(StringValuesTest, ParsingIgnoresTheProcessNumberLocale)
{
    // A decimal-comma locale, when the system has one, must not change what is read.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    float value = 0.0f;
    const bool read = NiString("2.5").ToFloat(value);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(read);
    EXPECT_EQ(value, 2.5f);
}
} // namespace
