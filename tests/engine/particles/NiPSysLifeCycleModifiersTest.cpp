// Ageing and death, spawning, movement and the interleaved bound update.
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "ParticleTestSupport.h"
#include "core/threads/Rand15.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
NiParticleInfo& Info(NiParticleSystem* system, uint16_t slot)
{
    return system->GetPSysData()->GetParticleInfo()[slot];
}
} // namespace

TEST(NiPSysLifeCycleTest, AgeEqualToLifeSpanSurvivesUntilTheNextUpdate)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    system->AddModifier(new NiPSysAgeDeathModifier("age", false, nullptr));
    psystest::FillLive(system->GetPSysData(), 1);
    Info(system, 0).m_fAge = 1.0f;
    Info(system, 0).m_fLifeSpan = 2.0f;
    Info(system, 0).m_fLastUpdate = 0.0f;
    system->DoUpdate(1.0f);
    EXPECT_EQ(system->GetPSysData()->GetActiveVertexCount(), 1);
    EXPECT_EQ(Info(system, 0).m_fAge, 2.0f);
    Info(system, 0).m_fLastUpdate = 1.0f;
    system->DoUpdate(1.5f);
    EXPECT_EQ(system->GetPSysData()->GetActiveVertexCount(), 0);
}

TEST(NiPSysLifeCycleTest, DeathSpawnsAtTheMomentTheLifeSpanWasReached)
{
    Rand15Seed(3);
    NiParticleSystemPtr system = new NiParticleSystem(8, false, false, false);
    auto* spawn = new NiPSysSpawnModifier("spawn", 1, 1.0f, 1, 1, 0.0f, 0.0f, 5.0f, 0.0f);
    system->AddModifier(new NiPSysAgeDeathModifier("age", true, spawn));
    system->AddModifier(spawn);
    psystest::FillLive(system->GetPSysData(), 1);
    Info(system, 0).m_fAge = 2.0f;
    Info(system, 0).m_fLifeSpan = 2.0f;
    Info(system, 0).m_fLastUpdate = 9.9f;
    Info(system, 0).m_kVelocity = NiPoint3(1.0f, 0.0f, 0.0f);
    system->DoUpdate(10.0f);
    NiPSysData* data = system->GetPSysData();
    EXPECT_EQ(data->GetActiveVertexCount(), 0);
    ASSERT_EQ(data->GetNumAddedParticles(), 1);
    const NiParticleInfo& born = data->GetParticleInfo()[data->GetAddedParticlesBase()];
    EXPECT_NEAR(born.m_fAge, 0.1f, 1e-5f);
    EXPECT_NEAR(born.m_fLastUpdate, 9.9f, 1e-5f);
    EXPECT_EQ(born.m_usGeneration, 1);
    EXPECT_EQ(born.m_fLifeSpan, 5.0f);
}

TEST(NiPSysLifeCycleTest, SpawnCountsStayWithinTheirRange)
{
    struct Case
    {
        uint16_t m_min;
        uint16_t m_max;
        std::set<uint32_t> m_expected;
    };
    for (const Case& c : {Case{2, 4, {2, 3, 4}}, Case{0, 0, {1}}, Case{3, 3, {3}}})
    {
        std::set<uint32_t> seen;
        for (uint32_t seed = 1; seed <= 200; ++seed)
        {
            Rand15Seed(seed);
            NiParticleSystemPtr system = new NiParticleSystem(64, false, false, false);
            auto* spawn = new NiPSysSpawnModifier("spawn", 1, 1.0f, c.m_min, c.m_max, 0.0f, 0.0f, 1.0f, 0.0f);
            system->AddModifier(spawn);
            psystest::FillLive(system->GetPSysData(), 1);
            spawn->SpawnParticles(1.0f, 1.0f, 0, system);
            seen.insert(system->GetPSysData()->GetNumAddedParticles());
        }
        EXPECT_EQ(seen, c.m_expected) << c.m_min << "-" << c.m_max;
    }
}

TEST(NiPSysLifeCycleTest, SecondGenerationDoesNotSpawnAgain)
{
    NiParticleSystemPtr system = new NiParticleSystem(8, false, false, false);
    auto* spawn = new NiPSysSpawnModifier("spawn", 1, 1.0f, 1, 1, 0.0f, 0.0f, 1.0f, 0.0f);
    system->AddModifier(spawn);
    psystest::FillLive(system->GetPSysData(), 1);
    Info(system, 0).m_usGeneration = 1;
    spawn->SpawnParticles(1.0f, 1.0f, 0, system);
    EXPECT_EQ(system->GetPSysData()->GetNumAddedParticles(), 0);
}

TEST(NiPSysLifeCycleTest, ZeroChaosReproducesTheSourceVelocity)
{
    struct Case
    {
        NiPoint3 m_source;
        NiPoint3 m_expected;
    };
    for (const Case& c :
         {Case{{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}}, Case{{-4.0f, 0.5f, -1.0f}, {-4.0f, 0.5f, -1.0f}},
          Case{{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -2.0f}}, Case{{0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 3.0f}}})
    {
        NiParticleSystemPtr system = new NiParticleSystem(8, false, false, false);
        auto* spawn = new NiPSysSpawnModifier("spawn", 1, 1.0f, 1, 1, 0.0f, 0.0f, 1.0f, 0.0f);
        system->AddModifier(spawn);
        psystest::FillLive(system->GetPSysData(), 1);
        Info(system, 0).m_kVelocity = c.m_source;
        spawn->SpawnParticle(1.0f, 1.0f, 0, system);
        const NiPoint3 v = Info(system, 1).m_kVelocity;
        EXPECT_NEAR(v.x, c.m_expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.m_expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.m_expected.z, 1e-5f);
    }
}

TEST(NiPSysLifeCycleTest, PositionModifierMovesNewParticlesOverTheirOwnAge)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    system->AddModifier(new NiPSysPositionModifier("move"));
    NiPSysData* data = system->GetPSysData();
    const uint16_t slot = data->AddParticle();
    data->GetParticleInfo()[slot].m_kVelocity = NiPoint3(2.0f, 0.0f, 0.0f);
    data->GetParticleInfo()[slot].m_fLastUpdate = 0.5f;
    // Added during the update, before the move: it still moves in that update.
    data->ResolveAddedParticles();
    system->DoUpdate(1.0f);
    EXPECT_FLOAT_EQ(data->GetVertices()[slot].x, 1.0f);
    EXPECT_EQ(data->GetParticleInfo()[slot].m_fLastUpdate, 1.0f);
}

TEST(NiPSysLifeCycleTest, BoundOverFourSubsetsCoversEveryParticle)
{
    NiParticleSystemPtr system = new NiParticleSystem(600, false, false, false);
    auto* bound = new NiPSysBoundUpdateModifier("bound", 4);
    system->AddModifier(bound);
    NiPSysData* data = system->GetPSysData();
    psystest::FillLive(data, 500);
    for (uint16_t i = 0; i < 500; ++i)
    {
        data->GetVertices()[i] = NiPoint3(static_cast<float>(i % 37), static_cast<float>(i % 11), 0.0f);
    }
    for (int update = 0; update < 4; ++update)
    {
        EXPECT_EQ(bound->GetUpdateCount(), update);
        system->DoUpdate(static_cast<float>(update));
    }
    EXPECT_EQ(bound->GetUpdateCount(), 0);
    const NiBound& b = data->GetBound();
    for (uint16_t i = 0; i < 500; ++i)
    {
        EXPECT_LE((data->GetVertices()[i] - b.GetCenter()).Length(), b.GetRadius() + 1e-3f);
    }
}

TEST(NiPSysLifeCycleTest, AutomaticSkipUsesOnlyTheSubsetsTheParticlesNeed)
{
    NiParticleSystemPtr system = new NiParticleSystem(1000, false, false, false);
    auto* bound = new NiPSysBoundUpdateModifier("bound", -1);
    system->AddModifier(bound);
    psystest::FillLive(system->GetPSysData(), 100);
    for (int update = 0; update < 3; ++update)
    {
        system->DoUpdate(static_cast<float>(update));
    }
    EXPECT_EQ(bound->GetUpdateSkip(), 21);
    EXPECT_EQ(bound->GetUpdateCount(), 0);
    for (uint16_t k = 0; k < 3; ++k)
    {
        EXPECT_GT(bound->GetSubsetBound(k).GetRadius(), 0.0f);
    }
    for (uint16_t k = 3; k < 21; ++k)
    {
        EXPECT_EQ(bound->GetSubsetBound(k).GetRadius(), 0.0f);
    }
}

TEST(NiPSysLifeCycleTest, BoundCounterPastTheSubsetsStartsOver)
{
    NiParticleSystemPtr system = new NiParticleSystem(600, false, false, false);
    auto* bound = new NiPSysBoundUpdateModifier("bound", 4);
    system->AddModifier(bound);
    NiPSysData* data = system->GetPSysData();
    psystest::FillLive(data, 500);
    for (int update = 0; update < 3; ++update)
    {
        system->DoUpdate(static_cast<float>(update));
    }
    ASSERT_EQ(bound->GetUpdateCount(), 3);
    // Few enough particles for two subsets: the counter of 3 counts as 0.
    data->SetActiveVertexCount(60);
    system->DoUpdate(5.0f);
    EXPECT_EQ(bound->GetUpdateCount(), 1);
    bound->SetUpdateSkip(2);
    EXPECT_EQ(bound->GetUpdateCount(), 0);
}

TEST(NiPSysLifeCycleTest, EmptyDataGivesAZeroBoundAndOneParticleItsRadius)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    system->AddModifier(new NiPSysBoundUpdateModifier("bound", 0));
    NiPSysData* data = system->GetPSysData();
    system->DoUpdate(0.0f);
    EXPECT_EQ(data->GetBound().GetRadius(), 0.0f);
    psystest::FillLive(data, 1);
    data->GetVertices()[0] = NiPoint3(0.0f, 0.0f, 0.0f);
    data->GetRadii()[0] = 0.0f;
    data->GetSizes()[0] = 3.0f;
    system->DoUpdate(1.0f);
    EXPECT_EQ(data->GetBound().GetRadius(), 0.0f);
    data->GetRadii()[0] = 2.0f;
    system->DoUpdate(2.0f);
    EXPECT_FLOAT_EQ(data->GetBound().GetRadius(), std::sqrt(3.0f) * 6.0f);
}

TEST(NiPSysLifeCycleTest, BoundModifierMovesTheDynamicBoundsFlag)
{
    NiParticleSystemPtr first = new NiParticleSystem(4, false, false, false);
    NiParticleSystemPtr second = new NiParticleSystem(4, false, false, false);
    NiPointer<NiPSysBoundUpdateModifier> bound = new NiPSysBoundUpdateModifier("bound", 0);
    first->AddModifier(bound);
    EXPECT_TRUE(first->GetDynamicBounds());
    bound->SetSystemPointer(second);
    EXPECT_FALSE(first->GetDynamicBounds());
    EXPECT_TRUE(second->GetDynamicBounds());
}
