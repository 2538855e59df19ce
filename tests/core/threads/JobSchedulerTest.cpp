// The slot table of the job scheduler: order of runs, affinity, holds, stale handles, blocking
// waits, notifications, a full table, and many producers and runners at once.
#include "core/threads/JobScheduler.h"
#include "core/threads/Job.h"
#include "core/threads/LocalBackend.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace QN::Jobs;

namespace
{
std::mutex g_orderLock;
std::vector<uintptr_t> g_order;

void RecordRun(const JobContext& context)
{
    std::lock_guard<std::mutex> lock(g_orderLock);
    g_order.push_back(context.words[0]);
}

void CountRun(const JobContext& context)
{
    reinterpret_cast<std::atomic<int>*>(context.words[0])->fetch_add(1);
}

// Stops the runner threads, then expects each of `count` counted jobs to have run exactly once.
void StopRunnersAndExpectEachRanOnce(std::atomic<bool>& stop, std::vector<std::thread>& runners,
                                     const std::atomic<int>* counts, int count)
{
    stop = true;
    for (std::thread& t : runners)
    {
        t.join();
    }
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ(counts[i].load(), 1) << "job " << i;
    }
}

// Starts `count` threads that run the backend's jobs until `stop`, yielding whenever none is
// ready.
void StartRunners(std::vector<std::thread>& runners, int count, LocalBackend& backend,
                  const std::atomic<bool>& stop)
{
    for (int r = 0; r < count; ++r)
    {
        runners.emplace_back(
            [&backend, &stop]
            {
                while (!stop.load(std::memory_order_relaxed))
                {
                    if (!backend.RunJob(63))
                    {
                        std::this_thread::yield();
                    }
                }
            });
    }
}

class JobSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scheduler.CreateBackends());
        m_scheduler.SetKeepFinishedJobs(false);
        std::lock_guard<std::mutex> lock(g_orderLock);
        g_order.clear();
    }

    LocalBackend& Backend(uint32_t kind = 0) { return *m_scheduler.GetBackend(kind); }

    JobHandle AddReady(uintptr_t tag, uint32_t priority, uint32_t affinity = 2,
                       JobEntryFunction entry = &RecordRun)
    {
        JobDescriptor d;
        d.priority = priority;
        d.affinityMask = affinity;
        d.entry = entry;
        JobContext c;
        c.words[0] = tag;
        const JobHandle h = Backend().AddJob(d, c);
        Backend().MakeReleaseAction(h).Run();
        return h;
    }

    std::vector<uintptr_t> Order()
    {
        std::lock_guard<std::mutex> lock(g_orderLock);
        return g_order;
    }

    JobScheduler m_scheduler;
};
} // namespace

TEST_F(JobSchedulerTest, LowerPriorityValuesRunFirstThenOlderJobs)
{
    AddReady(1, 128);
    AddReady(2, 255);
    AddReady(3, 0);
    AddReady(4, 128);
    AddReady(5, 0);
    while (Backend().RunJob(63))
    {
    }
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{3, 5, 1, 4, 2}));
}

TEST_F(JobSchedulerTest, AJobOutsideTheRunnersAffinityNeverRunsThere)
{
    AddReady(1, 0, 0x4);
    EXPECT_FALSE(Backend().RunJob(0x2));
    EXPECT_EQ(Backend().GetPendingCount(), 1u);
    EXPECT_TRUE(Backend().RunJob(0x4));
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{1}));
}

TEST_F(JobSchedulerTest, AHeldJobWaitsForItsReleaseAction)
{
    JobDescriptor d;
    d.entry = &RecordRun;
    JobContext c;
    c.words[0] = 9;
    const JobHandle h = Backend().AddJob(d, c);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(LocalBackend::StateOf(Backend().GetSlotEntry(h.slot)), LocalBackend::kHeld);
    // Two holders: the job is ready only when both have released it.
    const CompletionAction first = Backend().MakeReleaseAction(h);
    const CompletionAction second = Backend().MakeReleaseAction(h);
    EXPECT_FALSE(Backend().RunJob(63));
    first.Run();
    EXPECT_FALSE(Backend().RunJob(63));
    EXPECT_FALSE(Backend().IsFinished(h));
    second.Run();
    EXPECT_TRUE(Backend().RunJob(63));
    EXPECT_TRUE(Backend().IsFinished(h));
}

TEST_F(JobSchedulerTest, AJobReleasedAgainWhileReadyRunsOnce)
{
    // A second release of an already ready job must not queue it a second time.
    const JobHandle h = AddReady(4, 5);
    Backend().MakeReleaseAction(h).Run();
    AddReady(5, 5);
    EXPECT_TRUE(Backend().RunJob(63));
    EXPECT_TRUE(Backend().RunJob(63));
    EXPECT_FALSE(Backend().RunJob(63));
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{4, 5}));
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
}

TEST_F(JobSchedulerTest, AJobAddedReadyRunsInOrderAndItsSpentActionDoesNothing)
{
    AddReady(6, 7);
    JobDescriptor d;
    d.priority = 7;
    d.affinityMask = 2;
    d.entry = &RecordRun;
    JobContext c;
    c.words[0] = 7;
    JobHandle h;
    CompletionAction release;
    Backend().AddReadyJob(d, c, h, release);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(LocalBackend::StateOf(Backend().GetSlotEntry(h.slot)), LocalBackend::kReady);
    EXPECT_EQ(release.kind, CompletionAction::kSetSlotWord);
    EXPECT_EQ(Backend().GetPendingCount(), 2u);
    EXPECT_TRUE(Backend().RunJob(63));
    EXPECT_TRUE(Backend().RunJob(63));
    EXPECT_TRUE(Backend().IsFinished(h));
    // Running the returned action again neither revives the job nor disturbs the slot's next use.
    release.Run();
    EXPECT_FALSE(Backend().RunJob(63));
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{6, 7}));
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
}

TEST_F(JobSchedulerTest, StaleAndEmptyHandlesAnswerFinished)
{
    const JobHandle old = AddReady(1, 10);
    ASSERT_TRUE(Backend().RunJob(63));
    // Fill slots until the old one is reused; its handle must still answer finished.
    std::vector<JobHandle> later;
    for (uint32_t i = 0; i < LocalBackend::kSlotCount; ++i)
    {
        later.push_back(AddReady(100 + i, 10));
    }
    bool reused = false;
    for (const JobHandle& h : later)
    {
        reused = reused || h.slot == old.slot;
    }
    EXPECT_TRUE(reused);
    EXPECT_TRUE(Backend().IsFinished(old));
    EXPECT_TRUE(Backend().IsFinished(JobHandle{}));
    Job empty;
    empty.Wait();
    EXPECT_TRUE(empty.IsFinished());
    while (Backend().RunJob(63))
    {
    }
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
}

TEST_F(JobSchedulerTest, KeptFinishedJobsAreFreedBySweeps)
{
    m_scheduler.SetKeepFinishedJobs(true);
    const JobHandle h = AddReady(1, 10);
    ASSERT_TRUE(Backend().RunJob(63));
    EXPECT_EQ(LocalBackend::StateOf(Backend().GetSlotEntry(h.slot)), LocalBackend::kFinished);
    EXPECT_TRUE(Backend().IsFinished(h));
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
    Backend().RetireSweep(true);
    EXPECT_EQ(Backend().GetSlotEntry(h.slot), LocalBackend::kFreeEntry);
    EXPECT_TRUE(Backend().IsFinished(h));
}

TEST_F(JobSchedulerTest, NotificationsRunAroundTheJob)
{
    std::atomic<uint32_t> started{0};
    std::atomic<uint32_t> finished{0};
    JobDescriptor d;
    d.entry = &RecordRun;
    const JobHandle h = Backend().AddJob(d, JobContext{});
    CompletionAction onStart;
    onStart.kind = CompletionAction::kStore;
    onStart.value = 11;
    onStart.target = &started;
    CompletionAction onFinish = onStart;
    onFinish.value = 22;
    onFinish.target = &finished;
    for (int i = 0; i < 20; ++i) // more than one node of actions
    {
        Backend().AddNotification(h, 0, onStart);
    }
    Backend().AddNotification(h, 1, onFinish);
    Backend().MakeReleaseAction(h).Run();
    EXPECT_EQ(started.load(), 0u);
    ASSERT_TRUE(Backend().RunJob(63));
    EXPECT_EQ(started.load(), 11u);
    EXPECT_EQ(finished.load(), 22u);
    std::atomic<uint32_t> late{0};
    onFinish.target = &late;
    Backend().AddNotification(h, 1, onFinish);
    EXPECT_EQ(late.load(), 22u) << "a finished job runs a new action at once";
}

TEST_F(JobSchedulerTest, EveryNotificationOfALongListRunsOnce)
{
    // Lists spill past their first node; each action must run exactly once, in both lists.
    std::atomic<int> starts{0};
    std::atomic<int> finishes{0};
    const auto bump = [](void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); };
    JobDescriptor d;
    d.entry = &RecordRun;
    const JobHandle h = Backend().AddJob(d, JobContext{});
    CompletionAction onStart;
    onStart.kind = CompletionAction::kCall;
    onStart.function = bump;
    onStart.target = &starts;
    CompletionAction onFinish = onStart;
    onFinish.target = &finishes;
    for (int i = 0; i < 37; ++i)
    {
        Backend().AddNotification(h, 0, onStart);
        Backend().AddNotification(h, 1, onFinish);
    }
    Backend().MakeReleaseAction(h).Run();
    ASSERT_TRUE(Backend().RunJob(63));
    EXPECT_EQ(starts.load(), 37);
    EXPECT_EQ(finishes.load(), 37);
    // The slot's next job starts with empty lists.
    const JobHandle next = Backend().AddJob(d, JobContext{});
    EXPECT_EQ(next.slot, h.slot);
    Backend().MakeReleaseAction(next).Run();
    ASSERT_TRUE(Backend().RunJob(63));
    EXPECT_EQ(starts.load(), 37);
    EXPECT_EQ(finishes.load(), 37);
}

TEST_F(JobSchedulerTest, BlockingWaitReturnsWhenAnotherThreadRunsTheJob)
{
    Job job;
    job.descriptor.blockingWait = 1;
    job.descriptor.entry = &RecordRun;
    job.context.words[0] = 5;
    job.handle = Backend().AddJob(job.descriptor, job.context);
    job.releaseAction = Backend().MakeReleaseAction(job.handle);
    job.releaseAction.Run();
    std::thread runner(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Backend().RunJob(63);
        });
    job.Wait();
    EXPECT_TRUE(job.IsFinished());
    runner.join();
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{5}));
    // The finished slot is kept for the waiters until a sweep retires it.
    Backend().RetireSweep(true);
    EXPECT_EQ(Backend().GetSlotEntry(job.handle.slot), LocalBackend::kFreeEntry);
}

TEST_F(JobSchedulerTest, AFullTableMakesTheAdderWaitForAFreeSlot)
{
    std::vector<JobHandle> held;
    JobDescriptor d;
    d.entry = &RecordRun;
    for (uint32_t i = 0; i < LocalBackend::kSlotCount; ++i)
    {
        held.push_back(Backend().AddJob(d, JobContext{}));
    }
    std::atomic<bool> added{false};
    std::thread adder(
        [&]
        {
            Backend().AddJob(d, JobContext{});
            added = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(added.load());
    Backend().MakeReleaseAction(held[100]).Run();
    ASSERT_TRUE(Backend().RunJob(63));
    adder.join();
    EXPECT_TRUE(added.load());
    for (uint32_t i = 0; i < LocalBackend::kSlotCount; ++i)
    {
        if (i != 100)
        {
            Backend().MakeReleaseAction(held[i]).Run();
        }
    }
    while (Backend().RunJob(63))
    {
    }
    // The late job is still held.
    EXPECT_EQ(Backend().GetPendingCount(), 1u);
}

// A job that, while running, adds a child job that counts.
void SpawnChild(const JobContext& context)
{
    LocalBackend& backend = *reinterpret_cast<LocalBackend*>(context.words[0]);
    JobDescriptor d;
    d.entry = &CountRun;
    JobContext child;
    child.words[0] = context.words[1];
    const JobHandle h = backend.AddJob(d, child);
    backend.MakeReleaseAction(h).Run();
}

TEST_F(JobSchedulerTest, RunnersWhoseJobsAddJobsToAFullTableRunReadyJobsInsteadOfWaiting)
{
    constexpr int kRunners = 2;
    std::atomic<int> children{0};
    std::atomic<int> plain{0};
    JobDescriptor spawner;
    spawner.entry = &SpawnChild;
    spawner.priority = 0;
    JobContext c;
    c.words[0] = reinterpret_cast<uintptr_t>(&Backend());
    c.words[1] = reinterpret_cast<uintptr_t>(&children);
    for (int i = 0; i < kRunners; ++i)
    {
        const JobHandle h = Backend().AddJob(spawner, c);
        Backend().MakeReleaseAction(h).Run();
    }
    // The rest of the table is plain work queued behind them, as a flood of small jobs is.
    JobDescriptor counted;
    counted.entry = &CountRun;
    counted.priority = 1;
    JobContext p;
    p.words[0] = reinterpret_cast<uintptr_t>(&plain);
    const int plainCount = static_cast<int>(LocalBackend::kSlotCount) - kRunners;
    for (int i = 0; i < plainCount; ++i)
    {
        const JobHandle h = Backend().AddJob(counted, p);
        Backend().MakeReleaseAction(h).Run();
    }
    // Each runner takes a spawner first, whose child finds no free slot.
    std::atomic<bool> stop{false};
    std::vector<std::thread> runners;
    StartRunners(runners, kRunners, Backend(), stop);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((children.load() < kRunners || plain.load() < plainCount) &&
           std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (children.load() < kRunners || plain.load() < plainCount)
    {
        // The runners are stuck for good and cannot be joined.
        ADD_FAILURE() << "the runners waited for a slot inside their jobs: " << children.load()
                      << " children and " << plain.load() << " plain jobs ran";
        std::_Exit(1);
    }
    stop = true;
    for (std::thread& t : runners)
    {
        t.join();
    }
    EXPECT_EQ(children.load(), kRunners);
    EXPECT_EQ(plain.load(), plainCount);
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
}

TEST_F(JobSchedulerTest, RunInlineDrainsTheKindOnAKick)
{
    Backend().SetRunInline(true);
    AddReady(1, 5);
    AddReady(2, 5);
    m_scheduler.Kick(0);
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{1, 2}));
    Backend().SetRunInline(false);
}

TEST_F(JobSchedulerTest, OrderWithinAPriorityHoldsUnderLoad)
{
    // Producers add held jobs at once; releasers ready them in a shuffled order from several
    // threads; one runner must still take them by priority and then by the order they were added.
    constexpr int kProducers = 4;
    constexpr int kJobsPerProducer = 300;
    struct Added
    {
        JobHandle handle;
        uint32_t priority;
    };
    std::vector<std::vector<Added>> added(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                std::mt19937 rng(static_cast<uint32_t>(p) + 3u);
                for (int i = 0; i < kJobsPerProducer; ++i)
                {
                    JobDescriptor d;
                    d.priority = 10 * (1 + rng() % 3);
                    d.entry = &RecordRun;
                    JobContext c;
                    c.words[0] = static_cast<uintptr_t>(p * kJobsPerProducer + i);
                    added[p].push_back(Added{Backend().AddJob(d, c), d.priority});
                }
            });
    }
    for (std::thread& t : producers)
    {
        t.join();
    }
    std::vector<std::pair<uintptr_t, Added>> all;
    for (int p = 0; p < kProducers; ++p)
    {
        for (int i = 0; i < kJobsPerProducer; ++i)
        {
            all.emplace_back(static_cast<uintptr_t>(p * kJobsPerProducer + i), added[p][i]);
        }
    }
    std::vector<std::pair<uintptr_t, Added>> shuffled = all;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(99));
    std::vector<std::thread> releasers;
    for (int r = 0; r < 3; ++r)
    {
        releasers.emplace_back(
            [&, r]
            {
                for (size_t i = static_cast<size_t>(r); i < shuffled.size(); i += 3)
                {
                    Backend().MakeReleaseAction(shuffled[i].second.handle).Run();
                }
            });
    }
    for (std::thread& t : releasers)
    {
        t.join();
    }
    while (Backend().RunJob(63))
    {
    }
    const auto serialOf = [](const JobHandle& h) { return (uint64_t{h.serialHigh} << 32) | h.serialLow; };
    std::sort(all.begin(), all.end(),
              [&](const auto& x, const auto& y)
              {
                  return x.second.priority != y.second.priority
                             ? x.second.priority < y.second.priority
                             : serialOf(x.second.handle) < serialOf(y.second.handle);
              });
    std::vector<uintptr_t> expected;
    for (const auto& entry : all)
    {
        expected.push_back(entry.first);
    }
    EXPECT_EQ(Order(), expected);
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
}

TEST_F(JobSchedulerTest, ManyProducersAndRunnersRunEveryJobExactlyOnce)
{
    constexpr int kProducers = 6;
    constexpr int kRunnersPerKind = 3;
    constexpr int kJobsPerProducer = 3000;
    auto counts = std::make_unique<std::atomic<int>[]>(kProducers * kJobsPerProducer);
    std::atomic<int> producersLeft{kProducers};
    std::atomic<bool> stop{false};

    std::vector<std::thread> runners;
    for (uint32_t kind = 0; kind < 2; ++kind)
    {
        StartRunners(runners, kRunnersPerKind, Backend(kind), stop);
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                std::mt19937 rng(static_cast<uint32_t>(p) * 7919u);
                std::vector<Job> waited(8);
                for (int i = 0; i < kJobsPerProducer; ++i)
                {
                    JobDescriptor d;
                    d.priority = rng() % 256;
                    d.entry = &CountRun;
                    const uint32_t kind = rng() % 2;
                    JobContext c;
                    c.words[0] = reinterpret_cast<uintptr_t>(&counts[p * kJobsPerProducer + i]);
                    LocalBackend* backend = m_scheduler.GetBackend(kind);
                    const JobHandle h = backend->AddJob(d, c);
                    backend->MakeReleaseAction(h).Run();
                    if (i % 97 == 0)
                    {
                        Job& j = waited[static_cast<size_t>(i) % waited.size()];
                        j.handle = h;
                        j.Wait();
                        ASSERT_TRUE(j.IsFinished());
                        ASSERT_EQ(counts[p * kJobsPerProducer + i].load(), 1);
                    }
                }
                --producersLeft;
            });
    }
    for (auto& t : producers)
    {
        t.join();
    }
    m_scheduler.WaitForIdle(1);
    StopRunnersAndExpectEachRanOnce(stop, runners, counts.get(), kProducers * kJobsPerProducer);
}

TEST_F(JobSchedulerTest, AddersRacingForFreeSlotsEachTakeTheirOwnSlotAndSerial)
{
    // Adders take slots and serials in one swap, while runners free the last round's slots onto
    // the chain the adders refill from. Every job of a round is held until the round is checked,
    // so no two of them may share a slot; no two jobs ever share a serial.
    constexpr int kAdders = 4;
    constexpr int kPerAdder = 250;
    constexpr int kRounds = 300;
    constexpr int kPerRound = kAdders * kPerAdder;
    std::atomic<int> runs{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> runners;
    StartRunners(runners, 2, Backend(), stop);
    std::vector<JobHandle> round(kPerRound);
    std::barrier sync(kAdders + 1);
    std::vector<std::thread> adders;
    for (int a = 0; a < kAdders; ++a)
    {
        adders.emplace_back(
            [&, a]
            {
                for (int r = 0; r < kRounds; ++r)
                {
                    for (int i = 0; i < kPerAdder; ++i)
                    {
                        JobDescriptor d;
                        d.entry = &CountRun;
                        JobContext c;
                        c.words[0] = reinterpret_cast<uintptr_t>(&runs);
                        round[static_cast<size_t>(a * kPerAdder + i)] = Backend().AddJob(d, c);
                    }
                    sync.arrive_and_wait(); // added
                    sync.arrive_and_wait(); // checked and released
                }
            });
    }
    std::set<uint64_t> serials;
    int sharedSlots = 0;
    int sharedSerials = 0;
    for (int r = 0; r < kRounds; ++r)
    {
        sync.arrive_and_wait();
        std::vector<bool> used(LocalBackend::kSlotCount, false);
        for (const JobHandle& h : round)
        {
            sharedSlots += used[h.slot] ? 1 : 0;
            used[h.slot] = true;
            sharedSerials += serials.insert((uint64_t{h.serialHigh} << 32) | h.serialLow).second ? 0 : 1;
        }
        for (const JobHandle& h : round)
        {
            Backend().MakeReleaseAction(h).Run();
        }
        sync.arrive_and_wait();
    }
    for (std::thread& t : adders)
    {
        t.join();
    }
    m_scheduler.WaitForIdle(1);
    stop = true;
    for (std::thread& t : runners)
    {
        t.join();
    }
    EXPECT_EQ(sharedSlots, 0);
    EXPECT_EQ(sharedSerials, 0);
    EXPECT_EQ(runs.load(), kRounds * kPerRound);
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
}

namespace
{
struct SlowCount
{
    std::atomic<int>* runs;
    std::atomic<bool>* started;
};

void SlowCountRun(const JobContext& context)
{
    auto* job = reinterpret_cast<SlowCount*>(context.words[0]);
    job->started->store(true);
    // Long enough for the adder's action to arrive while the job runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < until)
    {
    }
    job->runs->fetch_add(1);
}
} // namespace

TEST_F(JobSchedulerTest, AStartActionAddedWhileTheJobIsClaimedRunsExactlyOnce)
{
    // The start list closes with the claim: an action added around then is run either by the
    // runner at the start or by the adder at once, never by both and never by neither.
    constexpr int kJobs = 3000;
    std::atomic<bool> stop{false};
    std::vector<std::thread> runners;
    StartRunners(runners, 2, Backend(), stop);
    auto actionRuns = std::make_unique<std::atomic<uint32_t>[]>(kJobs);
    std::atomic<int> jobRuns{0};
    std::mt19937 rng(17);
    for (int i = 0; i < kJobs; ++i)
    {
        std::atomic<bool> started{false};
        SlowCount job{&jobRuns, &started};
        JobDescriptor d;
        d.entry = &SlowCountRun;
        JobContext c;
        c.words[0] = reinterpret_cast<uintptr_t>(&job);
        const JobHandle h = Backend().AddJob(d, c);
        Backend().MakeReleaseAction(h).Run();
        CompletionAction count;
        count.kind = CompletionAction::kCall;
        count.target = &actionRuns[i];
        count.function = [](void* target) { static_cast<std::atomic<uint32_t>*>(target)->fetch_add(1); };
        // Before the claim, around it, or while the job runs.
        if (rng() % 2 == 0)
        {
            while (!started.load() && !Backend().IsFinished(h))
            {
            }
        }
        Backend().AddNotification(h, 0, count);
        while (!Backend().IsFinished(h))
        {
        }
    }
    stop = true;
    for (std::thread& t : runners)
    {
        t.join();
    }
    int wrong = 0;
    for (int i = 0; i < kJobs; ++i)
    {
        wrong += actionRuns[i].load() == 1 ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(jobRuns.load(), kJobs);
}

TEST_F(JobSchedulerTest, ReadiedJobsPassTheIncomingRingLapAfterLapAndEachRunsOnce)
{
    // Readied slots reach the runners through a ring with one cell per slot. Many laps with
    // several adders and runners: a cell taken early or twice would run a job twice or skip one,
    // so every job must run exactly once, checked against a deadline rather than waiting for ever.
    constexpr int kProducers = 3;
    constexpr int kJobsPerProducer = 8000;
    constexpr int kJobs = kProducers * kJobsPerProducer;
    auto counts = std::make_unique<std::atomic<int>[]>(kJobs);
    std::atomic<int> runs{0};
    struct Counted
    {
        std::atomic<int>* count;
        std::atomic<int>* runs;
    };
    auto jobs = std::make_unique<Counted[]>(kJobs);
    std::atomic<bool> stop{false};
    std::vector<std::thread> runners;
    StartRunners(runners, 2, Backend(), stop);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kJobsPerProducer; ++i)
                {
                    const int n = p * kJobsPerProducer + i;
                    jobs[n] = Counted{&counts[n], &runs};
                    JobDescriptor d;
                    d.entry = [](const JobContext& context)
                    {
                        auto* job = reinterpret_cast<Counted*>(context.words[0]);
                        job->count->fetch_add(1);
                        job->runs->fetch_add(1);
                    };
                    JobContext c;
                    c.words[0] = reinterpret_cast<uintptr_t>(&jobs[n]);
                    JobHandle handle;
                    CompletionAction spent;
                    Backend().AddReadyJob(d, c, handle, spent);
                }
            });
    }
    for (std::thread& t : producers)
    {
        t.join();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (runs.load() < kJobs && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    for (std::thread& t : runners)
    {
        t.join();
    }
    int wrong = 0;
    for (int n = 0; n < kJobs; ++n)
    {
        wrong += counts[n].load() == 1 ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(runs.load(), kJobs);
}

TEST_F(JobSchedulerTest, ThePendingCountStaysExactWhileRunsFreeAndSweepsRetireSlots)
{
    // Runs that free their slot count themselves done in the same step; blocking jobs stay
    // finished until an adder facing a full table sweeps them, which must not count them again.
    constexpr int kProducers = 2;
    constexpr int kRunners = 3;
    constexpr int kJobsPerProducer = 8000;
    auto counts = std::make_unique<std::atomic<int>[]>(kProducers * kJobsPerProducer);
    std::atomic<bool> stop{false};
    std::atomic<bool> producing{true};
    std::atomic<uint32_t> highest{0};
    std::vector<std::thread> runners;
    StartRunners(runners, kRunners, Backend(), stop);
    std::thread reader(
        [&]
        {
            while (producing.load())
            {
                const uint32_t pending = Backend().GetPendingCount();
                uint32_t seen = highest.load();
                while (pending > seen && !highest.compare_exchange_weak(seen, pending))
                {
                }
            }
        });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kJobsPerProducer; ++i)
                {
                    JobDescriptor d;
                    d.priority = 40;
                    d.entry = &CountRun;
                    d.blockingWait = i % 5 == 0 ? 1 : 0;
                    JobContext c;
                    c.words[0] = reinterpret_cast<uintptr_t>(&counts[p * kJobsPerProducer + i]);
                    JobHandle h;
                    CompletionAction spent;
                    Backend().AddReadyJob(d, c, h, spent);
                }
            });
    }
    for (std::thread& t : producers)
    {
        t.join();
    }
    for (int i = 0; i < kProducers * kJobsPerProducer; ++i)
    {
        while (counts[i].load() == 0)
        {
            std::this_thread::yield();
        }
    }
    producing = false;
    reader.join();
    StopRunnersAndExpectEachRanOnce(stop, runners, counts.get(), kProducers * kJobsPerProducer);
    // No more jobs can pend than the table has slots.
    EXPECT_LE(highest.load(), LocalBackend::kSlotCount);
    EXPECT_EQ(Backend().GetPendingCount(), 0u);

    // Jobs still held pend, exactly; once run, nothing does.
    JobDescriptor d;
    d.entry = &RecordRun;
    std::vector<JobHandle> held;
    for (int i = 0; i < 5; ++i)
    {
        held.push_back(Backend().AddJob(d, JobContext{}));
    }
    EXPECT_EQ(Backend().GetPendingCount(), 5u);
    for (const JobHandle& h : held)
    {
        Backend().MakeReleaseAction(h).Run();
    }
    while (Backend().RunJob(63))
    {
    }
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
}

TEST_F(JobSchedulerTest, RunnersRacingForOneBurstOfReadyJobsRunEachOnce)
{
    // Every pick races the other runners for neighbouring items of the same burst; a ready job
    // reaching two runners would run twice, or its second run would free a slot already reused.
    constexpr int kRunners = 4;
    constexpr int kRounds = 300;
    constexpr int kBurst = 64;
    auto counts = std::make_unique<std::atomic<int>[]>(kRounds * kBurst);
    std::atomic<bool> stop{false};
    std::vector<std::thread> runners;
    for (int r = 0; r < kRunners; ++r)
    {
        runners.emplace_back(
            [&]
            {
                while (!stop.load(std::memory_order_relaxed))
                {
                    Backend().RunJob(63);
                }
            });
    }
    std::vector<JobHandle> handles(kBurst);
    int wrong = -1;
    for (int round = 0; round < kRounds && wrong < 0; ++round)
    {
        for (int i = 0; i < kBurst; ++i)
        {
            JobDescriptor d;
            d.priority = 20;
            d.entry = &CountRun;
            JobContext c;
            c.words[0] = reinterpret_cast<uintptr_t>(&counts[round * kBurst + i]);
            CompletionAction spent;
            Backend().AddReadyJob(d, c, handles[static_cast<size_t>(i)], spent);
        }
        for (int i = 0; i < kBurst; ++i)
        {
            while (!Backend().IsFinished(handles[static_cast<size_t>(i)]))
            {
                std::this_thread::yield();
            }
            if (counts[round * kBurst + i].load() != 1)
            {
                wrong = round * kBurst + i;
                break;
            }
        }
    }
    StopRunnersAndExpectEachRanOnce(stop, runners, counts.get(), kRounds * kBurst);
    ASSERT_EQ(wrong, -1) << "ran " << counts[wrong].load() << " times";
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
}

TEST_F(JobSchedulerTest, TheReadyCheckHoldsUntilTheLastQueuedJobHasRun)
{
    // The first pick moves all five into the queues and takes one; the later picks take the rest
    // from the queues alone, and each must lower what the ready check reads.
    EXPECT_FALSE(Backend().HasReadyWork());
    for (uintptr_t tag = 1; tag <= 5; ++tag)
    {
        AddReady(tag, 30);
    }
    for (int run = 0; run < 5; ++run)
    {
        EXPECT_TRUE(Backend().HasReadyWork()) << "before run " << run;
        EXPECT_TRUE(Backend().RunJob(63));
    }
    EXPECT_FALSE(Backend().HasReadyWork());
    EXPECT_FALSE(Backend().RunJob(63));
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{1, 2, 3, 4, 5}));
}

TEST_F(JobSchedulerTest, AGraphRunsDependenciesFirstAndReleasesOnTheirFinish)
{
    // d depends on b and c, which both depend on a.
    Job a;
    Job b;
    Job c;
    Job d;
    Job* const all[] = {&a, &b, &c, &d};
    for (uintptr_t i = 0; i < 4; ++i)
    {
        all[i]->descriptor.entry = &RecordRun;
        all[i]->descriptor.priority = static_cast<uint32_t>(200 - 50 * i); // later jobs rank higher
        all[i]->context.words[0] = i + 1;
    }
    b.AddDependency(&a);
    c.AddDependency(&a);
    d.AddDependency(&b);
    d.AddDependency(&c);
    std::atomic<uint32_t> finished{0};
    CompletionAction onFinish;
    onFinish.kind = CompletionAction::kStore;
    onFinish.value = 99;
    onFinish.target = &finished;
    d.AddFinishAction(onFinish);
    ASSERT_TRUE(m_scheduler.SubmitGraph(d));
    EXPECT_FALSE(a.visited || b.visited || c.visited || d.visited);
    for (Job* job : all)
    {
        EXPECT_FALSE(job->IsFinished());
    }
    // Only a is ready although d has the best priority.
    ASSERT_TRUE(Backend().RunJob(63));
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{1}));
    ASSERT_TRUE(Backend().RunJob(63)); // c (priority 100) before b (150)
    ASSERT_TRUE(Backend().RunJob(63));
    EXPECT_EQ(finished.load(), 0u);
    ASSERT_TRUE(Backend().RunJob(63));
    EXPECT_FALSE(Backend().RunJob(63));
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{1, 3, 2, 4}));
    EXPECT_EQ(finished.load(), 99u);
    Job::WaitAll(all, 4);
    EXPECT_EQ(Job::WaitAny(all, 4), 0);
}

TEST_F(JobSchedulerTest, ADependencyOnAFinishedHandleDoesNotHold)
{
    const JobHandle done = AddReady(1, 10);
    ASSERT_TRUE(Backend().RunJob(63));
    Job later;
    later.descriptor.entry = &RecordRun;
    later.context.words[0] = 2;
    later.AddDependency(done);
    later.AddDependency(JobHandle{});
    m_scheduler.Submit(later);
    EXPECT_TRUE(Backend().RunJob(63));
    EXPECT_EQ(Order(), (std::vector<uintptr_t>{1, 2}));
}

TEST_F(JobSchedulerTest, GraphsLargerThanTheLimitAreRefused)
{
    std::vector<Job> jobs(JobScheduler::kMaxGraphJobs + 1);
    for (size_t i = 1; i < jobs.size(); ++i)
    {
        jobs[0].AddDependency(&jobs[i]);
    }
    EXPECT_FALSE(m_scheduler.SubmitGraph(jobs[0]));
    EXPECT_EQ(Backend().GetPendingCount(), 0u);
    for (const Job& j : jobs)
    {
        EXPECT_FALSE(j.visited);
    }
}

TEST_F(JobSchedulerTest, TheBackendsOwnThreadsRunJobsWhenKicked)
{
    QN::Thread::SetSystemProcessorCount(3);
    EXPECT_EQ(m_scheduler.StartJobThreads(), 6u);
    QN::Thread::SetSystemProcessorCount(0);
    EXPECT_EQ(Backend(0).GetJobThreadCount(), 3u);
    Backend(0).SetIdleWaitMs(1000);
    std::atomic<int> runs{0};
    for (int i = 0; i < 50; ++i)
    {
        JobDescriptor d;
        d.entry = &CountRun;
        JobContext c;
        c.words[0] = reinterpret_cast<uintptr_t>(&runs);
        const JobHandle h = Backend(1).AddJob(d, c);
        Backend(1).MakeReleaseAction(h).Run();
        m_scheduler.Kick(1);
    }
    m_scheduler.WaitForIdle(1);
    EXPECT_EQ(runs.load(), 50);
    Backend(0).StopJobThread(0);
    EXPECT_TRUE(Backend(0).WaitForJobThread(0));
    EXPECT_EQ(Backend(0).GetJobThreadCount(), 2u);
    EXPECT_NE(Backend(1).GetJobThreadHandle(0), nullptr);
    // The scheduler's destructor stops and joins the rest.
}
