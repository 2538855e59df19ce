// Colour records read from XML, the HSL model, blends, the sRGB transfer functions (scalar,
// triple, quadruple) and gamma tables, against worked values.
#include "assetdb/util/ColorRecords.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace tessmor;

namespace
{
float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Distance in units in the last place between two finite floats of the same sign.
int64_t UlpDistance(float a, float b)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof(ia));
    std::memcpy(&ib, &b, sizeof(ib));
    return std::llabs(static_cast<int64_t>(ia) - static_cast<int64_t>(ib));
}

#define EXPECT_WITHIN_ULP(actual, expected)                                                                  \
    EXPECT_LE(UlpDistance((actual), (expected)), 1) << (actual) << " vs " << (expected)

std::unique_ptr<TiXmlElement> Element(const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(document.RootElement()->Clone()));
}

TEST(SrgbTest, ScalarConversionsFollowTheTransferFunctions)
{
    EXPECT_EQ(SrgbToLinear(0.04045f), 0.04045f * 0.07739938f);
    EXPECT_WITHIN_ULP(SrgbToLinear(0.04045f), FromBits(0x3b4d2e31));
    EXPECT_WITHIN_ULP(SrgbToLinear(0.5f), FromBits(0x3e5b2d9b));
    EXPECT_WITHIN_ULP(SrgbToLinear(0.25f), FromBits(0x3d506374));
    EXPECT_WITHIN_ULP(LinearToSrgb(0.5f), FromBits(0x3f3c405a));
    EXPECT_WITHIN_ULP(LinearToSrgb(0.18f), FromBits(0x3eec36de));
    EXPECT_WITHIN_ULP(LinearToSrgb(0.0031308f), FromBits(0x3d25aed5));
    EXPECT_EQ(SrgbToLinear(1.0f), 1.0f);
    EXPECT_EQ(SrgbToLinear(2.5f), 2.5f);
    EXPECT_EQ(SrgbToLinear(-0.2f), 0.0f);
    EXPECT_EQ(SrgbToLinear(std::nanf("")), 0.0f);
    EXPECT_EQ(LinearToSrgb(std::nanf("")), 0.0f);
    EXPECT_EQ(LinearToSrgb(3.0f), 3.0f);
    EXPECT_EQ(LinearToSrgb(0.001f), 0.001f * 12.92f);
}

TEST(SrgbTest, TriplesAboveOneConvertAtTheBrightnessOfTheirLargestChannel)
{
    const float src[3] = {2.0f, 1.0f, 0.5f};
    float dst[3];
    SrgbToLinearRgb(dst, src);
    EXPECT_EQ(dst[0], 2.0f);
    EXPECT_WITHIN_ULP(dst[1], 0.42808232f);
    EXPECT_WITHIN_ULP(dst[2], 0.10175219f);
    EXPECT_WITHIN_ULP(dst[1], 2.0f * SrgbToLinear(0.5f));

    // The channel is multiplied by k = 1/m, not divided by m.
    const float seven[3] = {7.0f, 0.105f, 0.0f};
    float out[3];
    LinearToSrgbRgb(out, seven);
    const float k = 1.0f / 7.0f;
    EXPECT_EQ(out[1], LinearToSrgb(0.105f * k) * 7.0f);

    float inPlace[4] = {0.5f, 0.25f, 0.0f, 0.3f};
    SrgbToLinearRgba(inPlace, inPlace);
    EXPECT_WITHIN_ULP(inPlace[0], FromBits(0x3e5b2d9b));
    EXPECT_WITHIN_ULP(inPlace[1], FromBits(0x3d506374));
    EXPECT_EQ(inPlace[2], 0.0f);
    EXPECT_EQ(inPlace[3], 0.3f) << "alpha is copied";
    float back[4];
    LinearToSrgbRgba(back, inPlace);
    EXPECT_NEAR(back[0], 0.5f, 1e-6f);
    EXPECT_EQ(back[3], 0.3f);
}

TEST(HslTest, RgbToHslUsesFullValueHueAndLuma)
{
    struct Case
    {
        float r, g, b;
        float hue, saturation, luminance;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 0.2126f},
        {0, 0, 1, 0.6666667f, 1, 0.0722f},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {0, 1, 0, 0.33333334f, 1, 0.7152f},
        {1, 0, 0.5f, 11.0f / 12.0f, 1, 0.2126f + 0.0361f},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        float h, s, l;
        RgbToHsl(c.r, c.g, c.b, &h, &s, &l);
        EXPECT_NEAR(h, c.hue, 1e-6f);
        EXPECT_NEAR(s, c.saturation, 1e-6f);
        EXPECT_NEAR(l, c.luminance, 1e-6f);
    }
}

TEST(HslTest, HslToRgbScalesToTheLuminanceWithClampAndSrgbFlags)
{
    float r, g, b;
    HslToRgb(0, 1, 0.2126f, 0, &r, &g, &b);
    EXPECT_NEAR(r, 1.0f, 1e-6f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 0.0f);
    HslToRgb(0, 1, 0.5f, kHslClamp, &r, &g, &b);
    EXPECT_EQ(r, 1.0f);
    HslToRgb(0, 1, 0.5f, 0, &r, &g, &b);
    EXPECT_NEAR(r, 0.5f / 0.2126f, 1e-5f);
    HslToRgb(0.5f, 0, 0.25f, kHslGiveSrgb, &r, &g, &b);
    EXPECT_EQ(r, LinearToSrgb(0.25f));
    EXPECT_EQ(b, r);
    HslToRgb(0.5f, 0, 2.0f, kHslClamp, &r, &g, &b);
    EXPECT_EQ(g, 1.0f);
    HslToRgb(0, 1, 0.1f, kHslGiveSrgb, &r, &g, &b);
    EXPECT_EQ(r, LinearToSrgb(0.1f / 0.2126f));
    HslToRgb(0, 1, 0.5f, kHslGiveSrgb | kHslClamp, &r, &g, &b);
    EXPECT_EQ(r, 1.0f);

    // Round trip through both conversions, hue 1 or more wrapping.
    float h, s, l;
    RgbToHsl(0.2f, 0.6f, 0.4f, &h, &s, &l);
    HslToRgb(h + 1.0f, s, l, 0, &r, &g, &b);
    EXPECT_NEAR(r, 0.2f, 1e-5f);
    EXPECT_NEAR(g, 0.6f, 1e-5f);
    EXPECT_NEAR(b, 0.4f, 1e-5f);
    HslToRgb(-0.25f, 1, 0.5f, 0, &r, &g, &b);
    EXPECT_TRUE(std::isfinite(r) && std::isfinite(g) && std::isfinite(b)) << "a negative hue wraps";
}

TEST(HslTest, BlendsTakeTheShorterWayRoundTheHueCircle)
{
    const float from[4] = {0.9f, 0.2f, 0.4f, 0.0f};
    const float to[4] = {0.1f, 0.6f, 0.8f, 1.0f};
    float out[4];
    BlendHsl(out, from, to, 0.5f);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.4f, 1e-6f);
    BlendHsl(out, from, to, 0.25f);
    EXPECT_NEAR(out[0], 0.95f, 1e-6f);
    BlendHsla(out, from, to, 0.75f);
    EXPECT_NEAR(out[0], 0.05f, 1e-6f);
    EXPECT_NEAR(out[3], 0.75f, 1e-6f);
    BlendHsla(out, from, to, 0.0f);
    EXPECT_EQ(std::memcmp(out, from, sizeof(out)), 0);
    BlendHsla(out, from, to, 1.0f);
    EXPECT_EQ(std::memcmp(out, to, sizeof(out)), 0);
    float inPlace[3] = {0.2f, 0.0f, 0.0f};
    const float target[3] = {0.4f, 1.0f, 1.0f};
    BlendHsl(inPlace, inPlace, target, 0.5f);
    EXPECT_NEAR(inPlace[0], 0.3f, 1e-6f);
}

TEST(ColorRecordTest, LongNamesWinAndMissingComponentsClearTheirGroup)
{
    auto element = Element("<c red=\"0.5\" r=\"0.9\" g=\"0.25\" blue=\"x\" hue=\"0.3\" s=\"0.5\"/>");
    const ColorRecord record = ReadColorRecord(element.get());
    EXPECT_EQ(record.red, 0.5f);
    EXPECT_EQ(record.green, 0.25f);
    EXPECT_EQ(record.blue, 0.0f) << "a text that is not a number is 0 and still present";
    EXPECT_TRUE(record.hasRgb);
    EXPECT_FALSE(record.hasHsl);
    EXPECT_EQ(record.hue, 0.3f);
    EXPECT_EQ(record.luminance, 1.0f);
    EXPECT_FALSE(record.hasAlpha);

    const ColorRecord none = ReadColorRecord(nullptr);
    EXPECT_FALSE(none.hasRgb || none.hasHsl || none.hasAlpha);
    EXPECT_EQ(none.red, 1.0f);
}

TEST(ColorRecordTest, HslReadsConvertRgbOnlyWhenHslIsIncomplete)
{
    float hsl[3];
    auto rgb = Element("<c r=\"1\" g=\"0\" b=\"0\"/>");
    EXPECT_TRUE(ReadHslColor(rgb.get(), hsl));
    EXPECT_EQ(hsl[0], 0.0f);
    EXPECT_EQ(hsl[1], 1.0f);
    EXPECT_NEAR(hsl[2], 0.2126f, 1e-7f);

    auto both = Element("<c r=\"1\" g=\"0\" b=\"0\" h=\"0.5\" s=\"0.25\" l=\"0.75\"/>");
    EXPECT_TRUE(ReadHslColor(both.get(), hsl));
    EXPECT_EQ(hsl[0], 0.5f);
    EXPECT_EQ(hsl[1], 0.25f);
    EXPECT_EQ(hsl[2], 0.75f);

    auto partial = Element("<c red=\"1\" green=\"1\"/>");
    EXPECT_FALSE(ReadHslColor(partial.get(), hsl));
    EXPECT_EQ(hsl[0], 0.0f);
    EXPECT_EQ(hsl[1], 0.0f);
    EXPECT_EQ(hsl[2], 1.0f);

    float hsla[4] = {9, 9, 9, 9};
    EXPECT_FALSE(ReadHslaColor(nullptr, hsla));
    EXPECT_EQ(hsla[0], 0.0f);
    EXPECT_EQ(hsla[2], 1.0f);
    EXPECT_EQ(hsla[3], 1.0f);
    auto withAlpha = Element("<c hue=\"0.1\" saturation=\"0.2\" luminance=\"0.3\" alpha=\"0.4\"/>");
    EXPECT_TRUE(ReadHslaColor(withAlpha.get(), hsla));
    EXPECT_EQ(hsla[3], 0.4f);
    auto noAlpha = Element("<c hue=\"0.1\" saturation=\"0.2\" luminance=\"0.3\"/>");
    EXPECT_FALSE(ReadHslaColor(noAlpha.get(), hsla));
    EXPECT_EQ(hsla[0], 0.1f);
    EXPECT_EQ(hsla[3], 1.0f);
}

TEST(ColorRecordTest, LightSourceWordsIgnoreCase)
{
    EXPECT_EQ(ParseLightSource("SUN"), kLightSourceSun);
    EXPECT_EQ(ParseLightSource("Moon"), kLightSourceMoon);
    EXPECT_EQ(ParseLightSource("star"), kLightSourceNone);
    EXPECT_EQ(ParseLightSource(nullptr), kLightSourceNone);
}

TEST(GammaLookupTest, TablesHoldIOver255ToTheGammaAndKeepTheCallerWords)
{
    const uint32_t words[4] = {1, 2, 3, 4};
    const GammaLookup lookup(words, 2.2f);
    EXPECT_EQ(lookup.words[3], 4u);
    EXPECT_EQ(lookup.gamma, 2.2f);
    EXPECT_EQ(lookup.cleared[7], 0.0f);
    EXPECT_EQ(lookup.table[0], 0.0f);
    EXPECT_EQ(lookup.table[255], static_cast<float>(std::pow(static_cast<double>(255 * 0.003921569f), 2.2f)));
    EXPECT_NEAR(lookup.table[128], std::pow(128.0 / 255.0, 2.2), 1e-6);
    const uint32_t more[7] = {7, 6, 5, 4, 3, 2, 1};
    const GammaLookupEx ex(more, 1.0f);
    EXPECT_EQ(ex.words[6], 1u);
    EXPECT_EQ(ex.cleared[19], 0.0f);
    EXPECT_NEAR(ex.table[51], 0.2f, 1e-6f);
}
} // namespace
