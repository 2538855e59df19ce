// Named threads in both modes, stopping in every state, and the id allocator.
#include "core/threads/CorvThread.h"
#include "core/threads/CIDMaker.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
class CountingThread final : public CorvThread
{
public:
    CountingThread(int32_t mode, int finishAfter = -1)
        : CorvThread(7, MakeName().c_str(), mode), m_finishAfter(finishAfter)
    {
    }
    ~CountingThread() override { Stop(); }

    bool Run() override
    {
        const int n = ++m_runs;
        return m_finishAfter >= 0 && n >= m_finishAfter;
    }

    static std::string MakeName() { return std::string("Counting") + "Thread"; }

    std::atomic<int> m_runs{0};
    const int m_finishAfter;
};

bool RefuseCreation(void* (*)(void*), void*, size_t)
{
    return false;
}

template <typename Pred> bool WaitUntil(Pred pred, int ms = 3000)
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

TEST(CorvThreadTest, ConstructionStateDependsOnTheMode)
{
    CountingThread cooperative(0);
    EXPECT_EQ(cooperative.GetState(), CorvThread::kStateRunning);
    EXPECT_TRUE(cooperative.IsPaused());
    CountingThread threaded(CorvThread::kModeThreaded);
    EXPECT_EQ(threaded.GetState(), CorvThread::kStateNotStarted);
    EXPECT_STREQ(threaded.GetName(), "CountingThread");
    EXPECT_EQ(threaded.GetId(), 7u);
}

TEST(CorvThreadTest, CooperativeStepsRunOnlyWhileAwake)
{
    CountingThread thread(0, 3);
    thread.Update();
    EXPECT_EQ(thread.m_runs.load(), 0) << "paused after construction";
    thread.Resume();
    thread.Update();
    thread.Update();
    EXPECT_EQ(thread.m_runs.load(), 2);
    EXPECT_FALSE(thread.IsFinished());
    thread.Update();
    EXPECT_TRUE(thread.IsFinished());
    thread.Update();
    EXPECT_EQ(thread.m_runs.load(), 3) << "a finished step does not run again";
    thread.Stop(); // does nothing for a cooperative object
}

TEST(CorvThreadTest, ThreadedLoopEndsWhenTheStepSaysSo)
{
    CountingThread thread(CorvThread::kModeThreaded, 1);
    thread.Update();
    EXPECT_TRUE(thread.IsStarted());
    thread.Resume();
    ASSERT_TRUE(WaitUntil([&] { return thread.IsFinished(); }));
    EXPECT_EQ(thread.m_runs.load(), 1);
}

TEST(CorvThreadTest, AnUnwokenThreadStepsAboutFourTimesASecond)
{
    CountingThread thread(CorvThread::kModeThreaded);
    thread.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(640));
    const int runs = thread.m_runs.load();
    EXPECT_GE(runs, 1);
    EXPECT_LE(runs, 3);
    thread.Resume();
    ASSERT_TRUE(WaitUntil([&] { return thread.m_runs.load() > runs + 100; }))
        << "a resumed thread runs at once";
    thread.Pause();
}

TEST(CorvThreadTest, StoppingARunningThreadEndsItQuickly)
{
    CountingThread thread(CorvThread::kModeThreaded);
    thread.Update();
    ASSERT_TRUE(WaitUntil([&] { return thread.GetState() == CorvThread::kStateRunning; }));
    const auto start = std::chrono::steady_clock::now();
    thread.Stop();
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(CorvThreadTest, StoppingANeverStartedThreadDoesNotWait)
{
    CountingThread thread(CorvThread::kModeThreaded);
    thread.Stop();
    EXPECT_TRUE(thread.IsFinished());
    thread.Update();
    EXPECT_FALSE(thread.IsStarted()) << "a stopped object is not started afterwards";
}

TEST(CorvThreadTest, AThreadThatCannotBeCreatedIsNotRetriedAndStopsAtOnce)
{
    QN::Thread::SetOsThreadCreator(&RefuseCreation);
    CountingThread thread(CorvThread::kModeThreaded);
    thread.Update();
    QN::Thread::SetOsThreadCreator(nullptr);
    EXPECT_TRUE(thread.IsStarted());
    EXPECT_FALSE(thread.HasOsThread());
    EXPECT_EQ(thread.GetState(), CorvThread::kStateNotStarted);
    thread.Update();
    EXPECT_FALSE(thread.HasOsThread()) << "no second attempt";
    thread.Stop();
    EXPECT_TRUE(thread.IsFinished());
}

TEST(CorvThreadTest, SleepOnlySleepsThreadedObjects)
{
    CountingThread cooperative(0);
    const auto start = std::chrono::steady_clock::now();
    cooperative.Sleep(200);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST(CIDMakerTest, InitRangesAndWordCounts)
{
    struct Case
    {
        uint32_t first;
        uint32_t last;
        bool ok;
        uint32_t words;
    };
    const Case cases[] = {
        {5, 5, false, 0}, {6, 5, false, 0}, {0, 31, true, 1}, {0, 32, true, 2}, {10, 100, true, 3}};
    for (const Case& c : cases)
    {
        CIDMaker maker;
        EXPECT_EQ(maker.Init(c.first, c.last), c.ok) << c.first << ".." << c.last;
        EXPECT_EQ(maker.IsReady(), c.ok);
        EXPECT_EQ(maker.GetWordCount(), c.words);
    }
}

TEST(CIDMakerTest, AllocatesReleasesAndWraps)
{
    CIDMaker maker;
    ASSERT_TRUE(maker.Init(1, 3));
    uint32_t id = 0;
    for (uint32_t expected : {1u, 2u, 3u})
    {
        ASSERT_TRUE(maker.Allocate(id));
        EXPECT_EQ(id, expected);
    }
    EXPECT_FALSE(maker.Allocate(id));
    EXPECT_TRUE(maker.Release(2));
    ASSERT_TRUE(maker.Allocate(id));
    EXPECT_EQ(id, 2u);
    EXPECT_FALSE(maker.MarkUsed(0));
    EXPECT_FALSE(maker.Release(4));
    EXPECT_TRUE(maker.Reset());
    ASSERT_TRUE(maker.Allocate(id));
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(maker.MarkUsed(2));
    ASSERT_TRUE(maker.Allocate(id));
    EXPECT_EQ(id, 3u);
}

TEST(CIDMakerTest, CopiesDuplicateTheBitmap)
{
    CIDMaker maker;
    ASSERT_TRUE(maker.Init(0, 63));
    uint32_t id = 0;
    maker.Allocate(id);
    CIDMaker copy(maker);
    copy.Release(0);
    uint32_t fromOriginal = 99;
    uint32_t fromCopy = 99;
    maker.Reset();
    maker.MarkUsed(0);
    copy.Reset();
    ASSERT_TRUE(maker.Allocate(fromOriginal));
    ASSERT_TRUE(copy.Allocate(fromCopy));
    EXPECT_EQ(fromOriginal, 1u);
    EXPECT_EQ(fromCopy, 0u);
    CIDMaker empty;
    EXPECT_FALSE(empty.Allocate(id));
    EXPECT_FALSE(empty.Reset());
}
