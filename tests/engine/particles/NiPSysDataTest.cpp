// Particle slots, the additions batch and its resolve, and loaded counters that do not fit.
#include "ParticleTestSupport.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

using psystest::AddMarked;
using psystest::FillLive;
using psystest::TestData;

TEST(NiPSysDataTest, CapacityZeroRefusesEveryAddition)
{
    NiPSysDataPtr data = new NiPSysData(0, true, true);
    EXPECT_EQ(data->AddParticle(), NiPSysData::kNoSlot);
    EXPECT_EQ(data->AddParticle(), NiPSysData::kNoSlot);
    data->ResolveAddedParticles();
    EXPECT_EQ(data->GetActiveVertexCount(), 0);
}

TEST(NiPSysDataTest, FillingUpGivesExactlyTheFreeSlotsThenRefuses)
{
    NiPSysDataPtr data = new NiPSysData(8, false, false);
    FillLive(data, 3);
    for (uint16_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(data->AddParticle(), 3 + i);
    }
    EXPECT_EQ(data->AddParticle(), NiPSysData::kNoSlot);
    data->ResolveAddedParticles();
    EXPECT_EQ(data->GetActiveVertexCount(), 8);
    EXPECT_EQ(data->GetAddedParticlesBase(), 8);
}

TEST(NiPSysDataTest, DeathsBeforeTheResolveAreFilledByPendingParticles)
{
    // Live 10, slots 10-12 added, particles 2 and 5 die: 12 and 11 move into 8 and 9.
    NiPSysDataPtr data = new NiPSysData(20, false, false);
    FillLive(data, 10);
    AddMarked(data, 100);
    AddMarked(data, 101);
    AddMarked(data, 102);
    data->RemoveParticle(2);
    data->RemoveParticle(5);
    ASSERT_EQ(data->GetActiveVertexCount(), 8);
    data->ResolveAddedParticles();
    EXPECT_EQ(data->GetActiveVertexCount(), 11);
    EXPECT_EQ(data->GetParticleInfo()[8].m_usTag, 102);
    EXPECT_EQ(data->GetParticleInfo()[9].m_usTag, 101);
    EXPECT_EQ(data->GetParticleInfo()[10].m_usTag, 100);
    EXPECT_EQ(data->GetVertices()[8].x, 102.0f);
    EXPECT_EQ(data->GetAddedParticlesBase(), 11);
    EXPECT_EQ(data->GetNumAddedParticles(), 0);
}

TEST(NiPSysDataTest, TooFewPendingParticlesDropTheStaleSlots)
{
    // Live 10, slot 10 added, particles 3, 4 and 5 die (live 7): the addition lands in slot 7.
    NiPSysDataPtr data = new NiPSysData(20, false, false);
    FillLive(data, 10);
    AddMarked(data, 100);
    data->RemoveParticle(3);
    data->RemoveParticle(4);
    data->RemoveParticle(5);
    ASSERT_EQ(data->GetActiveVertexCount(), 7);
    data->ResolveAddedParticles();
    EXPECT_EQ(data->GetActiveVertexCount(), 8);
    EXPECT_EQ(data->GetParticleInfo()[7].m_usTag, 100);
    EXPECT_EQ(data->GetAddedParticlesBase(), 8);
}

TEST(NiPSysDataTest, ResolveWithNothingPendingKeepsTheLiveCount)
{
    NiPSysDataPtr data = new NiPSysData(20, false, false);
    FillLive(data, 6);
    data->RemoveParticle(5);
    data->ResolveAddedParticles();
    EXPECT_EQ(data->GetActiveVertexCount(), 5);
    EXPECT_EQ(data->GetAddedParticlesBase(), 5);
}

TEST(NiPSysDataTest, RaisedLiveCountKeepsTheResolveWithinTheSlots)
{
    NiPSysDataPtr data = new NiPSysData(6, false, false);
    FillLive(data, 2);
    AddMarked(data, 7);
    AddMarked(data, 8);
    data->SetActiveVertexCount(5);
    data->ResolveAddedParticles();
    EXPECT_EQ(data->GetActiveVertexCount(), 6);
}

TEST(NiPSysDataTest, RemovalCarriesRecordAndRotationSpeed)
{
    NiPSysDataPtr data = new NiPSysData(4, true, true);
    FillLive(data, 3);
    data->GetRotationSpeeds()[2] = 7.0f;
    data->RemoveParticle(0);
    EXPECT_EQ(data->GetActiveVertexCount(), 2);
    EXPECT_EQ(data->GetParticleInfo()[0].m_usTag, 2);
    EXPECT_EQ(data->GetRotationSpeeds()[0], 7.0f);
    EXPECT_EQ(data->GetVertices()[0].x, 2.0f);
}

TEST(NiPSysDataTest, SavedDataLoadsEqual)
{
    NiPointer<TestData> data = new TestData(6, true, true);
    FillLive(data, 4);
    data->GetParticleInfo()[1].m_kVelocity = NiPoint3(1.0f, 2.0f, 3.0f);
    data->GetParticleInfo()[1].m_fLifeSpan = 2.5f;
    data->GetRotationSpeeds()[3] = 0.5f;
    data->SetCounters(1, 4);
    const std::vector<uint8_t> bytes = psystest::SaveToBytes({data});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = NiDynamicCast(NiPSysData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(data));
    EXPECT_EQ(loaded->GetNumAddedParticles(), 1);
    EXPECT_EQ(loaded->GetAddedParticlesBase(), 4);
}

TEST(NiPSysDataTest, LoadedBatchBeyondTheSlotsIsDropped)
{
    struct Case
    {
        uint16_t m_added;
        uint16_t m_base;
    };
    for (const Case c : {Case{3, 5}, Case{1, 6}, Case{0xFFFF, 0}, Case{2, 0xFFFF}, Case{3, 2}})
    {
        NiPointer<TestData> data = new TestData(6, false, false);
        FillLive(data, 4);
        data->SetCounters(c.m_added, c.m_base);
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, psystest::SaveToBytes({data})));
        auto* loaded = NiDynamicCast(NiPSysData, stream.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetNumAddedParticles(), 0) << c.m_added << " at " << c.m_base;
        EXPECT_EQ(loaded->GetAddedParticlesBase(), 0);
        loaded->ResolveAddedParticles();
        EXPECT_LE(loaded->GetActiveVertexCount(), 6);
    }
}
