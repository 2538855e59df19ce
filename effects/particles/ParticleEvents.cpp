// The particle events: what each kind writes into a particle, how it reads its value from a
// script, and the kind names by which the compiler picks them.
#include "effects/particles/ParticleEvents.h"

#include "effects/particles/Particle.h"
#include "effects/particles/ParticleEventSequence.h"
#include "effects/particles/ParticleScriptCursor.h"

#include <array>

namespace
{
struct EventName
{
    int32_t kind;
    const char* keyword;
    const char* message;
};

// In the order a word is searched for them, by containment.
constexpr std::array kEventNames{
    EventName{kParticleEventScale, "SCALE", "Expecting Scale!"},
    EventName{kParticleEventEventTimer, "EVENTTIMER", "Expecting EventTimer!"},
    EventName{kParticleEventRedColor, "REDCOLOR", "Expecting RedColor!"},
    EventName{kParticleEventGreenColor, "GREENCOLOR", "Expecting GreenColor!"},
    EventName{kParticleEventBlueColor, "BLUECOLOR", "Expecting BlueColor!"},
    EventName{kParticleEventAlpha, "ALPHA", "Expecting Alpha!"},
    EventName{kParticleEventColor, "COLOR", "Expecting Color!"},
    EventName{kParticleEventLength, "LENGTH", "Expecting Length!"},
    EventName{kParticleEventVelocityX, "VELOCITYX", "Expecting VelocityX!"},
    EventName{kParticleEventVelocityY, "VELOCITYY", "Expecting VelocityY!"},
    EventName{kParticleEventVelocityZ, "VELOCITYZ", "Expecting VelocityZ!"},
    EventName{kParticleEventVelocity, "VELOCITY", "Expecting Velocity!"},
    EventName{kParticleEventThrust, "THRUST", "Expecting Thrust!"},
    EventName{kParticleEventRotation, "ROTATION", "Expecting Rotation!"},
};

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

const EventName& NameOfKind(int32_t kind)
{
    for (const EventName& name : kEventNames)
    {
        if (name.kind == kind)
        {
            return name;
        }
    }
    return kEventNames[0];
}

// Reads "<word naming the kind> =" and leaves the cursor on the value.
bool ReadEventHead(ParticleScriptCursor& cursor, int32_t kind)
{
    const EventName& name = NameOfKind(kind);
    if (cursor.AtEnd() || !ContainsKeyword(cursor.Current().text, name.keyword))
    {
        return cursor.FailHere(name.message);
    }
    cursor.Advance();
    if (!cursor.Expect(kTokenEquals, "Expecting = after property."))
    {
        return false;
    }
    cursor.Advance();
    return true;
}

struct ScalarSlot
{
    float* value;
    float* rate;
};

ScalarSlot SlotOf(Particle& particle, int32_t kind)
{
    switch (kind)
    {
    case kParticleEventScale:
        return {&particle.scale, &particle.scaleRate};
    case kParticleEventRedColor:
        return {&particle.red, &particle.redRate};
    case kParticleEventGreenColor:
        return {&particle.green, &particle.greenRate};
    case kParticleEventBlueColor:
        return {&particle.blue, &particle.blueRate};
    case kParticleEventAlpha:
        return {&particle.alpha, &particle.alphaRate};
    case kParticleEventVelocityX:
        return {&particle.velocity.x, &particle.acceleration.x};
    case kParticleEventVelocityY:
        return {&particle.velocity.y, &particle.acceleration.y};
    case kParticleEventVelocityZ:
        return {&particle.velocity.z, &particle.acceleration.z};
    case kParticleEventThrust:
        return {&particle.thrust, &particle.thrustRate};
    default:
        return {&particle.length, &particle.lengthRate};
    }
}

// Setting Thrust or Length stops the change a fade had under way; the others keep their rate.
bool SettingClearsRate(int32_t kind)
{
    return kind == kParticleEventThrust || kind == kParticleEventLength;
}
} // namespace

float ParticleEvent::FadeSpan() const
{
    const float span = m_nextFadeTarget->GetResolvedTime() - m_resolvedTime;
    return span == 0.0f ? 1.0f : span;
}

int32_t FindParticleEventKind(std::string_view word)
{
    for (const EventName& name : kEventNames)
    {
        if (ContainsKeyword(word, name.keyword))
        {
            return name.kind;
        }
    }
    return kParticleEventNone;
}

std::unique_ptr<ParticleEvent> CreateParticleEvent(int32_t kind)
{
    switch (kind)
    {
    case kParticleEventScale:
        return std::make_unique<ParticleEventScale>();
    case kParticleEventColor:
        return std::make_unique<ParticleEventColor>();
    case kParticleEventRedColor:
        return std::make_unique<ParticleEventRedColor>();
    case kParticleEventGreenColor:
        return std::make_unique<ParticleEventGreenColor>();
    case kParticleEventBlueColor:
        return std::make_unique<ParticleEventBlueColor>();
    case kParticleEventAlpha:
        return std::make_unique<ParticleEventAlpha>();
    case kParticleEventVelocity:
        return std::make_unique<ParticleEventVelocity>();
    case kParticleEventVelocityX:
        return std::make_unique<ParticleEventVelocityX>();
    case kParticleEventVelocityY:
        return std::make_unique<ParticleEventVelocityY>();
    case kParticleEventVelocityZ:
        return std::make_unique<ParticleEventVelocityZ>();
    case kParticleEventThrust:
        return std::make_unique<ParticleEventThrust>();
    case kParticleEventEventTimer:
        return std::make_unique<ParticleEventEventTimer>();
    case kParticleEventRotation:
        return std::make_unique<ParticleEventRotation>();
    case kParticleEventLength:
        return std::make_unique<ParticleEventLength>();
    default:
        return nullptr;
    }
}

void ParticleEventScalar::Apply(Particle& particle) const
{
    const ScalarSlot slot = SlotOf(particle, GetKind());
    if (!IsFadeTarget())
    {
        *slot.value = m_value.Draw();
        if (SettingClearsRate(GetKind()))
        {
            *slot.rate = 0.0f;
        }
    }
    if (const auto* target = static_cast<const ParticleEventScalar*>(GetNextFadeTarget()))
    {
        const float goal = target->m_value.Draw();
        *slot.rate = (goal - *slot.value) / FadeSpan();
    }
}

bool ParticleEventScalar::Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence)
{
    if (!ReadEventHead(cursor, GetKind()) || !cursor.ReadNumberRange(m_value))
    {
        return false;
    }
    if (GetKind() == kParticleEventScale)
    {
        const float multiplier = sequence.GetSettings().scaleMultiplier;
        m_value.minimum *= multiplier;
        m_value.maximum *= multiplier;
    }
    return true;
}

void ParticleEventEventTimer::Apply(Particle& particle) const
{
    particle.eventTimer = m_value.Draw();
}

bool ParticleEventEventTimer::Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& /*sequence*/)
{
    return ReadEventHead(cursor, GetKind()) && cursor.ReadNumberRange(m_value);
}

void ParticleEventColor::Apply(Particle& particle) const
{
    if (!IsFadeTarget())
    {
        const ParticleColor color = m_value.Draw();
        particle.red = color.r;
        particle.green = color.g;
        particle.blue = color.b;
        particle.alpha = color.a;
    }
    if (const auto* target = static_cast<const ParticleEventColor*>(GetNextFadeTarget()))
    {
        const ParticleColor goal = target->m_value.Draw();
        const float span = FadeSpan();
        particle.redRate = (goal.r - particle.red) / span;
        particle.greenRate = (goal.g - particle.green) / span;
        particle.blueRate = (goal.b - particle.blue) / span;
        particle.alphaRate = (goal.a - particle.alpha) / span;
    }
}

bool ParticleEventColor::Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& /*sequence*/)
{
    return ReadEventHead(cursor, GetKind()) && cursor.ReadColor(m_value);
}

void ParticleEventVector::Apply(Particle& particle) const
{
    const bool velocity = GetKind() == kParticleEventVelocity;
    NiPoint3& value = velocity ? particle.velocity : particle.rotation;
    NiPoint3& rate = velocity ? particle.acceleration : particle.rotationRate;
    if (!IsFadeTarget())
    {
        value = m_value.Draw();
    }
    if (const auto* target = static_cast<const ParticleEventVector*>(GetNextFadeTarget()))
    {
        rate = (target->m_value.Draw() - value) / FadeSpan();
    }
}

bool ParticleEventVector::Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence)
{
    if (!ReadEventHead(cursor, GetKind()) || !cursor.ReadVector(m_value))
    {
        return false;
    }
    // Scripts give rotations in degrees; particles turn in radians.
    m_value.Scale(GetKind() == kParticleEventVelocity ? sequence.GetSettings().velocityMultiplier
                                                      : kDegreesToRadians);
    return true;
}
