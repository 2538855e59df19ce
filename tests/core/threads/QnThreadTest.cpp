// The thread library's thread object, mutex, semaphore, condition and reader/writer mutex.
#include "core/threads/QnThread.h"
#include "core/threads/QnCondition.h"
#include "core/threads/QnMutex.h"
#include "core/threads/QnRWMutex.h"
#include "core/threads/QnSemaphore.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using namespace QN::Thread;

namespace
{
intptr_t ReturnContext(void* context)
{
    return reinterpret_cast<intptr_t>(context);
}

std::string g_osName;
intptr_t ReadOsName(void*)
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    g_osName = name;
    return 0;
}

bool RefuseQnCreation(void* (*)(void*), void*, size_t)
{
    return false;
}

std::vector<int> g_levelsTried;
bool WindowsLevelsOnly(uint32_t, int level)
{
    g_levelsTried.push_back(level);
    return level == -15 || (level >= -2 && level <= 2) || level == 15;
}

struct Gate
{
    std::mutex mutex;
    std::condition_variable cond;
    bool open = false;
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [this] { return open; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        cond.notify_all();
    }
};

intptr_t WaitAtGate(void* gate)
{
    static_cast<Gate*>(gate)->Wait();
    return 7;
}
} // namespace

TEST(QnThreadTest, RunsTheFunctionAndReportsItsEnd)
{
    Thread thread;
    EXPECT_EQ(thread.GetStatus(), kStatusNone);
    EXPECT_EQ(thread.WaitForEnd(0), 0) << "no thread existed";
    ASSERT_NE(thread.Begin(&ReturnContext, reinterpret_cast<void*>(intptr_t{42})), nullptr);
    EXPECT_EQ(thread.WaitForEnd(), 2);
    intptr_t code = 0;
    EXPECT_EQ(thread.GetStatus(&code), kStatusEnded);
    EXPECT_EQ(code, 42);
}

TEST(QnThreadTest, WaitForEndAnswersStillRunningAtTheDeadline)
{
    Gate gate;
    Thread thread;
    ASSERT_NE(thread.Begin(&WaitAtGate, &gate), nullptr);
    EXPECT_EQ(thread.WaitForEnd(DeadlineAfterMs(20)), 1);
    EXPECT_EQ(thread.GetStatus(), kStatusRunning);
    gate.Open();
    EXPECT_EQ(thread.WaitForEnd(), 2);
}

TEST(QnThreadTest, NameIsKeptWholeAndCutForTheSystem)
{
    Thread thread;
    ThreadParameters params;
    params.name = "QM-MultiBuilderThread";
    ASSERT_NE(thread.Begin(&ReadOsName, nullptr, &params), nullptr);
    thread.WaitForEnd();
    EXPECT_STREQ(thread.GetName(), "QM-MultiBuilderThread");
    EXPECT_EQ(g_osName, "QM-MultiBuilder");
}

TEST(QnThreadTest, AFailedStartLeavesTheObjectEmpty)
{
    SetOsThreadCreator(&RefuseQnCreation);
    Thread thread;
    const size_t pooled = GetPooledRecordCount();
    EXPECT_EQ(thread.Begin(&ReturnContext, nullptr), nullptr);
    SetOsThreadCreator(nullptr);
    EXPECT_TRUE(thread.IsEmpty());
    EXPECT_EQ(GetPooledRecordCount(), pooled);
}

TEST(QnThreadTest, RecordsBeyondThePoolComeFromTheHeapAndGoBack)
{
    const size_t heapBefore = GetHeapRecordCount();
    std::vector<std::unique_ptr<Thread>> threads;
    for (int i = 0; i < 130; ++i)
    {
        threads.push_back(std::make_unique<Thread>());
        ASSERT_NE(threads.back()->Begin(&ReturnContext, nullptr), nullptr);
    }
    for (auto& t : threads)
    {
        t->WaitForEnd();
    }
    // Ended threads still hold their records through their objects.
    EXPECT_EQ(GetPooledRecordCount(), 128u);
    EXPECT_GT(GetHeapRecordCount(), heapBefore);
    threads.clear();
    // An ended thread drops its own reference just after it wakes the waiters, so the last heap
    // record may come back a moment after WaitForEnd.
    for (int i = 0; i < 5000 && GetHeapRecordCount() != heapBefore; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(GetHeapRecordCount(), heapBefore);
}

TEST(QnThreadTest, RefusedPrioritiesMoveToTheNearestAcceptedLevel)
{
    SetOsPriorityFunction(&WindowsLevelsOnly);
    Thread thread;
    thread.AttachCurrentThread();
    struct Case
    {
        int requested;
        int result;
    };
    const Case cases[] = {{20, 15}, {-20, -15}, {1, 1}, {5, 15}, {-5, -2}};
    for (const Case& c : cases)
    {
        g_levelsTried.clear();
        EXPECT_TRUE(thread.SetPriority(c.requested));
        EXPECT_EQ(thread.GetPriority(), c.result) << c.requested;
    }
    SetOsPriorityFunction(nullptr);
}

TEST(QnThreadTest, PreferredProcessorWrapsAtTheProcessorCount)
{
    SetSystemProcessorCount(4);
    Thread thread;
    thread.AttachCurrentThread();
    EXPECT_EQ(thread.SetPreferredProcessor(5), 1);
    EXPECT_EQ(thread.SetPreferredProcessor(3), 3);
    EXPECT_EQ(thread.SetPreferredProcessor(-1), 32);
    EXPECT_EQ(thread.SetPreferredProcessor(-7), 32);
    SetSystemProcessorCount(0);
}

TEST(QnThreadTest, AttachedObjectsShareTheCurrentThreadHandle)
{
    Thread a;
    Thread b;
    EXPECT_EQ(a.AttachCurrentThread(), GetCurrentThreadHandle());
    EXPECT_EQ(b.AttachCurrentThread(), GetCurrentThreadHandle());
    EXPECT_EQ(a.GetId(), GetCurrentThreadId());
    a.Release();
    b.Release();
    EXPECT_NE(GetCurrentThreadHandle(), nullptr);
}

TEST(QnMutexTest, CountsRecursionAndRefusesStrangers)
{
    Mutex mutex;
    EXPECT_EQ(mutex.Unlock(), kResultFailed);
    EXPECT_EQ(mutex.Lock(), 1);
    EXPECT_EQ(mutex.Lock(0), 2);
    int strangerUnlock = 0;
    std::thread([&] { strangerUnlock = mutex.Unlock(); }).join();
    EXPECT_EQ(strangerUnlock, kResultFailed);
    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.Unlock(), 0);
}

TEST(QnMutexTest, DeadlinesOnAHeldMutexTimeOut)
{
    Mutex mutex;
    mutex.Lock();
    int immediate = 0;
    int timed = 0;
    std::chrono::milliseconds waited{};
    std::thread(
        [&]
        {
            const auto start = std::chrono::steady_clock::now();
            immediate = mutex.Lock(0);
            const auto afterImmediate = std::chrono::steady_clock::now();
            timed = mutex.Lock(DeadlineAfterMs(30));
            waited = std::chrono::duration_cast<std::chrono::milliseconds>(afterImmediate - start);
        })
        .join();
    EXPECT_EQ(immediate, kResultTimedOut);
    EXPECT_LT(waited.count(), 20);
    EXPECT_EQ(timed, kResultTimedOut);
    mutex.Unlock();
}

TEST(QnSemaphoreTest, CountsPostsAndWaits)
{
    Semaphore semaphore;
    EXPECT_EQ(semaphore.Post(2), 2);
    EXPECT_EQ(semaphore.Wait(), 1);
    EXPECT_EQ(semaphore.Wait(0), 0);
    EXPECT_EQ(semaphore.Wait(0), kResultTimedOut);
    EXPECT_EQ(semaphore.Wait(DeadlineAfterMs(20)), kResultTimedOut);
    EXPECT_EQ(semaphore.GetCount(), 0) << "a timed-out waiter takes nothing";
    EXPECT_EQ(semaphore.Post(0), kResultFailed);
    std::thread poster([&] { semaphore.Post(1); });
    EXPECT_EQ(semaphore.Wait(), 0);
    poster.join();
}

TEST(QnConditionTest, SignalWakesAWaiterThatRelocksTheMutex)
{
    Mutex mutex;
    Condition condition;
    bool ready = false;
    std::thread waiter(
        [&]
        {
            mutex.Lock();
            while (!ready)
            {
                ASSERT_EQ(condition.Wait(&mutex), 0);
            }
            EXPECT_TRUE(mutex.HasLock());
            mutex.Unlock();
        });
    mutex.Lock();
    ready = true;
    condition.Signal(true);
    mutex.Unlock();
    waiter.join();

    mutex.Lock();
    EXPECT_EQ(condition.Wait(&mutex, DeadlineAfterMs(10)), kResultTimedOut);
    EXPECT_TRUE(mutex.HasLock());
    mutex.Unlock();
    EXPECT_EQ(condition.Wait(&mutex), kResultTimedOut) << "waiting without the mutex fails";
}

TEST(QnRWMutexTest, ReadersShareAndAWriterWaitsForBoth)
{
    RWMutex rw;
    EXPECT_EQ(rw.Lock(RWMutex::kRead), 1);
    int secondReader = 0;
    std::thread([&] { secondReader = rw.Lock(RWMutex::kRead); }).join();
    EXPECT_EQ(secondReader, 2);

    std::atomic<bool> writerIn{false};
    std::thread writer(
        [&]
        {
            EXPECT_EQ(rw.Lock(RWMutex::kWrite), 1);
            writerIn = true;
            rw.Unlock();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writerIn.load());
    EXPECT_EQ(rw.Unlock(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writerIn.load());
    EXPECT_EQ(rw.Unlock(), 0);
    writer.join();
    EXPECT_TRUE(writerIn.load());
}

TEST(QnRWMutexTest, AWaitingWriterGetsTheLockBeforeWaitingReaders)
{
    RWMutex rw;
    ASSERT_EQ(rw.Lock(RWMutex::kWrite), 1);
    std::mutex orderLock;
    std::vector<char> order;
    std::thread reader(
        [&]
        {
            rw.Lock(RWMutex::kRead);
            {
                std::lock_guard<std::mutex> lock(orderLock);
                order.push_back('r');
            }
            rw.Unlock();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::thread writer(
        [&]
        {
            rw.Lock(RWMutex::kWrite);
            {
                std::lock_guard<std::mutex> lock(orderLock);
                order.push_back('w');
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            rw.Unlock();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rw.Unlock();
    reader.join();
    writer.join();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], 'w');
    EXPECT_EQ(order[1], 'r');
}

TEST(QnRWMutexTest, FailuresAreResultsNotHangs)
{
    RWMutex rw;
    ASSERT_EQ(rw.Lock(RWMutex::kWrite), 1);
    EXPECT_EQ(rw.Lock(RWMutex::kWrite), kResultFailed) << "a writer may not lock twice";
    int timedRead = 0;
    std::thread([&] { timedRead = rw.Lock(RWMutex::kRead, DeadlineAfterMs(10)); }).join();
    EXPECT_EQ(timedRead, kResultTimedOut);
    EXPECT_EQ(rw.Lock(3), kResultFailed);
    EXPECT_EQ(rw.Unlock(), 0);
    EXPECT_FALSE(rw.IsWriteLocked());
}
