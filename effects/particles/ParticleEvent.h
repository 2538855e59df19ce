// One event of a particle sequence's time line: at a time of the particle's event timer it sets a
// property of the particle (scale, colour, velocity and the rest) and, when a later "fade so"
// event of the same kind follows, the rate that carries the property to that event's value.
#pragma once

#include "effects/particles/ParticleRange.h"

#include <cstdint>
#include <memory>
#include <string_view>

class Particle;
class ParticleEventSequence;
class ParticleScriptCursor;

enum ParticleEventKind : int32_t
{
    kParticleEventNone = -1,
    kParticleEventScale = 0,
    kParticleEventColor = 1,
    kParticleEventRedColor = 2,
    kParticleEventGreenColor = 3,
    kParticleEventBlueColor = 4,
    kParticleEventAlpha = 5,
    kParticleEventVelocity = 6,
    kParticleEventVelocityX = 7,
    kParticleEventVelocityY = 8,
    kParticleEventVelocityZ = 9,
    kParticleEventThrust = 10,
    kParticleEventEventTimer = 11,
    kParticleEventRotation = 12,
    kParticleEventLength = 13,
    kParticleEventKindCount = 14
};

class ParticleEvent
{
public:
    explicit ParticleEvent(int32_t kind) : m_kind(kind) {}
    virtual ~ParticleEvent() = default;
    ParticleEvent(const ParticleEvent&) = delete;
    ParticleEvent& operator=(const ParticleEvent&) = delete;

    virtual void Apply(Particle& particle) const = 0;
    virtual bool CanFade() const = 0;
    // Reads "<word> = <value>" at the cursor; the sequence's multipliers apply to the value.
    virtual bool Parse(ParticleScriptCursor& cursor, const ParticleEventSequence& sequence) = 0;

    int32_t GetKind() const { return m_kind; }
    const ParticleRange& GetTimeRange() const { return m_timeRange; }
    void SetTimeRange(const ParticleRange& range) { m_timeRange = range; }
    float GetResolvedTime() const { return m_resolvedTime; }
    // Draws the time from the time range, once, when the sequence is finished.
    void ResolveTime() { m_resolvedTime = m_timeRange.Draw(); }
    bool IsFadeTarget() const { return m_fade; }
    void SetFadeTarget(bool fade) { m_fade = fade; }
    const ParticleEvent* GetNextFadeTarget() const { return m_nextFadeTarget; }
    void SetNextFadeTarget(const ParticleEvent* target) { m_nextFadeTarget = target; }

protected:
    // Seconds from this event to its next fade target; 1 when the two times are equal.
    float FadeSpan() const;

private:
    const ParticleEvent* m_nextFadeTarget = nullptr;
    ParticleRange m_timeRange;
    float m_resolvedTime = 0.0f;
    bool m_fade = false;
    int32_t m_kind = kParticleEventNone;
};

// The kind an event word names, by the first kind name it contains; kParticleEventNone when none.
int32_t FindParticleEventKind(std::string_view word);
// A new event of the kind, with no value yet; null for an unknown kind.
std::unique_ptr<ParticleEvent> CreateParticleEvent(int32_t kind);
