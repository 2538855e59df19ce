// Task queues, the calling-thread task manager, and the worker-thread manager with its batches,
// its stop and its fallback to running tasks inline.
#include "engine/core/NiTaskManager.h"
#include "engine/core/NiParallelUpdateTaskManager.h"
#include "engine/core/NiTask.h"
#include "engine/core/NiTaskQueue.h"

#include "tests/engine/core/EngineTestScope.h"

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Records its runs and hand-backs; its DoTask ends by handing itself back, as update tasks do.
class CountingTask : public NiTask
{
public:
    explicit CountingTask(int id = 0, std::vector<int>* order = nullptr, std::mutex* orderLock = nullptr)
        : m_id(id), m_order(order), m_orderLock(orderLock)
    {
    }
    void DoTask() override
    {
        m_runs.fetch_add(1);
        if (m_order)
        {
            std::lock_guard lock(*m_orderLock);
            m_order->push_back(m_id);
        }
        SetStatus(COMPLETED);
        Finish();
    }
    bool CanExecute() override { return m_canExecute; }
    bool Finish() override
    {
        m_finishes.fetch_add(1);
        return NiTask::Finish();
    }

    int m_id;
    std::vector<int>* m_order;
    std::mutex* m_orderLock;
    bool m_canExecute = true;
    std::atomic<int> m_runs{0};
    std::atomic<int> m_finishes{0};
};

// Holds the worker at its first task until the test lets it go.
class GateTask : public NiTask
{
public:
    void DoTask() override
    {
        m_entered = true;
        while (!m_open.load())
        {
            std::this_thread::yield();
        }
        SetStatus(COMPLETED);
    }
    std::atomic<bool> m_entered{false};
    std::atomic<bool> m_open{false};
};

// A manager on a system that cannot make its worker thread.
class ThreadlessManager : public NiParallelUpdateTaskManager
{
public:
    using NiParallelUpdateTaskManager::NiParallelUpdateTaskManager;

protected:
    NiThread* CreateWorkerThread(NiThreadProcedure*) override { return nullptr; }
};

std::vector<NiPointer<CountingTask>> MakeTasks(int count, std::vector<int>* order = nullptr,
                                               std::mutex* lock = nullptr, int firstId = 0)
{
    std::vector<NiPointer<CountingTask>> tasks;
    for (int i = 0; i < count; ++i)
    {
        tasks.emplace_back(new CountingTask(firstId + i, order, lock));
    }
    return tasks;
}

class TaskManagerTest : public EngineTest
{
protected:
    void TearDown() override
    {
        NiParallelUpdateTaskManager::Shutdown();
        EngineTest::TearDown();
    }
};
} // namespace

TEST_F(TaskManagerTest, QueueKeepsArrivalOrderWhileGrowingAroundTheRing)
{
    auto tasks = MakeTasks(12);
    NiTaskQueue queue;
    EXPECT_EQ(queue.Remove(), nullptr);
    // Interleave adds and removes so that growth happens with the head past slot 0.
    ASSERT_TRUE(queue.Add(tasks[0]));
    ASSERT_TRUE(queue.Add(tasks[1]));
    ASSERT_TRUE(queue.Add(tasks[2]));
    EXPECT_EQ(queue.Remove(), tasks[0]);
    for (int i = 3; i < 12; ++i)
    {
        ASSERT_TRUE(queue.Add(tasks[i]));
        EXPECT_EQ(queue.GetSize(), static_cast<uint32_t>(i));
    }
    for (int i = 1; i < 12; ++i)
    {
        EXPECT_EQ(queue.Remove(), tasks[i]) << i;
    }
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetSize(), 0u);
    EXPECT_EQ(queue.Remove(), nullptr);
}

TEST_F(TaskManagerTest, BaseManagerRunsHigherPrioritiesFirstOnTheCaller)
{
    NiPointer<NiTaskManager> manager = new NiTaskManager;
    std::vector<int> order;
    std::mutex lock;
    auto tasks = MakeTasks(4, &order, &lock);
    ASSERT_TRUE(manager->AddTask(tasks[0], 1));
    ASSERT_TRUE(manager->AddTask(tasks[1], 0));
    ASSERT_TRUE(manager->AddTask(tasks[2], 3));
    ASSERT_TRUE(manager->AddTask(tasks[3], 1));
    EXPECT_EQ(tasks[0]->GetStatus(), NiTask::PENDING);
    EXPECT_FALSE(manager->AddTask(tasks[0], 4));

    EXPECT_EQ(manager->Start(), NiTaskManager::IDLE);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1}));
    for (auto& task : tasks)
    {
        EXPECT_EQ(task->GetStatus(), NiTask::COMPLETED);
    }
}

TEST_F(TaskManagerTest, BaseManagerRequeuesATaskThatCannotRunYet)
{
    NiPointer<NiTaskManager> manager = new NiTaskManager;
    auto tasks = MakeTasks(2);
    tasks[0]->m_canExecute = false;
    manager->AddTask(tasks[0], 2);
    manager->AddTask(tasks[1], 2);
    EXPECT_FALSE(manager->ExecuteNextTask(2));
    EXPECT_TRUE(manager->ExecuteNextTask(2));
    EXPECT_EQ(tasks[1]->m_runs, 1);
    EXPECT_EQ(tasks[0]->m_runs, 0);
    EXPECT_EQ(manager->GetTaskCount(2), 1u);
}

TEST_F(TaskManagerTest, BaseManagerRemovesTasksOnlyWhileStopping)
{
    NiPointer<NiTaskManager> manager = new NiTaskManager;
    auto tasks = MakeTasks(2);
    manager->AddTask(tasks[0], 0);
    manager->AddTask(tasks[1], 3);
    EXPECT_FALSE(manager->RemoveAllTasks());
    EXPECT_EQ(manager->GetTaskCount(0) + manager->GetTaskCount(3), 2u);
    EXPECT_EQ(tasks[0]->GetStatus(), NiTask::PENDING);
}

TEST_F(TaskManagerTest, QueueKeepsOnePlaceForTheSignalTask)
{
    // Not started, so nothing runs while the queue fills.
    auto tasks = MakeTasks(5); // outlive the manager, which hands queued tasks back when destroyed
    NiPointer<NiParallelUpdateTaskManager> manager = new NiParallelUpdateTaskManager(4);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(manager->AddTask(tasks[i], 1)) << i;
    }
    EXPECT_FALSE(manager->AddTask(tasks[3], 1));
    EXPECT_TRUE(manager->AddTask(true, tasks[4], 1));
    EXPECT_FALSE(manager->AddTask(true, tasks[3], 1));
    EXPECT_EQ(manager->GetTaskCount(1), 4u);
    // Each queue has its own limit.
    EXPECT_TRUE(manager->AddTask(tasks[3], 2));
}

TEST_F(TaskManagerTest, ThreadWorkerRunsHigherPriorityTasksBeforeEarlierLowerOnes)
{
    NiPointer<NiParallelUpdateTaskManager> manager = new NiParallelUpdateTaskManager(16);
    NiPointer<GateTask> gate = new GateTask;
    std::vector<int> order;
    std::mutex lock;
    auto low = MakeTasks(3, &order, &lock, 0);
    auto high = MakeTasks(2, &order, &lock, 100);
    manager->Start();
    ASSERT_TRUE(manager->HasWorker());
    ASSERT_TRUE(manager->AddTask(gate, 2));
    while (!gate->m_entered.load())
    {
        std::this_thread::yield();
    }
    for (auto& task : low)
    {
        manager->AddTask(task, 1);
    }
    for (auto& task : high)
    {
        manager->AddTask(task, 3);
    }
    manager->BeginBatch();
    manager->EndBatch();
    gate->m_open = true;
    manager->BeginBatch(); // returns once the signal task ran
    manager->EndBatch();
    manager->Stop();
    EXPECT_EQ(order, (std::vector<int>{100, 101, 0, 1, 2}));
}

TEST_F(TaskManagerTest, ThreadStopAbortsQueuedTasksAndWaitsForTheWorker)
{
    NiPointer<NiParallelUpdateTaskManager> manager = new NiParallelUpdateTaskManager(16);
    NiPointer<GateTask> gate = new GateTask;
    auto tasks = MakeTasks(4);
    manager->Start();
    manager->AddTask(gate, 3);
    while (!gate->m_entered.load())
    {
        std::this_thread::yield();
    }
    for (auto& task : tasks)
    {
        manager->AddTask(task, 1);
    }
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate->m_open = true;
        });
    EXPECT_EQ(manager->Stop(), NiTaskManager::IDLE);
    opener.join();
    EXPECT_EQ(gate->GetStatus(), NiTask::COMPLETED);
    for (auto& task : tasks)
    {
        EXPECT_EQ(task->GetStatus(), NiTask::ABORTED);
        EXPECT_EQ(task->m_runs, 0);
        EXPECT_EQ(task->m_finishes, 1);
    }
}

TEST_F(TaskManagerTest, ThreadInitializeTwiceMakesOneManager)
{
    EXPECT_EQ(NiParallelUpdateTaskManager::Get(), nullptr);
    NiParallelUpdateTaskManager::BeginTaskBatch(); // nothing to do without a manager
    ASSERT_TRUE(NiParallelUpdateTaskManager::Initialize(8));
    NiParallelUpdateTaskManager* first = NiParallelUpdateTaskManager::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetStatus(), NiTaskManager::RUNNING);
    EXPECT_TRUE(NiParallelUpdateTaskManager::Initialize(32));
    EXPECT_EQ(NiParallelUpdateTaskManager::Get(), first);
    EXPECT_EQ(first->GetMaximumTasks(), 8u);
    EXPECT_TRUE(NiParallelUpdateTaskManager::SetWorkerPriority(3));
    NiParallelUpdateTaskManager::Shutdown();
    EXPECT_EQ(NiParallelUpdateTaskManager::Get(), nullptr);
    EXPECT_FALSE(NiParallelUpdateTaskManager::SetWorkerPriority(3));
}

TEST_F(TaskManagerTest, ThreadBatchesRunEveryTaskBeforeTheNextBatchBegins)
{
    ASSERT_TRUE(NiParallelUpdateTaskManager::Initialize(64));
    for (int batch = 0; batch < 20; ++batch)
    {
        auto tasks = MakeTasks(10);
        NiParallelUpdateTaskManager::BeginTaskBatch();
        EXPECT_TRUE(NiParallelUpdateTaskManager::Get()->IsAccepting());
        for (size_t i = 0; i < tasks.size(); ++i)
        {
            ASSERT_TRUE(NiParallelUpdateTaskManager::Get()->AddTask(tasks[i], 1 + i % 3));
        }
        NiParallelUpdateTaskManager::EndTaskBatch();
        EXPECT_FALSE(NiParallelUpdateTaskManager::Get()->IsAccepting());
        NiParallelUpdateTaskManager::WaitForBatch();
        for (auto& task : tasks)
        {
            EXPECT_EQ(task->m_runs, 1);
            EXPECT_EQ(task->GetStatus(), NiTask::COMPLETED);
        }
        NiParallelUpdateTaskManager::SignalBatch();
    }
}

TEST_F(TaskManagerTest, ThreadlessManagerRunsTasksInlineAndStillEndsBatches)
{
    NiPointer<ThreadlessManager> manager = new ThreadlessManager(8);
    std::vector<int> order;
    std::mutex lock;
    auto early = MakeTasks(2, &order, &lock, 0);
    manager->AddTask(early[0], 1);
    manager->AddTask(early[1], 3);
    EXPECT_EQ(early[0]->m_runs, 0); // not started yet

    EXPECT_EQ(manager->Start(), NiTaskManager::RUNNING);
    EXPECT_FALSE(manager->HasWorker());
    EXPECT_EQ(order, (std::vector<int>{1, 0}));

    auto tasks = MakeTasks(3, &order, &lock, 10);
    manager->BeginBatch();
    for (auto& task : tasks)
    {
        EXPECT_TRUE(manager->AddTask(task, 2));
        EXPECT_EQ(task->m_runs, 1);
    }
    manager->EndBatch();
    manager->BeginBatch(); // must not block: the signal task ran inline
    manager->EndBatch();
    EXPECT_EQ(order, (std::vector<int>{1, 0, 10, 11, 12}));
    EXPECT_EQ(manager->Stop(), NiTaskManager::IDLE);
}

TEST_F(TaskManagerTest, ThreadStressBatchesWithStopsAndShutdownsFinishEveryTaskOnce)
{
    std::mt19937 random(1234);
    std::vector<NiPointer<CountingTask>> all;
    for (int round = 0; round < 200; ++round)
    {
        ASSERT_TRUE(NiParallelUpdateTaskManager::Initialize(8));
        NiParallelUpdateTaskManager* manager = NiParallelUpdateTaskManager::Get();
        NiParallelUpdateTaskManager::BeginTaskBatch();
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
        {
            NiPointer<CountingTask> task = new CountingTask(i);
            all.push_back(task);
            if (!manager->IsAccepting() || !manager->AddTask(task, 1 + random() % 3))
            {
                task->Finish(); // a refused task is handed back by its client
            }
        }
        NiParallelUpdateTaskManager::EndTaskBatch();
        switch (random() % 3)
        {
        case 0:
            NiParallelUpdateTaskManager::Shutdown(); // stops with tasks possibly still queued
            break;
        case 1:
            manager->Stop();
            NiParallelUpdateTaskManager::Shutdown();
            break;
        default:
            NiParallelUpdateTaskManager::BeginTaskBatch(); // waits for the batch
            NiParallelUpdateTaskManager::EndTaskBatch();
            NiParallelUpdateTaskManager::Shutdown();
            break;
        }
    }
    for (auto& task : all)
    {
        EXPECT_EQ(task->m_finishes, 1);
        EXPECT_LE(task->m_runs, 1);
    }
}

TEST_F(TaskManagerTest, ThreadStressProducersOnSeveralThreads)
{
    NiPointer<NiParallelUpdateTaskManager> manager = new NiParallelUpdateTaskManager(1000);
    manager->Start();
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 500;
    std::vector<std::vector<NiPointer<CountingTask>>> tasks(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        tasks[p] = MakeTasks(kPerProducer);
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kPerProducer; ++i)
                {
                    while (!manager->AddTask(tasks[p][i], static_cast<uint32_t>(i % 4)))
                    {
                        std::this_thread::yield();
                    }
                }
            });
    }
    for (auto& producer : producers)
    {
        producer.join();
    }
    manager->BeginBatch();
    manager->EndBatch();
    manager->BeginBatch();
    for (auto& list : tasks)
    {
        for (auto& task : list)
        {
            EXPECT_EQ(task->m_runs, 1);
        }
    }
    manager->Stop();
}

TEST_F(TaskManagerTest, ThreadBatchOnAStoppedManagerDoesNotWaitForEver)
{
    NiPointer<NiParallelUpdateTaskManager> manager = new NiParallelUpdateTaskManager(4);
    manager->Start();
    manager->Stop();
    manager->BeginBatch();
    manager->EndBatch();
    manager->BeginBatch(); // would block if the signal task sat in a queue nobody serves
    manager->EndBatch();
    EXPECT_EQ(manager->GetTaskCount(0), 0u);
}

TEST_F(TaskManagerTest, ThreadRemovingEveryTaskMidBatchStillEndsTheBatch)
{
    NiPointer<NiParallelUpdateTaskManager> manager = new NiParallelUpdateTaskManager(16);
    NiPointer<GateTask> gate = new GateTask;
    auto tasks = MakeTasks(4);
    manager->Start();
    manager->BeginBatch();
    manager->AddTask(gate, 3);
    while (!gate->m_entered.load())
    {
        std::this_thread::yield();
    }
    for (auto& task : tasks)
    {
        manager->AddTask(task, 1);
    }
    // The batch's end waits in the queue behind the tasks, and goes with them.
    manager->EndBatch();
    EXPECT_TRUE(manager->RemoveAllTasks());
    gate->m_open = true;
    for (auto& task : tasks)
    {
        EXPECT_EQ(task->GetStatus(), NiTask::ABORTED);
        EXPECT_EQ(task->m_runs, 0);
        EXPECT_EQ(task->m_finishes, 1);
    }
    manager->BeginBatch(); // would block for ever if the discarded end never let it begin
    manager->EndBatch();
    manager->Stop();
}
