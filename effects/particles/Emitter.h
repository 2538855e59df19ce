// One running copy of a compiled particle script: its sequences (shared with the other emitters
// of its group), the live particles of each, and when and how many particles it emits. The
// particle manager advances it every frame while it emits or has particles; its effect node
// (EmitterEffect) places, starts and stops it.
#pragma once

#include "effects/particles/Particle.h"
#include "effects/particles/ParticleEventSequence.h"
#include "effects/particles/ParticleRange.h"
#include "effects/particles/PoolFactory.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class EmitterEffect;
class ParticleSet;
class ParticleSystemManager;

using ParticlePool = PoolFactory<Particle>;

class Emitter
{
public:
    Emitter();
    virtual ~Emitter();
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    // Does nothing while active. With the flag set, emits for the script's minimum emit time
    // when it has one and once (one burst) when it has none; with the flag clear, emits for
    // `emitTime` seconds, or until stopped when that is 0 or less. The first update after a
    // start only takes the effect's position.
    virtual void Start(float startTime, float emitTime, bool useMinimumEmitTime);
    // Inactive, and no longer linked to its effect.
    virtual void Stop();
    // Stop, then return to the pool the particles of every sequence (all), or of the
    // StayAtEmitter sequences; the others live on. Without a pool they are only forgotten.
    virtual void Kill(ParticlePool* pool, bool stayAtEmitterOnly, bool all);
    // A new idle emitter sharing this one's sequences; null when memory runs out.
    virtual std::unique_ptr<Emitter> Clone() const;
    // Advances to the manager's clock `now`, `elapsed` seconds after the last update.
    virtual void Update(float now, float elapsed);
    // Drops every sequence and stops; the compiler starts from here.
    virtual void Reset();
    virtual bool IsActive() const { return m_active; }
    // Compiles a script's text into this emitter's sequences. The message says
    // "0 errors, started emitter." or gives the first error; after an error the emitter is
    // empty.
    virtual bool CompileScript(const char* text, size_t length, std::string& message);
    // Gives the target this emitter's settings and sequences, idle and without particles.
    virtual void CopyInto(Emitter& target) const;

    // Reads the script file through the package archives, compiles it and builds its particle
    // set under the particle root; the message says why not.
    bool Load(const char* path, std::string& message);
    // The drawing side of the particles; null until loaded.
    ParticleSet* GetParticleSet() const { return m_set.get(); }

    uint32_t CountLiveParticles() const;

    ParticleSystemManager* GetOwner() const { return m_owner; }
    void SetOwner(ParticleSystemManager* owner) { m_owner = owner; }
    EmitterEffect* GetEffect() const { return m_effect; }
    void SetEffect(EmitterEffect* effect) { m_effect = effect; }
    // In the particle manager's active queue.
    bool IsRegistered() const { return m_registered; }
    void SetRegistered(bool registered) { m_registered = registered; }

    void AddSequence(ParticleEventSequencePtr sequence);
    uint32_t GetSequenceCount() const { return static_cast<uint32_t>(m_sequences.size()); }
    const ParticleEventSequence& GetSequence(uint32_t index) const { return *m_sequences[index].sequence; }
    // The sequence's live particles, oldest first.
    const std::deque<Particle*>& GetParticles(uint32_t index) const { return m_sequences[index].particles; }
    float GetLastEmissionTime(uint32_t index) const { return m_sequences[index].lastEmissionTime; }

    const ParticleRange& GetMinimumEmitTime() const { return m_minimumEmitTime; }
    void SetMinimumEmitTime(const ParticleRange& range) { m_minimumEmitTime = range; }
    bool IsLocationOnly() const { return m_locationOnly; }
    void SetLocationOnly(bool locationOnly) { m_locationOnly = locationOnly; }
    bool IsUpdated() const { return m_updated; }

private:
    struct SequenceRun
    {
        ParticleEventSequencePtr sequence;
        std::deque<Particle*> particles;
        float lastEmissionTime = 0.0f;
    };

    // Where the effect is this frame: position P, velocity V, own scale S and rotation R.
    struct Placement
    {
        NiPoint3 position{0.0f, 0.0f, 0.0f};
        NiPoint3 velocity{0.0f, 0.0f, 0.0f};
        float scale = 1.0f;
        NiMatrix3 rotation = NiMatrix3::IDENTITY;
    };

    ParticlePool* GetPool() const;
    void Burst(float now, const Placement& placement);
    void EmitContinuously(float now, const Placement& placement);
    bool Spawn(SequenceRun& run, float time, const Placement& placement);
    void UpdateParticles(SequenceRun& run, float now, const NiPoint3& emitterPosition);
    void ApplyDueEvents(const ParticleEventSequence& sequence, Particle& particle);
    void ReturnParticles(SequenceRun& run, ParticlePool* pool);
    // A set for this emitter's sequences; false when a resource cannot be loaded.
    bool BuildParticleSet();

    std::unique_ptr<ParticleSet> m_set;
    EmitterEffect* m_effect = nullptr;
    bool m_registered = false;
    std::vector<SequenceRun> m_sequences;
    float m_startTime = 0.0f;
    float m_lastUpdateTime = 0.0f;
    // What the effect gave at the last update, used again once the effect link is gone.
    NiPoint3 m_previousPosition{0.0f, 0.0f, 0.0f};
    NiPoint3 m_previousVelocity{0.0f, 0.0f, 0.0f};
    NiMatrix3 m_previousRotation = NiMatrix3::IDENTITY;
    float m_remainingEmitTime = 0.0f;
    bool m_unlimited = false;
    bool m_burstPending = false;
    bool m_oneShot = false;
    ParticleRange m_minimumEmitTime;
    bool m_updated = false;
    bool m_justStarted = false;
    bool m_locationOnly = false;
    bool m_active = false;
    ParticleSystemManager* m_owner = nullptr;
    // Marks of the events applied in the current particle step, so that none applies twice.
    std::vector<uint32_t> m_eventMarks;
    uint32_t m_eventMark = 0;
};
