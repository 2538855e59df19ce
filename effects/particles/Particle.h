// One particle of a running particle script: where it is, how it moves and looks, its age and the
// next event of its sequence's time line. Rates are per second and are applied by the emitter's
// particle step. Particles live in the particle manager's pool and are reset from a prototype.
#pragma once

#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class Particle
{
public:
    Particle() = default;
    virtual ~Particle() = default;
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;

    // Index, in its sequence's sorted events, of the next event to apply; the event count when
    // none is left.
    uint32_t nextEvent = 0;
    float scale = 1.0f;
    float scaleRate = 0.0f;
    float lifetime = 1.0f;
    float age = 0.0f;
    float eventTimer = 0.0f;
    float birthTime = 0.0f;
    float lastUpdateTime = 0.0f;
    float lastTimeStep = 0.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    float redRate = 0.0f;
    float greenRate = 0.0f;
    float blueRate = 0.0f;
    float alphaRate = 0.0f;
    NiPoint3 velocity{0.0f, 0.0f, 0.0f};
    NiPoint3 acceleration{0.0f, 0.0f, 0.0f};
    float thrust = 0.0f;
    float thrustRate = 0.0f;
    NiPoint3 position{0.0f, 0.0f, 0.0f};
    NiPoint3 previousPosition{0.0f, 0.0f, 0.0f};
    // Radians; the y component turns a point quad about the view axis.
    NiPoint3 rotation{0.0f, 0.0f, 0.0f};
    NiPoint3 rotationRate{0.0f, 0.0f, 0.0f};
    float length = 1.0f;
    float lengthRate = 0.0f;
};
