// Colours of the asset database: reading a colour from an XML element's attributes, the
// hue/saturation/luminance model the sky records keep, blends, the sRGB transfer functions
// (also the shader library's sRGB colour space and fog colour) and gamma lookup tables.
#pragma once

#include <cstdint>

class TiXmlElement;

namespace tessmor
{
// What reading an element yields; a group flag is false when any of its components is absent.
struct ColorRecord
{
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float hue = 0.0f;
    float saturation = 0.0f;
    float luminance = 1.0f;
    float alpha = 1.0f;
    bool hasRgb = false;
    bool hasHsl = false;
    bool hasAlpha = false;
};

// Light source codes.
constexpr int32_t kLightSourceNone = 0;
constexpr int32_t kLightSourceSun = 1;
constexpr int32_t kLightSourceMoon = 2;

// HslToRgb flags.
constexpr uint8_t kHslClamp = 0x1;
constexpr uint8_t kHslGiveSrgb = 0x2;

int32_t ParseLightSource(const char* text);

ColorRecord ReadColorRecord(const TiXmlElement* element);
// Hue, saturation, luminance into `hsl`; true when the element gave a whole HSL or RGB colour.
bool ReadHslColor(const TiXmlElement* element, float* hsl);
// The same plus alpha (always written); true when the colour and the alpha were both given.
bool ReadHslaColor(const TiXmlElement* element, float* hsla);

float SrgbToLinear(float x);
float LinearToSrgb(float x);
// Every destination may be its source; all three (four) destination components are written.
void SrgbToLinearRgb(float* dst, const float* src);
void LinearToSrgbRgb(float* dst, const float* src);
void SrgbToLinearRgba(float* dst, const float* src);
void LinearToSrgbRgba(float* dst, const float* src);

void RgbToHsl(float red, float green, float blue, float* hue, float* saturation, float* luminance);
void HslToRgb(float hue, float saturation, float luminance, uint8_t flags, float* red, float* green,
              float* blue);

void BlendHsl(float* dst, const float* from, const float* to, float t);
void BlendHsla(float* dst, const float* from, const float* to, float t);

void CopyColor3(float* dst, const float* src);
void CopyColor4(float* dst, const float* src);

// Table entry i is (i / 255) raised to the gamma; the caller's words are kept as given.
struct GammaLookup
{
    GammaLookup(const uint32_t (&callerWords)[4], float gammaExponent);

    uint32_t words[4];
    float gamma;
    float cleared[8];
    float table[256];
};

struct GammaLookupEx
{
    GammaLookupEx(const uint32_t (&callerWords)[7], float gammaExponent);

    uint32_t words[7];
    float gamma;
    float cleared[20];
    float table[256];
};
} // namespace tessmor
