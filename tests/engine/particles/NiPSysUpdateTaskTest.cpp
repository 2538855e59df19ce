// The update-task pool: block growth, the order tasks are handed out, double returns, and tasks
// that a manager discards while they are queued.
#include "engine/particles/NiPSysUpdateTask.h"
#include "ParticleTestSupport.h"
#include "engine/core/NiParallelUpdateTaskManager.h"

#include <gtest/gtest.h>

namespace
{
// Each test starts from an empty pool.
class NiPSysUpdateTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiPSysUpdateTask::DestroyPool();
        NiPSysUpdateTask::CreatePool();
    }
};

// Counts its deletion, so a test sees when the last reference went.
class WatchedSystem : public NiParticleSystem
{
public:
    WatchedSystem(bool* deleted) : NiParticleSystem(4, false, false, false), m_deleted(deleted) {}
    ~WatchedSystem() override { *m_deleted = true; }
    bool* m_deleted;
};
} // namespace

TEST_F(NiPSysUpdateTaskTest, BlocksOfEightThenSixteen)
{
    NiPSysUpdateTask* first = NiPSysUpdateTask::GetFromPool();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolTaskCount(), 8u);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), 7u);
    for (int i = 1; i < 8; ++i)
    {
        NiPSysUpdateTask::GetFromPool();
    }
    EXPECT_EQ(NiPSysUpdateTask::GetPoolTaskCount(), 8u);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), 0u);
    NiPSysUpdateTask::GetFromPool();
    EXPECT_EQ(NiPSysUpdateTask::GetPoolTaskCount(), 24u);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), 15u);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolNextBlockSize(), 32u);
}

TEST_F(NiPSysUpdateTaskTest, TakingMovesTheLastIdleTaskToTheFront)
{
    NiPSysUpdateTask::GetFromPool();
    NiPSysUpdateTask* last = NiPSysUpdateTask::GetPoolFreeAt(NiPSysUpdateTask::GetPoolFreeCount() - 1);
    NiPSysUpdateTask* front = NiPSysUpdateTask::GetPoolFreeAt(0);
    EXPECT_EQ(NiPSysUpdateTask::GetFromPool(), front);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeAt(0), last);
}

TEST_F(NiPSysUpdateTaskTest, DoubleReturnsAreIgnored)
{
    NiPSysUpdateTask* task = NiPSysUpdateTask::GetFromPool();
    NiPSysUpdateTask::ReturnToPool(task);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), 8u);
    NiPSysUpdateTask::ReturnToPool(task);
    EXPECT_TRUE(task->Recycle());
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), 8u);
}

TEST_F(NiPSysUpdateTaskTest, WithoutAManagerUpdatesRunInlineAndLeaveThePoolAlone)
{
    g_bParallelUpdateEnabled = true;
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    system->AddModifier(new psystest::RecordingModifier("A", 0, &log));
    system->UpdateSystem(1.0f);
    g_bParallelUpdateEnabled = false;
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolTaskCount(), 0u);
}

TEST_F(NiPSysUpdateTaskTest, QueuedTaskKeepsItsSystemUntilTheWorkerManagerDiscardsIt)
{
    // A manager that was never started queues tasks and runs none.
    NiParallelUpdateTaskManagerPtr manager = new NiParallelUpdateTaskManager(8);
    bool deleted = false;
    NiPSysUpdateTask* task = NiPSysUpdateTask::GetFromPool();
    {
        NiPointer<WatchedSystem> system = new WatchedSystem(&deleted);
        NiPSysUpdateTask::SetSystem(task, system, 2.0f);
        ASSERT_TRUE(manager->AddTask(task, NiTaskManager::LOW + 1));
    }
    EXPECT_FALSE(deleted);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), 7u);
    manager->RemoveAllTasks();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(task->GetStatus(), NiTask::ABORTED);
    EXPECT_EQ(task->GetSystem(), nullptr);
    EXPECT_EQ(NiPSysUpdateTask::GetPoolFreeCount(), 8u);
}
