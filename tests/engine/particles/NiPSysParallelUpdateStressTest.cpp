// Many systems updated through the parallel update manager's worker for many frames, with a
// queue small enough to refuse tasks: every update runs exactly once, the pool stays whole and
// systems dropped while queued go on the worker.
#include "ParticleTestSupport.h"
#include "engine/core/NiParallelUpdateTaskManager.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "engine/particles/NiPSysUpdateTask.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Counts the updates of its system; only one thread updates a system at a time.
class CountingModifier : public NiPSysModifier
{
public:
    CountingModifier() : NiPSysModifier("count", 100) {}
    void Update(float, NiPSysData*) override { ++m_updates; }
    int m_updates = 0;
};

class CountedSystem : public NiParticleSystem
{
public:
    explicit CountedSystem(std::atomic<int>* deletions)
        : NiParticleSystem(64, false, false, false), m_deletions(deletions)
    {
    }
    ~CountedSystem() override { m_deletions->fetch_add(1); }
    std::atomic<int>* m_deletions;
};

NiParticleSystem* MakeSystem(std::atomic<int>* deletions, CountingModifier** counter)
{
    auto* system = new CountedSystem(deletions);
    system->AddModifier(new NiPSysAgeDeathModifier("age", false, nullptr));
    system->AddModifier(new NiPSysPositionModifier("move"));
    system->AddModifier(new NiPSysBoundUpdateModifier("bound", -1));
    *counter = new CountingModifier;
    system->AddModifier(*counter);
    NiPSysData* data = system->GetPSysData();
    psystest::FillLive(data, 32);
    for (uint16_t i = 0; i < 32; ++i)
    {
        data->GetParticleInfo()[i].m_fLifeSpan = 1e6f;
        data->GetParticleInfo()[i].m_kVelocity = NiPoint3(1.0f, static_cast<float>(i), 0.0f);
    }
    // A first inline update gives the data a bound, which parallel updates require.
    system->DoUpdate(0.0f);
    return system;
}
} // namespace

TEST(NiPSysParallelUpdateStressTest, EveryUpdateRunsOnceThroughTheWorker)
{
    NiPSysUpdateTask::DestroyPool();
    NiPSysUpdateTask::CreatePool();
    ASSERT_TRUE(NiParallelUpdateTaskManager::Initialize(6));
    g_bParallelUpdateEnabled = true;

    constexpr int kSystems = 48;
    constexpr int kFrames = 300;
    std::atomic<int> deletions{0};
    std::vector<NiParticleSystemPtr> systems;
    std::vector<CountingModifier*> counters;
    for (int i = 0; i < kSystems; ++i)
    {
        CountingModifier* counter = nullptr;
        systems.emplace_back(MakeSystem(&deletions, &counter));
        counters.push_back(counter);
    }
    int dropped = 0;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        NiParallelUpdateTaskManager::BeginTaskBatch();
        const float time = static_cast<float>(frame) * 0.01f;
        for (NiParticleSystemPtr& system : systems)
        {
            system->UpdateSystem(time);
        }
        // A system whose last scene reference goes while its task may still be queued.
        CountingModifier* counter = nullptr;
        NiParticleSystemPtr transient = MakeSystem(&deletions, &counter);
        transient->UpdateSystem(time);
        transient = nullptr;
        ++dropped;
        NiParallelUpdateTaskManager::EndTaskBatch();
    }
    // The last batch has ended once the next one may begin.
    NiParallelUpdateTaskManager::BeginTaskBatch();
    NiParallelUpdateTaskManager::EndTaskBatch();
    NiParallelUpdateTaskManager::Shutdown();
    g_bParallelUpdateEnabled = false;

    for (int i = 0; i < kSystems; ++i)
    {
        // The first inline update plus one per frame.
        EXPECT_EQ(counters[i]->m_updates, kFrames + 1) << "system " << i;
        EXPECT_FLOAT_EQ(systems[i]->GetLastTime(), static_cast<float>(kFrames) * 0.01f);
    }
    EXPECT_EQ(deletions.load(), dropped);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), NiPSysUpdateTask::GetPoolTaskCount());
    for (uint32_t i = 0; i < NiPSysUpdateTask::GetPoolFreeCount(); ++i)
    {
        EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeAt(i)->GetSystem(), nullptr);
    }
    systems.clear();
    EXPECT_EQ(deletions.load(), dropped + kSystems);
}

TEST(NiPSysParallelUpdateStressTest, RemovingQueuedUpdatesMidFrameHandsEveryTaskBack)
{
    NiPSysUpdateTask::DestroyPool();
    NiPSysUpdateTask::CreatePool();
    ASSERT_TRUE(NiParallelUpdateTaskManager::Initialize(64));
    g_bParallelUpdateEnabled = true;

    constexpr int kSystems = 32;
    std::atomic<int> deletions{0};
    std::vector<NiParticleSystemPtr> systems;
    std::vector<CountingModifier*> counters;
    for (int i = 0; i < kSystems; ++i)
    {
        CountingModifier* counter = nullptr;
        systems.emplace_back(MakeSystem(&deletions, &counter));
        counters.push_back(counter);
    }
    NiParallelUpdateTaskManager::BeginTaskBatch();
    for (NiParticleSystemPtr& system : systems)
    {
        system->UpdateSystem(0.5f);
    }
    CountingModifier* counter = nullptr;
    NiParticleSystemPtr transient = MakeSystem(&deletions, &counter);
    transient->UpdateSystem(0.5f);
    transient = nullptr;
    // Whatever the worker has not started yet is discarded.
    NiParallelUpdateTaskManager::Get()->RemoveAllTasks();
    NiParallelUpdateTaskManager::EndTaskBatch();
    NiParallelUpdateTaskManager::BeginTaskBatch();
    NiParallelUpdateTaskManager::EndTaskBatch();
    NiParallelUpdateTaskManager::Shutdown();
    g_bParallelUpdateEnabled = false;

    for (int i = 0; i < kSystems; ++i)
    {
        // The first inline update, then this frame's at most once.
        EXPECT_GE(counters[i]->m_updates, 1) << "system " << i;
        EXPECT_LE(counters[i]->m_updates, 2) << "system " << i;
    }
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), NiPSysUpdateTask::GetPoolTaskCount());
    for (uint32_t i = 0; i < NiPSysUpdateTask::GetPoolFreeCount(); ++i)
    {
        EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeAt(i)->GetSystem(), nullptr);
    }
}
