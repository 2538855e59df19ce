// The fourteen kinds of particle events. Scalar kinds set one property of the particle and its
// rate; Color sets the four channels, Velocity and Rotation three components each; EventTimer
// sets the particle's event timer, which makes a time line loop.
#pragma once

#include "effects/particles/ParticleEvent.h"

// An event holding a value of one range form; every kind can be faded.
template <class Range> class ParticleEventWithValue : public ParticleEvent
{
public:
    explicit ParticleEventWithValue(int32_t kind) : ParticleEvent(kind) {}

    bool CanFade() const override { return true; }
    const Range& GetValue() const { return m_value; }

protected:
    Range m_value;
};

// Scale, the colour channels, Alpha, VelocityX/Y/Z, Thrust and Length.
class ParticleEventScalar : public ParticleEventWithValue<ParticleRange>
{
public:
    explicit ParticleEventScalar(int32_t kind) : ParticleEventWithValue(kind) {}

    void Apply(Particle& particle) const override;
    bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) override;
};

class ParticleEventScale final : public ParticleEventScalar
{
public:
    ParticleEventScale() : ParticleEventScalar(kParticleEventScale) {}
};

class ParticleEventRedColor final : public ParticleEventScalar
{
public:
    ParticleEventRedColor() : ParticleEventScalar(kParticleEventRedColor) {}
};

class ParticleEventGreenColor final : public ParticleEventScalar
{
public:
    ParticleEventGreenColor() : ParticleEventScalar(kParticleEventGreenColor) {}
};

class ParticleEventBlueColor final : public ParticleEventScalar
{
public:
    ParticleEventBlueColor() : ParticleEventScalar(kParticleEventBlueColor) {}
};

class ParticleEventAlpha final : public ParticleEventScalar
{
public:
    ParticleEventAlpha() : ParticleEventScalar(kParticleEventAlpha) {}
};

class ParticleEventVelocityX final : public ParticleEventScalar
{
public:
    ParticleEventVelocityX() : ParticleEventScalar(kParticleEventVelocityX) {}
};

class ParticleEventVelocityY final : public ParticleEventScalar
{
public:
    ParticleEventVelocityY() : ParticleEventScalar(kParticleEventVelocityY) {}
};

class ParticleEventVelocityZ final : public ParticleEventScalar
{
public:
    ParticleEventVelocityZ() : ParticleEventScalar(kParticleEventVelocityZ) {}
};

class ParticleEventThrust final : public ParticleEventScalar
{
public:
    ParticleEventThrust() : ParticleEventScalar(kParticleEventThrust) {}
};

class ParticleEventLength final : public ParticleEventScalar
{
public:
    ParticleEventLength() : ParticleEventScalar(kParticleEventLength) {}
};

class ParticleEventEventTimer final : public ParticleEventWithValue<ParticleRange>
{
public:
    ParticleEventEventTimer() : ParticleEventWithValue(kParticleEventEventTimer) {}

    void Apply(Particle& particle) const override;
    bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) override;
};

class ParticleEventColor final : public ParticleEventWithValue<ParticleColorRange>
{
public:
    ParticleEventColor() : ParticleEventWithValue(kParticleEventColor) {}

    void Apply(Particle& particle) const override;
    bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) override;
};

// Velocity and Rotation.
class ParticleEventVector : public ParticleEventWithValue<ParticleVectorRange>
{
public:
    explicit ParticleEventVector(int32_t kind) : ParticleEventWithValue(kind) {}

    void Apply(Particle& particle) const override;
    bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) override;
};

class ParticleEventVelocity final : public ParticleEventVector
{
public:
    ParticleEventVelocity() : ParticleEventVector(kParticleEventVelocity) {}
};

class ParticleEventRotation final : public ParticleEventVector
{
public:
    ParticleEventRotation() : ParticleEventVector(kParticleEventRotation) {}
};
