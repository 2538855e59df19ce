// Colour reading, the HSL model, blends, sRGB transfer functions and gamma tables.
#include "assetdb/util/ColorRecords.h"

#include "core/text/StringCompare.h"
#include "core/text/StringParse.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

namespace tessmor
{
namespace
{
constexpr float kOneThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;

// One component: the long attribute name first, the short one only when the long is absent.
// An absent component clears its group flag and keeps its default.
void ReadComponent(const TiXmlElement* element, const char* longName, const char* shortName, float& value,
                   bool& groupFlag)
{
    const char* text = element->Attribute(longName);
    if (text == nullptr)
        text = element->Attribute(shortName);
    if (text == nullptr)
    {
        groupFlag = false;
        return;
    }
    value = static_cast<float>(ParseFloat(text));
}

// The triple forms convert an over-range colour at the brightness of its largest channel, so
// its hue survives.
template <float (*Transfer)(float)> void ConvertTriple(float* dst, const float* src)
{
    const float red = src[0];
    const float green = src[1];
    const float blue = src[2];
    float m = red;
    if (green > m)
        m = green;
    if (blue > m)
        m = blue;
    if (m > 1.0f)
    {
        const float k = 1.0f / m;
        dst[0] = Transfer(red * k) * m;
        dst[1] = Transfer(green * k) * m;
        dst[2] = Transfer(blue * k) * m;
        return;
    }
    dst[0] = Transfer(red);
    dst[1] = Transfer(green);
    dst[2] = Transfer(blue);
}

void FillGammaTable(float (&table)[256], float gamma)
{
    for (int i = 0; i < 256; ++i)
        table[i] =
            static_cast<float>(std::pow(static_cast<double>(static_cast<float>(i) * 0.003921569f), gamma));
}
} // namespace

int32_t ParseLightSource(const char* text)
{
    if (text == nullptr)
        return kLightSourceNone;
    if (StrIEquals(text, "sun"))
        return kLightSourceSun;
    if (StrIEquals(text, "moon"))
        return kLightSourceMoon;
    return kLightSourceNone;
}

ColorRecord ReadColorRecord(const TiXmlElement* element)
{
    ColorRecord record;
    if (element == nullptr)
        return record;
    record.hasRgb = true;
    record.hasHsl = true;
    record.hasAlpha = true;
    ReadComponent(element, "red", "r", record.red, record.hasRgb);
    ReadComponent(element, "green", "g", record.green, record.hasRgb);
    ReadComponent(element, "blue", "b", record.blue, record.hasRgb);
    ReadComponent(element, "hue", "h", record.hue, record.hasHsl);
    ReadComponent(element, "saturation", "s", record.saturation, record.hasHsl);
    ReadComponent(element, "luminance", "l", record.luminance, record.hasHsl);
    ReadComponent(element, "alpha", "a", record.alpha, record.hasAlpha);
    return record;
}

namespace
{
void StoreHsl(const ColorRecord& record, float* hsl)
{
    if (record.hasRgb && !record.hasHsl)
    {
        RgbToHsl(record.red, record.green, record.blue, &hsl[0], &hsl[1], &hsl[2]);
        return;
    }
    hsl[0] = record.hue;
    hsl[1] = record.saturation;
    hsl[2] = record.luminance;
}
} // namespace

bool ReadHslColor(const TiXmlElement* element, float* hsl)
{
    const ColorRecord record = ReadColorRecord(element);
    StoreHsl(record, hsl);
    return record.hasHsl || record.hasRgb;
}

bool ReadHslaColor(const TiXmlElement* element, float* hsla)
{
    const ColorRecord record = ReadColorRecord(element);
    StoreHsl(record, hsla);
    hsla[3] = record.alpha;
    return (record.hasHsl || record.hasRgb) && record.hasAlpha;
}

float SrgbToLinear(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    if (x >= 1.0f)
        return x;
    if (x > 0.04045f)
        return static_cast<float>(std::pow(static_cast<double>((x + 0.055f) * 0.94786733f), 2.4));
    return x * 0.07739938f;
}

float LinearToSrgb(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    if (x >= 1.0f)
        return x;
    if (x > 0.0031308f)
    {
        const float p =
            static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(0.41666666f)));
        return 1.055f * p - 0.055f;
    }
    return x * 12.92f;
}

void SrgbToLinearRgb(float* dst, const float* src)
{
    ConvertTriple<SrgbToLinear>(dst, src);
}

void LinearToSrgbRgb(float* dst, const float* src)
{
    ConvertTriple<LinearToSrgb>(dst, src);
}

void SrgbToLinearRgba(float* dst, const float* src)
{
    const float alpha = src[3];
    ConvertTriple<SrgbToLinear>(dst, src);
    dst[3] = alpha;
}

void LinearToSrgbRgba(float* dst, const float* src)
{
    const float alpha = src[3];
    ConvertTriple<LinearToSrgb>(dst, src);
    dst[3] = alpha;
}

void RgbToHsl(float red, float green, float blue, float* hue, float* saturation, float* luminance)
{
    float max = red;
    if (green > max)
        max = green;
    if (blue > max)
        max = blue;
    float min = green < red ? green : red;
    if (blue < min)
        min = blue;

    *luminance = red * 0.2126f + green * 0.7152f + blue * 0.0722f;
    *saturation = max > 0.0f ? (max - min) / max : 0.0f;
    if (max - min > 0.0f)
    {
        const float e = 6.0f * (max - min);
        float h;
        if (max == red)
            h = (green - blue) / e;
        else if (max == green)
            h = (blue - red) / e + kOneThird;
        else
            h = (red - green) / e + kTwoThirds;
        *hue = h - std::floor(h);
    }
    else
    {
        *hue = 0.0f;
    }
}

void HslToRgb(float hue, float saturation, float luminance, uint8_t flags, float* red, float* green,
              float* blue)
{
    const bool clamp = (flags & kHslClamp) != 0;
    const bool giveSrgb = (flags & kHslGiveSrgb) != 0;
    if (!(saturation > 0.0f))
    {
        float grey = luminance;
        if (clamp && luminance > 1.0f)
            grey = 1.0f;
        else if (giveSrgb)
            grey = LinearToSrgb(luminance);
        *red = *green = *blue = grey;
        return;
    }

    const float s6 = hue * 6.0f;
    const float whole = std::floor(s6);
    // A negative hue is outside the model; it wraps around the circle like a hue of 1 or more.
    int sector = static_cast<int>(whole) % 6;
    if (sector < 0)
        sector += 6;
    const float f = s6 - whole;
    const float p = 1.0f - saturation;
    const float q = 1.0f - saturation * f;
    const float t = 1.0f - saturation * (1.0f - f);
    float r = 1.0f, g = 1.0f, b = 1.0f;
    switch (sector)
    {
    case 0:
        r = 1.0f, g = t, b = p;
        break;
    case 1:
        r = q, g = 1.0f, b = p;
        break;
    case 2:
        r = p, g = 1.0f, b = t;
        break;
    case 3:
        r = p, g = q, b = 1.0f;
        break;
    case 4:
        r = t, g = p, b = 1.0f;
        break;
    default:
        r = 1.0f, g = p, b = q;
        break;
    }

    const float k = luminance / (0.0722f * b + 0.7152f * g + 0.2126f * r);
    if (!giveSrgb)
    {
        if (clamp && k > 1.0f)
        {
            *red = r, *green = g, *blue = b;
            return;
        }
        *red = k * r, *green = k * g, *blue = k * b;
        return;
    }
    if (k > 1.0f)
    {
        r = LinearToSrgb(r), g = LinearToSrgb(g), b = LinearToSrgb(b);
        if (clamp)
        {
            *red = r, *green = g, *blue = b;
            return;
        }
        *red = r * k, *green = g * k, *blue = b * k;
        return;
    }
    *red = LinearToSrgb(k * r);
    *green = LinearToSrgb(k * g);
    *blue = LinearToSrgb(k * b);
}

namespace
{
// The blend of `count` components; the hue goes the shorter way around the circle.
void Blend(float* dst, const float* from, const float* to, float t, int count)
{
    if (!(t > 0.0f))
    {
        std::memmove(dst, from, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    if (!(1.0f - t > 0.0f))
    {
        std::memmove(dst, to, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    const float d = to[0] - from[0];
    float h = from[0] + d * t;
    if (std::fabs(d) > 0.5f)
    {
        h += d > 0.0f ? 1.0f - t : t;
        if (h > 1.0f)
            h -= 1.0f;
    }
    for (int i = 1; i < count; ++i)
        dst[i] = from[i] * (1.0f - t) + to[i] * t;
    dst[0] = h;
}
} // namespace

void BlendHsl(float* dst, const float* from, const float* to, float t)
{
    Blend(dst, from, to, t, 3);
}

void BlendHsla(float* dst, const float* from, const float* to, float t)
{
    Blend(dst, from, to, t, 4);
}

void CopyColor3(float* dst, const float* src)
{
    std::memmove(dst, src, sizeof(float) * 3);
}

void CopyColor4(float* dst, const float* src)
{
    std::memmove(dst, src, sizeof(float) * 4);
}

GammaLookup::GammaLookup(const uint32_t (&callerWords)[4], float gammaExponent)
    : gamma(gammaExponent), cleared{}
{
    std::memcpy(words, callerWords, sizeof(words));
    FillGammaTable(table, gammaExponent);
}

GammaLookupEx::GammaLookupEx(const uint32_t (&callerWords)[7], float gammaExponent)
    : gamma(gammaExponent), cleared{}
{
    std::memcpy(words, callerWords, sizeof(words));
    FillGammaTable(table, gammaExponent);
}
} // namespace tessmor
