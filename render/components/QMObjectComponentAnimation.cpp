// The animated graphics components' alpha, hue and colour.
#include "render/components/QMObjectComponentAnimation.h"

#include "render/components/HueManager.h"

void QMObjectComponentAnimation::SetAlpha(float alpha)
{
    m_alpha = ClampAlpha(alpha);
}

void QMObjectComponentAnimation::SetHue(uint16_t hue)
{
    // The representative colour, never a ramp entry: hue ids run far past a ramp's 256 entries.
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;
    HueManager::GetHueColor(hue, red, green, blue, alpha);
    ApplyColour(NiColorA(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                         static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f),
                true);
}

void QMObjectComponentAnimation::SetColour(bool useGiven, const NiColorA& colour)
{
    ApplyColour(useGiven ? colour : m_baseColour, false);
}
