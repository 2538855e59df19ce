// A particle system whose particles die and are born again every frame updates without asking
// the engine allocator for memory: every array is made once at full capacity.
#include "ParticleTestSupport.h"
#include "core/threads/Rand15.h"
#include "engine/core/NiNode.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

namespace
{
size_t CountAllocations(const RecordingAllocator& allocator)
{
    size_t count = 0;
    for (const AllocatorCall& call : allocator.m_calls)
    {
        count += call.m_kind != AllocatorCall::DEALLOCATE ? 1 : 0;
    }
    return count;
}
} // namespace

TEST(NiPSysUpdateAllocationTest, AWarmSystemUpdatesWithoutAllocating)
{
    // This suite's engine runs on the default allocator; run this test on a recording one.
    NiShutdown();
    RecordingAllocator allocator;
    NiInitOptions options(&allocator, false);
    NiInit(&options);
    {
        Rand15Seed(11);
        NiNodePtr root = new NiNode;
        NiParticleSystemPtr system = new NiParticleSystem(64, true, true, false);
        root->AttachChild(system);
        auto* spawn = new NiPSysSpawnModifier("spawn", 0xFFFF, 1.0f, 1, 2, 0.5f, 0.5f, 0.4f, 0.2f);
        system->AddModifier(new NiPSysAgeDeathModifier("age", true, spawn));
        system->AddModifier(spawn);
        system->AddModifier(new NiPSysPositionModifier("move"));
        system->AddModifier(new NiPSysBoundUpdateModifier("bound", 0));
        NiPSysData* data = system->GetPSysData();
        psystest::FillLive(data, 24);
        for (uint16_t i = 0; i < 24; ++i)
        {
            data->GetParticleInfo()[i].m_kVelocity = NiPoint3(1.0f, 0.5f * i, 0.0f);
            data->GetParticleInfo()[i].m_fLifeSpan = 0.1f + 0.01f * i;
        }

        float time = 0.0f;
        const auto frames = [&](int count)
        {
            for (int i = 0; i < count; ++i)
            {
                time += 1.0f / 60.0f;
                system->UpdateSystem(time);
                root->Update(time);
            }
        };
        frames(120);
        // The recorder sees the engine's requests: building the system made some.
        ASSERT_GT(CountAllocations(allocator), 0u);
        allocator.m_calls.clear();
        const uint16_t generationsBefore = data->GetParticleInfo()[0].m_usGeneration;
        frames(240);
        EXPECT_EQ(CountAllocations(allocator), 0u);
        // The frames did work: particles still live and have been replaced by younger ones.
        EXPECT_GT(data->GetActiveVertexCount(), 0);
        EXPECT_NE(data->GetParticleInfo()[0].m_usGeneration, generationsBefore);
    }
    NiShutdown();
    NiInit(nullptr);
}
