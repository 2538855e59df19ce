// One running copy of a compiled particle script: emission timing, spawning, the particle step
// and the event time line, with particles taken from and returned to the manager's pool.
#include "effects/particles/Emitter.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/EmitterEffect.h"
#include "effects/particles/ParticleEvent.h"
#include "effects/particles/ParticleScriptCompiler.h"
#include "effects/particles/ParticleSet.h"
#include "effects/particles/ParticleSystemManager.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
constexpr const char* kCompiledMessage = "0 errors, started emitter.";
// Emission never runs faster than one step per frame at 60 frames a second.
constexpr float kMinimumEmitInterval = 0.01666f;
// During a catch-up, particles are stepped at least this often so that they spread out.
constexpr float kCatchUpStep = 0.0333f;

// The file name and extension of a path, without its folders.
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

NiPoint3 Multiply(const NiPoint3& a, const NiPoint3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
} // namespace

Emitter::Emitter()
{
    Reset();
}

Emitter::~Emitter()
{
    m_set.reset();
    ParticlePool* const pool = GetPool();
    for (SequenceRun& run : m_sequences)
    {
        ReturnParticles(run, pool);
    }
    if (m_owner != nullptr)
    {
        m_owner->RemoveActiveEmitter(this);
    }
}

ParticlePool* Emitter::GetPool() const
{
    return m_owner != nullptr ? &m_owner->GetPool() : nullptr;
}

void Emitter::Start(float startTime, float emitTime, bool useMinimumEmitTime)
{
    if (m_active)
    {
        return;
    }
    const float minimum = m_minimumEmitTime.Draw();
    if (useMinimumEmitTime && minimum > 0.0f)
    {
        emitTime = minimum;
        m_oneShot = false;
    }
    else
    {
        m_oneShot = useMinimumEmitTime;
    }
    m_remainingEmitTime = emitTime;
    m_unlimited = emitTime <= 0.0f;
    m_burstPending = true;
    m_startTime = startTime;
    m_lastUpdateTime = startTime;
    m_active = true;
    m_justStarted = true;
}

void Emitter::Stop()
{
    m_active = false;
    m_effect = nullptr;
}

void Emitter::Kill(ParticlePool* pool, bool stayAtEmitterOnly, bool all)
{
    Stop();
    for (SequenceRun& run : m_sequences)
    {
        if (all || (stayAtEmitterOnly && run.sequence->GetSettings().HasFlag(kSequenceStayAtEmitter)))
        {
            ReturnParticles(run, pool);
            if (m_set != nullptr)
            {
                m_set->SetLiveCount(static_cast<uint32_t>(&run - m_sequences.data()), 0);
            }
        }
    }
}

std::unique_ptr<Emitter> Emitter::Clone() const
{
    std::unique_ptr<Emitter> clone(new (std::nothrow) Emitter);
    if (clone != nullptr)
    {
        CopyInto(*clone);
        if (m_set != nullptr && !clone->BuildParticleSet())
        {
            return nullptr;
        }
    }
    return clone;
}

void Emitter::CopyInto(Emitter& target) const
{
    target.m_owner = m_owner;
    target.m_minimumEmitTime = m_minimumEmitTime;
    target.m_locationOnly = m_locationOnly;
    target.m_active = false;
    target.m_justStarted = false;
    target.m_sequences.clear();
    for (const SequenceRun& run : m_sequences)
    {
        target.AddSequence(run.sequence);
    }
}

void Emitter::Reset()
{
    m_set.reset();
    ParticlePool* const pool = GetPool();
    for (SequenceRun& run : m_sequences)
    {
        ReturnParticles(run, pool);
    }
    m_sequences.clear();
    m_minimumEmitTime = ParticleRange();
    m_locationOnly = false;
    Stop();
}

bool Emitter::CompileScript(const char* text, size_t length, std::string& message)
{
    message = kCompiledMessage;
    Reset();
    bool compiled = false;
    try
    {
        std::vector<ParticleToken> tokens;
        TokenizeParticleScript(text, length, tokens);
        ParticleScriptCompiler compiler(tokens, *this);
        compiled = compiler.Compile();
        if (!compiled)
        {
            message = compiler.GetError();
        }
    }
    catch (const std::bad_alloc&)
    {
        message = "Unhandled exception in Emitter::CompileScript.";
    }
    if (!compiled)
    {
        Reset();
    }
    return compiled;
}

bool Emitter::Load(const char* path, std::string& message)
{
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path, 0);
    if (file == nullptr)
    {
        message = std::string("Can't locate ") + path;
        return false;
    }
    std::vector<char> text(file->GetSize());
    if (!text.empty())
    {
        file->Read(text.data(), 1, text.size());
    }
    if (!CompileScript(text.data(), text.size(), message))
    {
        message = std::string("Can't compile emitter script for ") + path;
        return false;
    }
    for (SequenceRun& run : m_sequences)
    {
        ParticleSequenceSettings& settings = run.sequence->EditSettings();
        settings.resourceName = FileNamePart(settings.resourceName);
    }
    if (!BuildParticleSet())
    {
        message = "Emitter not created.";
        return false;
    }
    return true;
}

bool Emitter::BuildParticleSet()
{
    std::vector<ParticlePoolDescription> descriptions;
    descriptions.reserve(m_sequences.size());
    for (const SequenceRun& run : m_sequences)
    {
        const ParticleSequenceSettings& settings = run.sequence->GetSettings();
        ParticlePoolDescription description;
        description.particleType = settings.particleType;
        description.capacity = settings.particleLimit;
        description.resourceName = settings.resourceName;
        description.sourceBlendMode = settings.sourceBlendMode;
        description.destinationBlendMode = settings.destinationBlendMode;
        description.celSetup = settings.celSetup;
        description.flags = settings.flags;
        description.sequence = run.sequence;
        descriptions.push_back(std::move(description));
    }
    ParticleSystemManager* const manager = GetEffectsParticleManager();
    auto set = std::make_unique<ParticleSet>();
    if (!set->Load(descriptions, manager != nullptr ? manager->GetRoot() : nullptr))
    {
        return false;
    }
    m_set = std::move(set);
    return true;
}

void Emitter::AddSequence(ParticleEventSequencePtr sequence)
{
    SequenceRun run;
    run.sequence = std::move(sequence);
    m_sequences.push_back(std::move(run));
}

uint32_t Emitter::CountLiveParticles() const
{
    size_t count = 0;
    for (const SequenceRun& run : m_sequences)
    {
        count += run.particles.size();
    }
    return static_cast<uint32_t>(count);
}

void Emitter::Update(float now, float elapsed)
{
    Placement placement;
    placement.position = m_previousPosition;
    placement.velocity = m_previousVelocity;
    placement.rotation = m_previousRotation;
    if (m_effect != nullptr)
    {
        placement.position = m_effect->GetWorldTranslate();
        placement.velocity = m_effect->ComputeVelocity(elapsed);
        placement.scale = m_effect->GetScale();
        placement.rotation = m_effect->GetWorldRotate();
        if (!m_effect->GetUpdatesEnabled())
        {
            return;
        }
        if (m_effect->GetPauseAfterNextUpdate())
        {
            m_effect->SetPauseAfterNextUpdate(false);
            m_effect->SetUpdatesEnabled(false);
        }
        m_previousRotation = placement.rotation;
    }
    if (m_justStarted)
    {
        m_justStarted = false;
    }
    else
    {
        if (m_active)
        {
            m_remainingEmitTime -= elapsed;
            if (m_burstPending || m_oneShot)
            {
                Burst(now, placement);
            }
            else if (!m_unlimited && m_remainingEmitTime <= 0.0f)
            {
                Kill(GetPool(), true, false);
            }
            else
            {
                EmitContinuously(now, placement);
            }
        }
        ParticleWriteFrame frame;
        frame.position = placement.position;
        frame.velocity = placement.velocity;
        frame.scale = placement.scale;
        frame.rotation = placement.rotation;
        for (size_t i = 0; i < m_sequences.size(); ++i)
        {
            SequenceRun& run = m_sequences[i];
            UpdateParticles(run, now, placement.position);
            if (m_set != nullptr)
            {
                const auto pool = static_cast<uint32_t>(i);
                if (!run.particles.empty())
                {
                    m_set->WriteParticles(pool, run.particles, frame);
                }
                m_set->SetLiveCount(pool,
                                    static_cast<uint16_t>(std::min<size_t>(run.particles.size(), 0xFFFF)));
            }
        }
        if (m_set != nullptr)
        {
            m_set->Update(now);
        }
        m_lastUpdateTime = now;
        m_updated = true;
    }
    m_previousPosition = placement.position;
    m_previousVelocity = placement.velocity;
}

void Emitter::Burst(float now, const Placement& placement)
{
    for (SequenceRun& run : m_sequences)
    {
        const uint32_t count = run.sequence->GetSettings().burst.Draw() & 0xFFFFu;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!Spawn(run, now, placement))
            {
                break;
            }
            run.lastEmissionTime = now;
        }
    }
    m_burstPending = false;
    if (m_oneShot)
    {
        Kill(GetPool(), true, false);
        m_oneShot = false;
    }
}

void Emitter::EmitContinuously(float now, const Placement& placement)
{
    for (SequenceRun& run : m_sequences)
    {
        const ParticleSequenceSettings& settings = run.sequence->GetSettings();
        float boost = 0.0f;
        if (settings.HasFlag(kSequenceEmissionBoost))
        {
            boost = settings.emissionBoost.Draw() * (placement.position - m_previousPosition).Length();
        }
        const float interval = std::max(1.0f / (settings.emitRate.maximum + boost), kMinimumEmitInterval);
        float t = run.lastEmissionTime + interval;
        float subStepTime = 0.0f;
        bool failed = false;
        while (!failed && now >= t)
        {
            const uint32_t count = settings.burst.Draw() & 0xFFFFu;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!Spawn(run, t, placement))
                {
                    run.lastEmissionTime = now;
                    failed = true;
                    break;
                }
                run.lastEmissionTime = t;
                if (t - subStepTime >= kCatchUpStep && !run.particles.empty())
                {
                    UpdateParticles(run, t, placement.position);
                    subStepTime = t;
                }
            }
            // A step that emits nothing still moves the emission time on, so that an empty
            // burst does not replay every step since the last emission in each frame.
            if (!failed && count == 0)
            {
                run.lastEmissionTime = t;
            }
            t += interval;
        }
    }
}

bool Emitter::Spawn(SequenceRun& run, float time, const Placement& placement)
{
    const ParticleEventSequence& sequence = *run.sequence;
    const ParticleSequenceSettings& settings = sequence.GetSettings();
    ParticlePool* const pool = GetPool();
    if (pool == nullptr || run.particles.size() >= settings.particleLimit)
    {
        return false;
    }
    Particle& particle = *pool->Allocate();
    run.particles.push_back(&particle);
    particle.birthTime = time;
    particle.lastUpdateTime = time;
    particle.lifetime = settings.lifetime.Draw();
    const NiPoint3 offset = placement.rotation * (settings.chaosLocation.Draw() * placement.scale);
    particle.position = settings.HasFlag(kSequenceLocal) ? offset : placement.position + offset;
    particle.previousPosition = particle.position;
    const uint32_t eventCount = sequence.GetEventCount();
    uint32_t next = 0;
    while (next < eventCount && sequence.GetEvent(next).GetResolvedTime() == 0.0f)
    {
        sequence.GetEvent(next).Apply(particle);
        ++next;
    }
    particle.nextEvent = next;
    particle.velocity = placement.rotation * (particle.velocity + settings.chaosVelocity.Draw()) +
                        Multiply(settings.inheritedVelocity.Draw(), placement.velocity);
    particle.scale *= placement.scale;
    particle.scaleRate *= placement.scale;
    particle.velocity *= placement.scale;
    particle.acceleration *= placement.scale;
    run.sequence->CountSpawn();
    return true;
}

void Emitter::UpdateParticles(SequenceRun& run, float now, const NiPoint3& emitterPosition)
{
    const ParticleEventSequence& sequence = *run.sequence;
    const ParticleSequenceSettings& settings = sequence.GetSettings();
    const NiPoint3 gravity = Multiply(settings.gravity.Draw(), GetEffectsGravityScale());
    ParticlePool* const pool = GetPool();
    for (auto it = run.particles.begin(); it != run.particles.end();)
    {
        Particle& particle = **it;
        particle.age = now - particle.birthTime;
        if (particle.age >= particle.lifetime)
        {
            if (pool != nullptr)
            {
                pool->Free(&particle);
            }
            it = run.particles.erase(it);
            continue;
        }
        const float dt = now - particle.lastUpdateTime;
        particle.lastTimeStep = dt;
        particle.eventTimer += dt;
        particle.previousPosition = particle.position;
        if (settings.HasFlag(kSequenceStayAtEmitter))
        {
            particle.position = emitterPosition;
        }
        else
        {
            NiPoint3 thrust{0.0f, 0.0f, 0.0f};
            if (settings.HasFlag(kSequenceThrust) && particle.velocity.SqrLength() > 0.0f)
            {
                particle.thrust += particle.thrustRate * dt;
                NiPoint3 direction = particle.velocity;
                direction.Unitize();
                thrust = direction * particle.thrust;
            }
            particle.velocity += (particle.acceleration + thrust + gravity) * dt;
            particle.position += particle.velocity * dt;
        }
        if (settings.HasFlag(kSequenceRotation))
        {
            particle.rotation += particle.rotationRate * dt;
        }
        particle.red += particle.redRate * dt;
        particle.green += particle.greenRate * dt;
        particle.blue += particle.blueRate * dt;
        particle.alpha += particle.alphaRate * dt;
        particle.scale += particle.scaleRate * dt;
        particle.length += particle.lengthRate * dt;
        particle.lastUpdateTime = now;
        if (!settings.HasFlag(kSequenceCollision))
        {
            ApplyDueEvents(sequence, particle);
        }
        ++it;
    }
}

void Emitter::ApplyDueEvents(const ParticleEventSequence& sequence, Particle& particle)
{
    const uint32_t eventCount = sequence.GetEventCount();
    // A new mark per particle step: an event whose timer jump lands on itself is applied once.
    if (m_eventMarks.size() < eventCount)
    {
        m_eventMarks.resize(eventCount, 0);
    }
    if (++m_eventMark == 0)
    {
        std::fill(m_eventMarks.begin(), m_eventMarks.end(), 0);
        m_eventMark = 1;
    }
    uint32_t next = particle.nextEvent;
    while (next < eventCount && particle.eventTimer >= sequence.GetEvent(next).GetResolvedTime())
    {
        if (m_eventMarks[next] == m_eventMark)
        {
            // Applied already in this step: the loop resumes in the next one.
            break;
        }
        m_eventMarks[next] = m_eventMark;
        const ParticleEvent& event = sequence.GetEvent(next);
        const float timer = particle.eventTimer;
        event.Apply(particle);
        if (particle.eventTimer != timer)
        {
            uint32_t last = eventCount;
            for (uint32_t i = 0; i < eventCount; ++i)
            {
                if (sequence.GetEvent(i).GetResolvedTime() < particle.eventTimer)
                {
                    last = i;
                }
            }
            if (last != eventCount)
            {
                next = last;
                continue;
            }
        }
        ++next;
    }
    particle.nextEvent = next;
}

void Emitter::ReturnParticles(SequenceRun& run, ParticlePool* pool)
{
    if (pool != nullptr)
    {
        for (Particle* particle : run.particles)
        {
            pool->Free(particle);
        }
    }
    run.particles.clear();
}
