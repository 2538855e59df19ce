// The run-time home of the scripted particle effects: the particle pool, the clock in seconds and
// the queue of emitters that still emit or have live particles, advanced once per frame. The
// queue is guarded by a recursive lock because an emitter's update may start another emitter.
#pragma once

#include "core/threads/CriticalSection.h"
#include "effects/particles/Particle.h"
#include "effects/particles/PoolFactory.h"

#include <cstdint>
#include <deque>

class Emitter;

class ParticleSystemManager
{
public:
    ParticleSystemManager();
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // Records the frame's milliseconds; when enabled, moves the clock on and updates every
    // queued emitter, dropping those that are inactive and have no particles left.
    void Update(uint32_t milliseconds);

    // Queues an emitter not queued yet; null is ignored.
    void AddActiveEmitter(Emitter* emitter);
    // True when the emitter was queued and is not any more.
    bool RemoveActiveEmitter(Emitter* emitter);
    // The queued emitters and their live particles.
    void GetCounts(uint32_t& emitters, uint32_t& liveParticles);

    PoolFactory<Particle>& GetPool() { return m_pool; }
    float GetClock() const { return m_clock; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabledFlag(bool enabled) { m_enabled = enabled; }

private:
    PoolFactory<Particle> m_pool;
    float m_clock = 0.0f;
    bool m_enabled = true;
    CriticalSection m_lock;
    std::deque<Emitter*> m_activeEmitters;
};
