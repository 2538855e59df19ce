// The fourteen kinds of particle events. Scalar kinds set one property of the particle and its
// rate; Color sets the four channels, Velocity and Rotation three components each; EventTimer
// sets the particle's event timer, which makes a time line loop.
#pragma once

#include "effects/particles/ParticleEvent.h"

// Scale, the colour channels, Alpha, VelocityX/Y/Z, Thrust and Length.
class ParticleEventScalar : public ParticleEvent
{
public:
    explicit ParticleEventScalar(int32_t kind) : ParticleEvent(kind) {}

    void Apply(Particle& particle) const override;
    bool CanFade() const override { return true; }
    bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) override;

    const ParticleRange& GetValue() const { return m_value; }

private:
    ParticleRange m_value;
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

class ParticleEventEventTimer final : public ParticleEvent
{
public:
    ParticleEventEventTimer() : ParticleEvent(kParticleEventEventTimer) {}

    void Apply(Particle& particle) const override;
    bool CanFade() const override { return true; }
    bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) override;

    const ParticleRange& GetValue() const { return m_value; }

private:
    ParticleRange m_value;
};

class ParticleEventColor final : public ParticleEvent
{
public:
    ParticleEventColor() : ParticleEvent(kParticleEventColor) {}

    void Apply(Particle& particle) const override;
    bool CanFade() const override { return true; }
    bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) override;

    const ParticleColorRange& GetValue() const { return m_value; }

private:
    ParticleColorRange m_value;
};

// Velocity and Rotation.
class ParticleEventVector : public ParticleEvent
{
public:
    explicit ParticleEventVector(int32_t kind) : ParticleEvent(kind) {}

    void Apply(Particle& particle) const override;
    bool CanFade() const override { return true; }
    bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) override;

    const ParticleVectorRange& GetValue() const { return m_value; }

private:
    ParticleVectorRange m_value;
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
