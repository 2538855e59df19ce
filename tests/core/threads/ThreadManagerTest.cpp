// The thread manager: thread counts and ids, priority mapping, the per-frame pass, request
// lifetimes, work-request queues and teardown with work in flight.
#include "core/threads/ThreadManager.h"

#include "core/threads/CorvThread.h"
#include "core/threads/JobRequest.h"
#include "core/threads/JobScheduler.h"
#include "core/threads/WorkRequest.h"
#include "core/threads/WorkerThread.h"
#include "tests/support/FakeProcessorKit.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using thread_monitor::ThreadManager;

namespace
{
std::atomic<int> g_liveRequests{0};
std::atomic<int> g_totalRuns{0};

// Records each run and the thread it ran on; asks to run again `repeats` times.
class ProbeRequest : public JobRequest
{
public:
    ProbeRequest(int32_t type, int32_t priority, int32_t kind, int repeats = 0)
        : JobRequest(type, priority, kind), m_repeats(repeats)
    {
        ++g_liveRequests;
    }
    ~ProbeRequest() override { --g_liveRequests; }

    int OnComplete() override
    {
        m_threadId.store(QN::Thread::GetCurrentThreadId());
        ++g_totalRuns;
        const int run = ++m_runs;
        if (m_sleepMs)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_sleepMs));
        }
        if (run <= m_repeats)
        {
            return 0;
        }
        return JobRequest::OnComplete();
    }

    std::atomic<int> m_runs{0};
    std::atomic<uint32_t> m_threadId{0};
    int m_sleepMs = 0;
    const int m_repeats;
};

class StepRequest final : public WorkRequest
{
public:
    StepRequest(char tag, int steps, std::string* log) : m_tag(tag), m_steps(steps), m_log(log) {}
    int Execute() override
    {
        m_log->push_back(m_tag);
        if (m_duringFirstStep)
        {
            auto hook = std::move(m_duringFirstStep);
            m_duringFirstStep = nullptr;
            hook();
        }
        return --m_steps <= 0 ? 1 : 0;
    }

    std::function<void()> m_duringFirstStep;

private:
    char m_tag;
    int m_steps;
    std::string* m_log;
};

class OneShotThread final : public CorvThread
{
public:
    explicit OneShotThread(uint32_t id) : CorvThread(id, "OneShot", kModeThreaded) {}
    ~OneShotThread() override { Stop(); }
    bool Run() override { return true; }
};

template <typename Pred> bool WaitUntilTrue(Pred pred, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace

TEST(ThreadManagerTest, ThreadCountsFollowTheClampedProcessorCount)
{
    struct Case
    {
        uint32_t processors;
        uint32_t workers;
        uint32_t disks;
    };
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 3, 3}, {1000, 900, 201}};
    for (const Case& c : cases)
    {
        ScopedProcessorCount processors(c.processors);
        ThreadManager manager(false);
        EXPECT_EQ(manager.GetWorkerThreadCount(), c.workers);
        EXPECT_EQ(manager.GetDiskThreadCount(), c.disks);
        std::vector<uint32_t> expected{0};
        for (uint32_t i = 0; i < c.workers; ++i)
        {
            expected.push_back(100 + i);
        }
        for (uint32_t i = 0; i < c.disks; ++i)
        {
            expected.push_back(1000 + i);
        }
        EXPECT_EQ(manager.GetThreadIds(), expected) << c.processors << " processors";
    }
}

TEST(ThreadManagerTest, ThreadsAreNamedAndStartedWhenThreaded)
{
    ScopedProcessorCount processors(2);
    ThreadManager manager(true);
    EXPECT_TRUE(manager.IsThreaded());
    EXPECT_EQ(ThreadManager::Get(), &manager);
    ASSERT_NE(manager.FindThread(0), nullptr);
    EXPECT_STREQ(manager.FindThread(0)->GetName(), "MainThread");
    EXPECT_EQ(manager.FindThread(0)->GetMode(), 0);
    EXPECT_STREQ(manager.FindThread(101)->GetName(), "WorkerThread-1");
    EXPECT_STREQ(manager.FindThread(1001)->GetName(), "DiskThread-1");
    EXPECT_TRUE(manager.FindThread(100)->IsThreadedMode());
    EXPECT_TRUE(manager.FindThread(100)->HasOsThread());
    EXPECT_EQ(manager.FindThread(102), nullptr);
    EXPECT_TRUE(manager.IsMainThread());
    EXPECT_TRUE(ThreadManager::IsMainThreadOrNoManager());
    bool onOtherThread = true;
    std::thread([&] { onOtherThread = ThreadManager::IsMainThreadOrNoManager(); }).join();
    EXPECT_FALSE(onOtherThread);
    EXPECT_EQ(manager.FindCurrentThread(), manager.FindThread(0));
}

TEST(ThreadManagerTest, PrioritiesMapThroughTheTypeRanges)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    struct Case
    {
        int32_t type;
        int32_t priority;
        int32_t mapped;
    };
    const Case cases[] = {
        {0, 0, 128},    {0, 9999, 128},  {0, 10000, 127}, {0, 20000, 127}, {9, 5000, 154},
        {3, 0, 45},     {3, 10000, 25},  {3, -5, 45},     {2, 65535, 1},   {2, 0, 1},
        {2, 65536, 0},  {6, 10000, 46},  {8, 0, 105},     {10, 0, 1},      {10, 10000, 0},
        {4, 5000, 128}, {5, 10000, 127}, {7, 10000, 127}, {1, 0, 128},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(manager.MapPriority(c.type, c.priority), c.mapped)
            << "type " << c.type << " priority " << c.priority;
    }
    EXPECT_EQ(manager.MapPriority(42, 7), 128) << "unknown types get the default";
}

TEST(ThreadManagerTest, RegisteringOrdersRangesAndWidensSingleValues)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    manager.RegisterJobType(20, 200, 100, 50, 50);
    ASSERT_EQ(manager.GetJobTypes().size(), 21u);
    const auto& r = manager.GetJobTypes()[20];
    EXPECT_EQ(r.type, 20);
    EXPECT_EQ(r.schedulerLow, 100);
    EXPECT_EQ(r.schedulerHigh, 200);
    EXPECT_EQ(r.requestLow, 49);
    EXPECT_EQ(r.requestHigh, 50);
    const auto& ten = manager.GetJobTypes()[10];
    EXPECT_EQ(ten.schedulerLow, 254);
    EXPECT_EQ(ten.schedulerHigh, 255);
}

TEST(ThreadManagerTest, WithoutThreadsEachJobThreadRunsOneJobPerPass)
{
    ScopedProcessorCount processors(2);
    ThreadManager manager(false);
    EXPECT_FALSE(manager.IsThreaded());
    EXPECT_FALSE(manager.FindThread(100)->IsThreadedMode());
    std::vector<std::unique_ptr<ProbeRequest>> requests;
    for (int i = 0; i < 5; ++i)
    {
        requests.push_back(std::make_unique<ProbeRequest>(0, 0, JobRequest::kGeneral));
        requests.back()->Submit();
    }
    auto runs = [&]
    {
        int n = 0;
        for (auto& r : requests)
        {
            n += r->m_runs.load();
        }
        return n;
    };
    EXPECT_EQ(runs(), 0) << "nothing runs before the pass";
    manager.Update();
    EXPECT_EQ(runs(), 2) << "two worker threads, one job each";
    manager.Update();
    manager.Update();
    EXPECT_EQ(runs(), 5);
    for (auto& r : requests)
    {
        EXPECT_EQ(r->m_threadId.load(), QN::Thread::GetCurrentThreadId());
        EXPECT_TRUE(r->IsFinished());
    }
}

TEST(ThreadManagerTest, JobsRunByMappedPriorityThenAge)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    // Scheduler priorities: type 0 -> 128, type 3 at 0 -> 45, type 3 at 10000 -> 25, type 2 -> 0.
    ProbeRequest general(0, 0, JobRequest::kGeneral);
    ProbeRequest lowFirst(3, 0, JobRequest::kGeneral);
    ProbeRequest high(3, 10000, JobRequest::kGeneral);
    ProbeRequest lowSecond(3, 0, JobRequest::kGeneral);
    ProbeRequest urgent(2, 70000, JobRequest::kGeneral);
    ProbeRequest* const submitted[] = {&general, &lowFirst, &high, &lowSecond, &urgent};
    for (ProbeRequest* r : submitted)
    {
        r->Submit();
    }
    const ProbeRequest* const expected[] = {&urgent, &high, &lowFirst, &lowSecond, &general};
    for (int step = 0; step < 5; ++step)
    {
        manager.Update(); // one worker thread: one job per pass
        EXPECT_EQ(expected[step]->m_runs.load(), 1) << "step " << step;
        int ran = 0;
        for (ProbeRequest* r : submitted)
        {
            ran += r->m_runs.load();
        }
        EXPECT_EQ(ran, step + 1);
    }
}

TEST(ThreadManagerTest, ARequestAskingToRunAgainWaitsForThePass)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    auto* request = new ProbeRequest(1, 0, JobRequest::kDisk, 1);
    request->SetCompletionCallback(new JobRequest::CompletionDeleter);
    const int runsBefore = g_totalRuns.load();
    request->Submit();
    manager.Update(); // runs once, lands in the resubmit list, resubmitted at the end of the pass
    EXPECT_EQ(request->m_runs.load(), 1);
    EXPECT_EQ(manager.GetResubmitRequestCount(), 0u);
    manager.Update(); // second run, done: released to the manager and deleted in the same pass
    EXPECT_EQ(g_totalRuns.load(), runsBefore + 2);
    EXPECT_EQ(g_liveRequests.load(), 0);
}

TEST(ThreadManagerTest, ResubmissionHappensOnlyInTheMainThreadPass)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(true);
    auto* request = new ProbeRequest(0, 0, JobRequest::kGeneral, 1);
    request->SetCompletionCallback(new JobRequest::CompletionDeleter);
    request->Submit();
    ASSERT_TRUE(WaitUntilTrue([&] { return manager.GetResubmitRequestCount() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(request->m_runs.load(), 1);
    manager.Update();
    ASSERT_TRUE(WaitUntilTrue([&] { return manager.GetReleasedRequestCount() == 1; }));
    EXPECT_EQ(request->m_runs.load(), 2);
    EXPECT_NE(request->m_threadId.load(), QN::Thread::GetCurrentThreadId());
    manager.Update();
    EXPECT_EQ(g_liveRequests.load(), 0);
}

TEST(ThreadManagerTest, AReleasedRequestThatWasNeverSubmittedGoesOnTheNextPass)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    auto* request = new ProbeRequest(0, 0, JobRequest::kGeneral);
    EXPECT_TRUE(request->IsFinished());
    request->Release();
    EXPECT_EQ(g_liveRequests.load(), 1);
    manager.Update();
    EXPECT_EQ(g_liveRequests.load(), 0);
}

TEST(ThreadManagerTest, ACancelledRequestFinishesWithoutWork)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    ProbeRequest request(0, 0, JobRequest::kGeneral);
    request.Cancel();
    request.Submit();
    manager.Update();
    EXPECT_TRUE(request.IsFinished());
    EXPECT_EQ(request.m_runs.load(), 0);
    request.Reset();
    EXPECT_FALSE(request.IsCancelled());
    request.Submit();
    manager.Update();
    EXPECT_EQ(request.m_runs.load(), 1);
}

TEST(ThreadManagerTest, UnknownSchedulerKindsAreRefused)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    ProbeRequest request(0, 0, 5);
    request.Submit();
    EXPECT_TRUE(request.IsFinished());
    EXPECT_FALSE(request.GetJob().handle.IsValid());
}

TEST(ThreadManagerTest, ANullThreadIsNeverRegistered)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    const auto before = manager.GetThreadIds();
    EXPECT_FALSE(manager.AddThread(nullptr));
    EXPECT_EQ(manager.GetThreadIds(), before);
}

TEST(ThreadManagerTest, FinishedThreadsAreDeletedByThePassWhileWorkersKick)
{
    ScopedProcessorCount processors(2);
    ThreadManager manager(true);
    ASSERT_TRUE(manager.AddThread(new OneShotThread(1)));
    std::vector<std::unique_ptr<ProbeRequest>> requests;
    for (int i = 0; i < 200; ++i)
    {
        requests.push_back(std::make_unique<ProbeRequest>(0, i, JobRequest::kGeneral));
        requests.back()->Submit();
    }
    manager.FindThread(1)->Resume();
    ASSERT_TRUE(WaitUntilTrue(
        [&]
        {
            manager.Update();
            return manager.FindThread(1) == nullptr;
        }));
    manager.WaitForIdle();
    for (auto& r : requests)
    {
        EXPECT_EQ(r->m_runs.load(), 1);
    }
}

TEST(ThreadManagerTest, RemovingAThreadThatNeverStartedDoesNotHang)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    // Threaded object under a cooperative manager mode: registered but its start is refused.
    QN::Thread::SetOsThreadCreator([](void* (*)(void*), void*, size_t) { return false; });
    ASSERT_TRUE(manager.AddThread(new OneShotThread(3)));
    QN::Thread::SetOsThreadCreator(nullptr);
    EXPECT_FALSE(manager.FindThread(3)->HasOsThread());
    manager.RemoveThread(3);
    EXPECT_EQ(manager.FindThread(3), nullptr);
}

TEST(ThreadManagerTest, TeardownWithRequestsInFlightNeitherHangsNorLeaks)
{
    ScopedProcessorCount processors(2);
    {
        ThreadManager manager(true);
        for (int i = 0; i < 64; ++i)
        {
            auto* request = new ProbeRequest(i % 11, i * 100, i % 2, i % 3 == 0 ? 1 : 0);
            request->m_sleepMs = 1;
            request->SetCompletionCallback(new JobRequest::CompletionDeleter);
            request->Submit();
        }
        // Some have finished and wait in the released list, some run, some are still queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        manager.WaitForIdle();
        manager.Update();
        manager.WaitForIdle();
    }
    EXPECT_EQ(g_liveRequests.load(), 0);
}

TEST(ThreadManagerTest, TeardownWaitsForReleasedRequestsStillRunning)
{
    ScopedProcessorCount processors(1);
    {
        ThreadManager manager(true);
        auto* request = new ProbeRequest(0, 0, JobRequest::kGeneral);
        request->m_sleepMs = 50;
        request->Submit();
        ASSERT_TRUE(WaitUntilTrue([&] { return request->m_runs.load() == 1; }));
        request->Release(); // still running: the teardown must wait, not delete it under the job
    }
    EXPECT_EQ(g_liveRequests.load(), 0);
}

TEST(WorkerThreadTest, AnUnfinishedRequestGoesBehindThoseQueuedMeanwhile)
{
    std::string log;
    WorkerThread worker(5, "Worker", 0);
    StepRequest a('a', 2, &log);
    StepRequest b('b', 1, &log);
    StepRequest c('c', 1, &log);
    a.m_duringFirstStep = [&]
    {
        EXPECT_EQ(a.GetState(), WorkRequest::kRunning);
        worker.AddRequest(&c);
    };
    EXPECT_EQ(worker.AddRequest(&a), 1u);
    EXPECT_EQ(worker.AddRequest(&b), 2u);
    EXPECT_EQ(a.GetState(), WorkRequest::kQueued);
    EXPECT_TRUE(worker.ProcessOne());
    EXPECT_EQ(a.GetState(), WorkRequest::kRequeued);
    EXPECT_EQ(worker.IsBusy(), 1);
    while (worker.ProcessOne())
    {
    }
    EXPECT_EQ(log, "abca");
    EXPECT_EQ(worker.IsBusy(), 0);
    EXPECT_TRUE(worker.IsPaused());
    EXPECT_EQ(a.GetState(), WorkRequest::kDone);
}

TEST(WorkerThreadTest, CompletionsSignalOrDelete)
{
    std::string log;
    WorkerThread worker(6, "Worker", CorvThread::kModeThreaded);
    worker.Update();
    const int32_t liveBefore = WorkRequest::GetLiveCount();
    WorkRequest::CompletionEvent done;
    StepRequest kept('k', 3, &log);
    kept.SetCompletion(&done);
    auto* owned = new StepRequest('o', 1, &log);
    owned->SetCompletion(&WorkRequest::CompletionDeleter::Instance());
    worker.AddRequest(owned);
    worker.AddRequest(&kept);
    ASSERT_TRUE(done.Wait(5000));
    EXPECT_EQ(kept.GetState(), WorkRequest::kDone);
    ASSERT_TRUE(WaitUntilTrue([&] { return WorkRequest::GetLiveCount() == liveBefore + 1; }));
    worker.Stop();
    EXPECT_EQ(log, "okkk");
}

TEST(WorkerThreadTest, RunNowTakesTheRequestOutOfTheQueue)
{
    std::string log;
    WorkerThread worker(7, "Worker", 0);
    StepRequest a('a', 1, &log);
    StepRequest b('b', 3, &log);
    worker.AddRequest(&a);
    worker.AddRequest(&b);
    EXPECT_TRUE(worker.RunRequestNow(&b));
    EXPECT_EQ(log, "bbb");
    EXPECT_EQ(b.GetState(), WorkRequest::kDone);
    EXPECT_EQ(worker.GetQueuedCount(), 1u);
    b.Reset();
    EXPECT_EQ(b.GetState(), WorkRequest::kIdle);
}

TEST(ThreadManagerTest, CompletionEventsArePooled)
{
    ScopedProcessorCount processors(1);
    ThreadManager manager(false);
    WorkRequest::CompletionEvent* first = ThreadManager::AcquireCompletionEvent();
    ASSERT_NE(first, nullptr);
    first->OnWorkComplete(nullptr);
    ThreadManager::ReleaseCompletionEvent(first);
    WorkRequest::CompletionEvent* again = ThreadManager::AcquireCompletionEvent();
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->IsSet()) << "handed out reset";
    ThreadManager::ReleaseCompletionEvent(again);
}
