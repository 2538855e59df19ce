// The randomised values of particle scripts: (minimum, maximum) pairs of numbers, integers,
// vectors and colours, drawn when used from the process's shared Mersenne twister, and the cel
// and collision set-ups. A range whose bounds are equal draws nothing from the generator.
#pragma once

#include "engine/core/math/NiPoint3.h"

#include <cstdint>

struct ParticleRange
{
    float minimum = 0.0f;
    float maximum = 0.0f;

    // The minimum when both bounds are equal, else minimum + (maximum - minimum) x r with r a
    // uniform draw in [0, 1]: between the bounds in either order.
    float Draw() const;
};

struct ParticleIntRange
{
    uint32_t minimum = 0;
    uint32_t maximum = 0;

    // Drawn as a number range over the bounds and truncated toward zero.
    uint32_t Draw() const;
};

struct ParticleVectorRange
{
    NiPoint3 minimum{0.0f, 0.0f, 0.0f};
    NiPoint3 maximum{0.0f, 0.0f, 0.0f};

    // Each component by itself, x first.
    NiPoint3 Draw() const;
    void Scale(float factor);
};

struct ParticleColor
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct ParticleColorRange
{
    ParticleColor minimum;
    ParticleColor maximum;

    // Each channel by itself, red first.
    ParticleColor Draw() const;
};

// How the particle drawing animates a quad's texture through a grid of cels.
struct ParticleCelSetup
{
    uint16_t celCount = 1;
    float celWidth = 0.0f;
    float celHeight = 0.0f;
    uint8_t columns = 1;
    uint8_t fifth = 1;
    float framesPerSecond = 0.0f;
    bool loops = false;
};

enum ParticleCollisionMode : int32_t
{
    kCollisionNone = 0,
    kCollisionStop = 13,
    kCollisionReflect = 14
};

struct ParticleCollisionSetup
{
    int32_t mode = kCollisionNone;
    ParticleRange absorption;
};

// The uniform draw in [0, 1] every range uses: the generator's next word x 2^-32 scaled to 1.
float DrawParticleUnit();
