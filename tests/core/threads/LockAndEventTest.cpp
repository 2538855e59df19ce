// Critical sections, the scoped locks and events.
#include "core/threads/CriticalSection.h"
#include "core/threads/EventHolder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(CriticalSectionTest, IsRecursiveAndExcludesOtherThreads)
{
    CriticalSection section;
    section.Enter();
    section.Enter();
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = section.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);
    section.Leave();
    section.Leave();
    std::thread(
        [&]
        {
            otherGotIt = section.TryEnter();
            if (otherGotIt)
            {
                section.Leave();
            }
        })
        .join();
    EXPECT_TRUE(otherGotIt);
}

TEST(CriticalSectionTest, ScopedLocksLeaveOnScopeExit)
{
    CriticalSection section;
    {
        CorvScopeThreadLock lock(&section);
        CriticalSectionLock inner(section);
        bool free = true;
        std::thread([&] { free = section.TryEnter(); }).join();
        EXPECT_FALSE(free);
    }
    bool free = false;
    std::thread(
        [&]
        {
            free = section.TryEnter();
            if (free)
            {
                section.Leave();
            }
        })
        .join();
    EXPECT_TRUE(free);
}

TEST(EventTest, ManualResetStaysSetUntilReset)
{
    EventHolder event(true, false);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST(EventTest, AutoResetReleasesOneWaiter)
{
    EventHolder event(false, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    std::atomic<int> woken{0};
    std::thread a([&] { woken += event.Wait(300) ? 1 : 0; });
    std::thread b([&] { woken += event.Wait(300) ? 1 : 0; });
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(woken.load(), 1);
}

TEST(EventTest, WaitWakesWhenAnotherThreadSets)
{
    EventHolder event(true, false);
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait());
    setter.join();
}
