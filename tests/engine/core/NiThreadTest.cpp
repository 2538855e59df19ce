// Engine threads, semaphores and the recursive lock.
#include "engine/core/NiThread.h"
#include "engine/core/NiAtomic.h"
#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiSemaphore.h"
#include "engine/core/NiThreadProcedure.h"

#include "tests/engine/core/EngineTestScope.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
class FlagProcedure : public NiThreadProcedure
{
public:
    uint32_t ThreadProcedure(NiThread* thread) override
    {
        m_current = NiThread::GetCurrentThread() == thread;
        m_ran = true;
        return 42;
    }
    std::atomic<bool> m_ran{false};
    std::atomic<bool> m_current{false};
};

// Suspends itself once, then finishes when resumed.
class PausingProcedure : public NiThreadProcedure
{
public:
    uint32_t ThreadProcedure(NiThread* thread) override
    {
        m_paused = true;
        m_suspendResult = thread->Suspend();
        m_resumed = true;
        return 7;
    }
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_resumed{false};
    std::atomic<uint32_t> m_suspendResult{0};
};

class Spinner : public NiThreadProcedure
{
public:
    uint32_t ThreadProcedure(NiThread*) override
    {
        m_started = true;
        while (!m_stop)
        {
            std::this_thread::yield();
        }
        return 0;
    }
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stop{false};
};

using ThreadTest = EngineTest;

void WaitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && !flag; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(ThreadTest, CreateWithoutProcedureFails)
{
    EXPECT_EQ(NiThread::Create(nullptr), nullptr);
}

TEST_F(ThreadTest, StartsSuspendedAndRunsWhenResumed)
{
    class GatedProcedure : public FlagProcedure
    {
    public:
        uint32_t ThreadProcedure(NiThread* thread) override
        {
            while (!m_release)
            {
                std::this_thread::yield();
            }
            return FlagProcedure::ThreadProcedure(thread);
        }
        std::atomic<bool> m_release{false};
    } procedure;
    NiThread* thread = NiThread::Create(&procedure);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetStatus(), NiThread::SUSPENDED);
    EXPECT_EQ(thread->GetPriority(), NiThread::NORMAL);
    EXPECT_EQ(thread->GetReturnValue(), NiThread::kFailed);
    EXPECT_EQ(thread->GetProcedure(), &procedure);
    EXPECT_FALSE(thread->WaitForCompletion());
    EXPECT_FALSE(procedure.m_ran);

    EXPECT_EQ(thread->Resume(), 1u);
    EXPECT_EQ(thread->GetStatus(), NiThread::RUNNING);
    procedure.m_release = true;
    EXPECT_TRUE(thread->WaitForCompletion());
    EXPECT_TRUE(procedure.m_ran);
    EXPECT_TRUE(procedure.m_current);
    EXPECT_EQ(thread->GetStatus(), NiThread::COMPLETE);
    EXPECT_EQ(thread->GetReturnValue(), 42u);
    EXPECT_FALSE(thread->WaitForCompletion());
    delete thread;
}

TEST_F(ThreadTest, SelfSuspendedThreadContinuesWhenResumed)
{
    PausingProcedure procedure;
    NiThread* thread = NiThread::Create(&procedure);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->Resume(), 1u);
    WaitFor(procedure.m_paused);
    // The thread may not have parked yet; a second resume then finds a count of 0 or 1.
    while (thread->GetStatus() != NiThread::SUSPENDED && !procedure.m_resumed)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(thread->Resume(), 1u);
    EXPECT_TRUE(thread->WaitForCompletion() || thread->GetStatus() == NiThread::COMPLETE);
    EXPECT_TRUE(procedure.m_resumed);
    EXPECT_EQ(procedure.m_suspendResult, 0u);
    EXPECT_EQ(thread->GetReturnValue(), 7u);
    delete thread;
}

TEST_F(ThreadTest, ResumeOfARunningThreadReturnsZero)
{
    Spinner procedure;
    NiThread* thread = NiThread::Create(&procedure);
    EXPECT_EQ(thread->Resume(), 1u);
    EXPECT_EQ(thread->Resume(), 0u);
    EXPECT_EQ(thread->GetStatus(), NiThread::RUNNING);
    WaitFor(procedure.m_started);
    procedure.m_stop = true;
    // Destroying a running thread waits for it to end.
    delete thread;
}

TEST_F(ThreadTest, NeverResumedThreadIsDestroyedWithoutRunning)
{
    FlagProcedure procedure;
    NiThread* thread = NiThread::Create(&procedure);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->Suspend(), 1u);
    EXPECT_EQ(thread->Resume(), 2u);
    EXPECT_EQ(thread->GetStatus(), NiThread::SUSPENDED);
    delete thread;
    EXPECT_FALSE(procedure.m_ran);
}

TEST_F(ThreadTest, RunningThreadCannotBeSuspendedFromOutside)
{
    Spinner procedure;
    NiThread* thread = NiThread::Create(&procedure);
    thread->Resume();
    WaitFor(procedure.m_started);
    EXPECT_EQ(thread->Suspend(), NiThread::kFailed);
    EXPECT_EQ(thread->GetStatus(), NiThread::RUNNING);
    procedure.m_stop = true;
    delete thread;
}

TEST_F(ThreadTest, PriorityLevels)
{
    FlagProcedure procedure;
    NiThread* thread = NiThread::Create(&procedure);
    EXPECT_TRUE(thread->SetPriority(NiThread::NORMAL));
    EXPECT_FALSE(thread->SetPriority(7));
    EXPECT_EQ(thread->GetPriority(), NiThread::NORMAL);
    // Lowering a thread's priority needs no privilege.
    EXPECT_TRUE(thread->SetPriority(NiThread::BELOW_NORMAL));
    EXPECT_EQ(thread->GetPriority(), NiThread::BELOW_NORMAL);
    thread->Resume();
    thread->WaitForCompletion();
    delete thread;
}

TEST_F(ThreadTest, AffinityAndName)
{
    FlagProcedure procedure;
    NiThread* thread = NiThread::Create(&procedure);
    const uint32_t processMask = NiThread::GetProcessAffinityMask();
    EXPECT_EQ(thread->GetThreadAffinity().m_mask, processMask);
    NiProcessorAffinity affinity;
    affinity.m_processor = 0;
    affinity.m_mask = processMask & (~processMask + 1); // the lowest processor allowed
    EXPECT_TRUE(thread->SetThreadAffinity(affinity));
    EXPECT_EQ(thread->GetThreadAffinity().m_processor, 0u);

    thread->SetName("NiParallelUpdateTaskManager");
    EXPECT_STREQ(thread->GetName(), "NiParallelUpdateTaskManager");
    thread->Resume();
    thread->WaitForCompletion();
    delete thread;
}

TEST_F(ThreadTest, SemaphoreCountsAndCapsAtItsMaximum)
{
    NiSemaphore semaphore;
    EXPECT_EQ(semaphore.GetCount(), 0);
    EXPECT_EQ(semaphore.GetMaxCount(), 1);
    EXPECT_EQ(semaphore.Signal(), 1);
    EXPECT_EQ(semaphore.Signal(), 1);
    EXPECT_EQ(semaphore.Wait(), 0);

    NiSemaphore counting(2, 3);
    EXPECT_EQ(counting.Wait(), 1);
    EXPECT_EQ(counting.Wait(), 0);
    std::thread signaller(
        [&counting]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            counting.Signal();
        });
    EXPECT_EQ(counting.Wait(), 0);
    signaller.join();
}

TEST_F(ThreadTest, CompletionSemaphoreOrdersTheEndOfAThread)
{
    class Signaller : public NiThreadProcedure
    {
    public:
        explicit Signaller(NiSemaphore& done) : m_done(done) {}
        uint32_t ThreadProcedure(NiThread*) override
        {
            m_value = 5;
            m_done.Signal();
            return 0;
        }
        NiSemaphore& m_done;
        int m_value = 0;
    };
    NiSemaphore done;
    Signaller procedure(done);
    NiThread* thread = NiThread::Create(&procedure);
    thread->Resume();
    done.Wait();
    EXPECT_EQ(procedure.m_value, 5);
    delete thread;
}

TEST(CriticalSection, RecordsOwnerAndDepth)
{
    NiCriticalSection lock;
    EXPECT_EQ(lock.GetOwningThreadID(), 0u);
    lock.Lock();
    lock.Lock();
    EXPECT_EQ(lock.GetOwningThreadID(), NiCriticalSection::GetCurrentThreadID());
    EXPECT_EQ(lock.GetCurrentLockCount(), 2u);
    lock.Unlock();
    EXPECT_EQ(lock.GetCurrentLockCount(), 1u);
    EXPECT_NE(lock.GetOwningThreadID(), 0u);
    lock.Unlock();
    EXPECT_EQ(lock.GetOwningThreadID(), 0u);
    EXPECT_EQ(lock.GetCurrentLockCount(), 0u);
}

TEST(Atomic, IncrementAndDecrementReturnTheNewValue)
{
    uint32_t value = 5;
    EXPECT_EQ(NiAtomicIncrement(value), 6u);
    EXPECT_EQ(NiAtomicDecrement(value), 5u);
    int32_t signedValue = 0;
    EXPECT_EQ(NiAtomicDecrement(signedValue), -1);
}
} // namespace
