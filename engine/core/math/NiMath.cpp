// Clamped inverse trigonometry, the fast arctangent and the table-driven square root.
#include "engine/core/math/NiMath.h"

#include <array>
#include <bit>
#include <cmath>

float NiASin(float x)
{
    if (x <= -1.0f)
        return -NI_HALF_PI;
    if (x >= 1.0f)
        return NI_HALF_PI;
    return std::asin(x);
}

float NiACos(float x)
{
    if (x <= -1.0f)
        return NI_PI;
    if (x >= 1.0f)
        return 0.0f;
    return std::acos(x);
}

void NiSinCos(float angle, float& sine, float& cosine)
{
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

float SinF(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

namespace
{
// The polynomial arctangent of |t| <= 1.
float ATanPoly(float t)
{
    const float t2 = t * t;
    return t * (0.999866f + t2 * (-0.3302995f + t2 * (0.180141f + t2 * (-0.085133f + t2 * 0.0208351f))));
}
} // namespace

float NiFastATan2(float y, float x)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;

    float result;
    if (std::fabs(x) < std::fabs(y))
    {
        if (x == 0.0f)
            return y > 0.0f ? NI_HALF_PI : -NI_HALF_PI;
        const float ratio = x / y;
        result = ratio > 0.0f ? NI_HALF_PI - ATanPoly(ratio) : -NI_HALF_PI - ATanPoly(ratio);
    }
    else
    {
        if (y == 0.0f)
            return x > 0.0f ? 0.0f : NI_PI;
        result = ATanPoly(y / x);
    }

    if (y < 0.0f && x < 0.0f)
        result -= NI_PI;
    else if (y > 0.0f && x < 0.0f)
        result += NI_PI;
    return result;
}

const uint32_t* NiFastSqrtTable()
{
    static const std::array<uint32_t, 256> table = []
    {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 128; ++i)
        {
            const float low = std::sqrt(std::bit_cast<float>(0x3F800000u | (i << 16)));
            const float high = std::sqrt(std::bit_cast<float>(0x40000000u | (i << 16)));
            entries[i] = std::bit_cast<uint32_t>(low) & 0x7FFFFF;
            entries[128 + i] = std::bit_cast<uint32_t>(high) & 0x7FFFFF;
        }
        return entries;
    }();
    return table.data();
}

float NiFastSqrt(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    // An odd biased exponent is an even power of two: the root of 1.m; otherwise of 2 * 1.m.
    const uint32_t index = ((bits >> 16) & 0x7F) | ((exponent & 1) ? 0 : 128);
    const uint32_t rootExponent = (exponent + 127) >> 1;
    return std::bit_cast<float>((rootExponent << 23) | NiFastSqrtTable()[index]);
}
