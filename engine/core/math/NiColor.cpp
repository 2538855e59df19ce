// Colour clamping and scaling.
#include "engine/core/math/NiColor.h"

#include <algorithm>

namespace
{
void ClampAbove(float& v)
{
    if (v > 1.0f)
        v = 1.0f;
}

void ScaleRgb(float& r, float& g, float& b)
{
    const float largest = std::max({r, g, b});
    if (largest > 1.0f)
    {
        const float inverse = 1.0f / largest;
        r *= inverse;
        g *= inverse;
        b *= inverse;
    }
}
} // namespace

void NiColor::Clamp()
{
    ClampAbove(r);
    ClampAbove(g);
    ClampAbove(b);
}

void NiColor::Scale()
{
    ScaleRgb(r, g, b);
}

void NiColorA::Clamp()
{
    ClampAbove(r);
    ClampAbove(g);
    ClampAbove(b);
    ClampAbove(a);
}

void NiColorA::Scale()
{
    ScaleRgb(r, g, b);
    ClampAbove(a);
}
