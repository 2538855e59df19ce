// Drawing particle-script ranges from the shared Mersenne twister.
#include "effects/particles/ParticleRange.h"

#include "core/threads/MersenneTwister.h"

namespace
{
// 1 / (2^32 - 1): the generator's largest word gives exactly 1.
constexpr double kUnitScale = 2.3283064370807974e-10;

float DrawBetween(float minimum, float maximum)
{
    if (minimum == maximum)
    {
        return minimum;
    }
    return minimum + (maximum - minimum) * DrawParticleUnit();
}
} // namespace

float DrawParticleUnit()
{
    return static_cast<float>(static_cast<double>(GetRandom().RandInt()) * kUnitScale);
}

float ParticleRange::Draw() const
{
    return DrawBetween(minimum, maximum);
}

uint32_t ParticleIntRange::Draw() const
{
    const float value = DrawBetween(static_cast<float>(minimum), static_cast<float>(maximum));
    // Both bounds are at most 2^32 - 1, so is every value between them; the float of the top
    // bound rounds up to 2^32, which the conversion could not hold.
    return value >= 4294967295.0f ? 4294967295u : static_cast<uint32_t>(value);
}

NiPoint3 ParticleVectorRange::Draw() const
{
    const float x = DrawBetween(minimum.x, maximum.x);
    const float y = DrawBetween(minimum.y, maximum.y);
    const float z = DrawBetween(minimum.z, maximum.z);
    return {x, y, z};
}

void ParticleVectorRange::Scale(float factor)
{
    minimum *= factor;
    maximum *= factor;
}

ParticleColor ParticleColorRange::Draw() const
{
    ParticleColor color;
    color.r = DrawBetween(minimum.r, maximum.r);
    color.g = DrawBetween(minimum.g, maximum.g);
    color.b = DrawBetween(minimum.b, maximum.b);
    color.a = DrawBetween(minimum.a, maximum.a);
    return color;
}
