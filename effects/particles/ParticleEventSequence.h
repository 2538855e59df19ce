// One event sequence of a compiled particle script: the kind of particle it emits, how many and
// how often, how they start and move, and the time line of events they go through as they age.
// Filled by the compiler, finished at its closing brace and only read afterwards, so the emitters
// of a group share it by counted reference.
#pragma once

#include "effects/particles/ParticleRange.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ParticleEvent;

enum ParticleSequenceFlag : uint32_t
{
    kSequenceCollisionUnknownMode = 1u << 0,
    kSequenceCentered = 1u << 1,
    kSequenceSort = 1u << 2,
    kSequenceRotation = 1u << 3,
    kSequenceStayAtEmitter = 1u << 4,
    kSequenceThrust = 1u << 5,
    kSequenceScaleMultiplier = 1u << 6,
    kSequenceVelocityMultiplier = 1u << 7,
    kSequenceLocal = 1u << 8,
    kSequenceCelAnimation = 1u << 9,
    kSequenceCelAnimationLoops = 1u << 10,
    kSequenceEmissionBoost = 1u << 11,
    kSequenceCollision = 1u << 12,
    kSequenceCollisionStop = 1u << 13,
    kSequenceCollisionReflect = 1u << 14
};

enum ParticleType : int32_t
{
    kParticleTypeUnset = 0,
    kParticleTypePoint = 1,
    kParticleTypeMesh = 2,
    kParticleTypeBillboard = 3,
    kParticleTypeEmitter = 4,
    kParticleTypeAxial = 5,
    kParticleTypeLight = 6,
    kParticleTypeTest = 8
};

// What a sequence's properties set; the defaults are those of a sequence without properties.
struct ParticleSequenceSettings
{
    uint32_t flags = 0;
    // The sequence's name token as written, quotes kept.
    std::string name;
    // The texture, mesh or sub-script; the loader keeps only its file name and extension.
    std::string resourceName;
    ParticleCelSetup celSetup;
    int32_t destinationBlendMode = 0;
    int32_t sourceBlendMode = 0;
    int32_t particleType = kParticleTypeUnset;
    ParticleRange lifetime;
    ParticleRange emitRate;
    ParticleVectorRange gravity;
    ParticleVectorRange inheritedVelocity;
    ParticleVectorRange chaosVelocity;
    ParticleVectorRange chaosLocation;
    uint16_t particleLimit = 100;
    int32_t loops = -1;
    float scaleMultiplier = 1.0f;
    float velocityMultiplier = 1.0f;
    ParticleIntRange burst{1, 1};
    ParticleRange emissionBoost;
    ParticleCollisionSetup collision;

    bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
};

class ParticleEventSequence : public NiRefObject
{
public:
    ParticleEventSequence();
    ~ParticleEventSequence() override;

    // Back to the defaults, without events.
    void Reset();
    // Draws each event's time, sorts the events by it and links each to its next fade target.
    void Finish();

    const ParticleSequenceSettings& GetSettings() const { return m_settings; }
    ParticleSequenceSettings& EditSettings() { return m_settings; }

    void AddEvent(std::unique_ptr<ParticleEvent> event);
    bool HasEvents() const { return !m_events.empty(); }
    uint32_t GetEventCount() const { return static_cast<uint32_t>(m_events.size()); }
    const ParticleEvent& GetEvent(uint32_t index) const { return *m_events[index]; }

    uint32_t GetSpawnedCount() const { return m_spawnedCount; }
    void CountSpawn() { ++m_spawnedCount; }

private:
    ParticleSequenceSettings m_settings;
    std::vector<std::unique_ptr<ParticleEvent>> m_events;
    uint32_t m_spawnedCount = 0;
};

NiSmartPointer(ParticleEventSequence);
