// Emitters run by the particle manager in 100 ms frames: when they emit, how events change their
// particles as they age, and when they leave the manager's queue; and the particle pool's ids.
#include "core/threads/MersenneTwister.h"
#include "effects/particles/Emitter.h"
#include "effects/particles/ParticleRange.h"
#include "effects/particles/ParticleSystemManager.h"
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class EmitterTimingTest : public ::testing::Test
{
protected:
    EmitterTimingTest() { NiInit(nullptr); }

    void Load(const std::string& sequenceLines, const std::string& systemLines = "")
    {
        const std::string script =
            "ParticleSystem \"T\" 1 { " + systemLines + " EventSequence \"S\" {\n" + sequenceLines + "\n} }";
        std::string message;
        ASSERT_TRUE(m_emitter.CompileScript(script.data(), script.size(), message)) << message;
        m_emitter.SetOwner(&m_manager);
    }

    void Start(float emitTime, bool useMinimum)
    {
        m_emitter.Start(m_manager.GetClock(), emitTime, useMinimum);
        m_manager.AddActiveEmitter(&m_emitter);
    }

    size_t Live() const { return m_emitter.GetParticles(0).size(); }

    ParticleSystemManager m_manager;
    Emitter m_emitter;
};
} // namespace

TEST(ParticleRange, DrawsFromTheSharedGenerator)
{
    GetRandom().Seed(5489u);
    EXPECT_NEAR(DrawParticleUnit(), 0.8147237f, 1e-6f);
    GetRandom().Seed(5489u);
    const ParticleRange range{2.0f, 4.0f};
    EXPECT_NEAR(range.Draw(), 3.6294474f, 1e-5f);
    // Equal bounds draw nothing and give the bound.
    const ParticleRange fixed{3.0f, 3.0f};
    EXPECT_EQ(fixed.Draw(), 3.0f);
    // Reversed bounds stay between them.
    const ParticleRange reversed{5.0f, 2.0f};
    for (int i = 0; i < 20; ++i)
    {
        const float value = reversed.Draw();
        EXPECT_GE(value, 2.0f);
        EXPECT_LE(value, 5.0f);
    }
}

TEST_F(EmitterTimingTest, FirstUpdateSkipsAndTheSecondBurstsOne)
{
    Load("Lifetime = 10");
    Start(0.0f, false);
    m_manager.Update(100);
    EXPECT_EQ(Live(), 0u);
    m_manager.Update(100);
    EXPECT_EQ(Live(), 1u);
    // Emit rate 0 gives an interval of 1 / 0: no further emission.
    m_manager.Update(100);
    EXPECT_EQ(Live(), 1u);
}

TEST_F(EmitterTimingTest, EmptyBurstEmitsNothingAndKeepsTheEmissionTimeMoving)
{
    Load("Lifetime = 10\nBurst = 0\nEmitRate = 10");
    Start(0.0f, false);
    for (int i = 0; i < 10; ++i)
    {
        m_manager.Update(100);
    }
    EXPECT_EQ(Live(), 0u);
    EXPECT_NEAR(m_emitter.GetLastEmissionTime(0), 1.0f, 0.11f);
}

TEST_F(EmitterTimingTest, OneShotEmitsOneBurstAndStops)
{
    Load("Lifetime = 0.35");
    Start(0.0f, true);
    m_manager.Update(100);
    m_manager.Update(100);
    EXPECT_EQ(Live(), 1u);
    EXPECT_FALSE(m_emitter.IsActive());
    uint32_t emitters = 0;
    uint32_t running = 0;
    uint32_t live = 0;
    m_manager.GetCounts(emitters, running, live);
    EXPECT_EQ(emitters, 1u);
    // The particle dies at age 0.4; the inactive emitter then leaves the queue.
    for (int i = 0; i < 4; ++i)
    {
        m_manager.Update(100);
    }
    EXPECT_EQ(Live(), 0u);
    EXPECT_FALSE(m_emitter.IsRegistered());
    m_manager.GetCounts(emitters, running, live);
    EXPECT_EQ(emitters, 0u);
}

TEST_F(EmitterTimingTest, MinimumEmitTimeMakesAStartEmitForThatLong)
{
    Load("Lifetime = 10\nEmitRate = 10\nNumParticles = 1000", "MinEmitTime = 0.5");
    Start(0.0f, true);
    for (int i = 0; i < 20; ++i)
    {
        m_manager.Update(100);
    }
    EXPECT_FALSE(m_emitter.IsActive());
    EXPECT_GE(Live(), 4u);
    EXPECT_LE(Live(), 7u);
}

TEST_F(EmitterTimingTest, EndlessWithEmitTimeZeroUntilStopped)
{
    Load("Lifetime = 0.5\nEmitRate = 10");
    Start(0.0f, false);
    for (int i = 0; i < 50; ++i)
    {
        m_manager.Update(100);
    }
    EXPECT_TRUE(m_emitter.IsActive());
    EXPECT_GE(Live(), 4u);
    m_emitter.Stop();
    for (int i = 0; i < 10; ++i)
    {
        m_manager.Update(100);
    }
    EXPECT_EQ(Live(), 0u);
    EXPECT_FALSE(m_emitter.IsRegistered());
}

TEST_F(EmitterTimingTest, EventsAtZeroApplyAtSpawnAndLaterOnesWait)
{
    Load("Lifetime = 10\ninitial alpha = 0.25\nat 0.0001 scale = 5");
    Start(0.0f, false);
    m_manager.Update(100);
    m_manager.Update(100);
    ASSERT_EQ(Live(), 1u);
    const Particle& particle = *m_emitter.GetParticles(0).front();
    EXPECT_FLOAT_EQ(particle.alpha, 0.25f);
    EXPECT_FLOAT_EQ(particle.scale, 1.0f);
    m_manager.Update(100);
    EXPECT_FLOAT_EQ(particle.scale, 5.0f);
}

TEST_F(EmitterTimingTest, FadeSoCarriesTheScaleToItsTargetAndBeyond)
{
    Load("Lifetime = 4\ninitial scale = 1\nfade so at 2 scale = 3");
    Start(0.0f, false);
    m_manager.Update(100);
    m_manager.Update(100);
    ASSERT_EQ(Live(), 1u);
    const Particle& particle = *m_emitter.GetParticles(0).front();
    const std::vector<float> expected = {2.0f, 3.0f, 4.0f};
    for (const float scale : expected)
    {
        for (int i = 0; i < 10; ++i)
        {
            m_manager.Update(100);
        }
        EXPECT_NEAR(particle.scale, scale, 1e-4f);
    }
    // It dies in the first update at an age of 4 or more; the summed clock may lag by a hair.
    for (int i = 0; i < 11; ++i)
    {
        m_manager.Update(100);
    }
    EXPECT_EQ(Live(), 0u);
}

TEST_F(EmitterTimingTest, EventTimerLoopsTheTimeLine)
{
    Load("Lifetime = 100\ninitial scale = 1\nat 1 scale = 2\nat 2 EventTimer = 0.5");
    Start(0.0f, false);
    m_manager.Update(100);
    m_manager.Update(100);
    ASSERT_EQ(Live(), 1u);
    Particle& particle = *m_emitter.GetParticles(0).front();
    std::vector<float> scales;
    for (int i = 0; i < 60; ++i)
    {
        m_manager.Update(100);
        scales.push_back(particle.scale);
    }
    // The timer jumps back to 0.5 at 2: the initial scale (the last event before 0.5) is applied
    // again, and scale 2 follows half a second later, again and again.
    int rises = 0;
    for (size_t i = 1; i < scales.size(); ++i)
    {
        if (scales[i - 1] == 1.0f && scales[i] == 2.0f)
        {
            ++rises;
        }
    }
    EXPECT_GE(rises, 3);
    EXPECT_LT(particle.eventTimer, 2.1f);
}

TEST_F(EmitterTimingTest, EventTimerAboveItsOwnTimeAppliesOncePerStep)
{
    Load("Lifetime = 100\nat 1 EventTimer = 5\nat 1 scale = 2");
    Start(0.0f, false);
    for (int i = 0; i < 30; ++i)
    {
        m_manager.Update(100);
    }
    ASSERT_EQ(Live(), 1u);
    EXPECT_GE(m_emitter.GetParticles(0).front()->eventTimer, 5.0f);
}

TEST_F(EmitterTimingTest, StayAtEmitterParticlesVanishOnKill)
{
    Load("Lifetime = 10\nStayAtEmitter = true\nEmitRate = 5");
    Start(0.0f, false);
    for (int i = 0; i < 5; ++i)
    {
        m_manager.Update(100);
    }
    EXPECT_GE(Live(), 1u);
    m_emitter.Kill(&m_manager.GetPool(), true, false);
    EXPECT_EQ(Live(), 0u);
    EXPECT_FALSE(m_emitter.IsActive());
}

TEST_F(EmitterTimingTest, ParticleLimitOfOneSpawnsTheNextAfterTheFirstDies)
{
    Load("Lifetime = 0.25\nNumParticles = 1\nEmitRate = 100");
    Start(0.0f, false);
    m_manager.Update(100);
    std::vector<size_t> counts;
    for (int i = 0; i < 8; ++i)
    {
        m_manager.Update(100);
        counts.push_back(Live());
    }
    for (const size_t count : counts)
    {
        EXPECT_LE(count, 1u);
    }
    EXPECT_EQ(counts.back(), 1u);
    EXPECT_GE(m_emitter.GetSequence(0).GetSpawnedCount(), 2u);
}

TEST_F(EmitterTimingTest, DisabledManagerRecordsOnlyTheMilliseconds)
{
    Load("Lifetime = 10");
    Start(0.0f, false);
    m_manager.SetEnabledFlag(false);
    for (int i = 0; i < 5; ++i)
    {
        m_manager.Update(100);
    }
    EXPECT_EQ(m_manager.GetClock(), 0.0f);
    EXPECT_EQ(Live(), 0u);
}

TEST(ParticlePool, BlocksIdsAndReset)
{
    PoolFactory<Particle> pool;
    std::vector<Particle*> particles;
    for (int i = 0; i < 1000; ++i)
    {
        particles.push_back(pool.Allocate());
    }
    // Block 0 is full with its cursor past 1000: a freed id 7 is found again from the start.
    Particle* const seventh = particles[6];
    seventh->scale = 9.0f;
    seventh->position = {1.0f, 2.0f, 3.0f};
    pool.Free(seventh);
    EXPECT_EQ(seventh->scale, 1.0f);
    EXPECT_EQ(seventh->lifetime, 1.0f);
    EXPECT_EQ(seventh->alpha, 1.0f);
    EXPECT_EQ(seventh->length, 1.0f);
    EXPECT_EQ(seventh->position.x, 0.0f);
    EXPECT_EQ(PoolFactory<Particle>::GetPoolId(seventh), 7u);
    EXPECT_EQ(pool.Allocate(), seventh);
    EXPECT_EQ(pool.GetBlockCount(), 1u);

    // The 1001st particle in use makes a second block and sits in its slot 0.
    Particle* const extra = pool.Allocate();
    EXPECT_EQ(PoolFactory<Particle>::GetPoolId(extra), 1001u);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(extra, static_cast<Particle*>(&pool.GetBlock(1).objects[0]));
}
