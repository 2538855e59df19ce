// The small-block allocator's per-thread caches: blocks crossing threads in a loop, threads
// ending with full caches, validation while other threads allocate, and foreign addresses.
#include "app/memory/CorvelSMBAllocator.h"
#include "app/memory/MemoryRouting.h"

#include "tests/support/CrossThreadFreer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
CorvelSMBAllocator& Pools()
{
    return *static_cast<CorvelSMBAllocator*>(GetSMBAllocator());
}

TEST(SmallBlockThreadCacheTest, BlocksFreedOnAnotherThreadComeBackToThePools)
{
    const size_t coresBefore = Pools().GetCoreCount();
    qm::test::CrossThreadFreer freer(0x77, [](void* block) { Pools().Free(block); });
    std::mt19937 rng(3);
    for (int i = 0; i < 50000; ++i)
    {
        auto* block =
            static_cast<unsigned char*>(Pools().Alloc(1 + rng() % CorvelSMBAllocator::kMaxBlockSize, 0));
        ASSERT_NE(block, nullptr);
        block[0] = 0x77;
        freer.Hand(block);
    }
    freer.Finish();
    EXPECT_TRUE(Pools().ValidatePools());
    EXPECT_EQ(Pools().GetPoolCachedCount(), 0u);
    // Fifty thousand blocks needed more than one core per pool; the emptied ones are gone again.
    EXPECT_LE(Pools().GetCoreCount(), coresBefore + CorvelSMBAllocator::kPoolCount);
}

TEST(SmallBlockThreadCacheTest, ThreadsEndingWithFullCachesGiveEveryBlockBack)
{
    // Threads of the process that outlive earlier tests may hold blocks in their own caches.
    const size_t cachedBefore = Pools().GetPoolCachedCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [t]
            {
                std::mt19937 rng(static_cast<uint32_t>(t) + 41u);
                std::vector<void*> blocks;
                for (int i = 0; i < 3000; ++i)
                {
                    blocks.push_back(Pools().Alloc(1 + rng() % CorvelSMBAllocator::kMaxBlockSize, 0));
                }
                for (void* block : blocks)
                {
                    Pools().Free(block);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Nothing drained the caches here: the threads' ends did.
    EXPECT_LE(Pools().GetPoolCachedCount(), cachedBefore);
    EXPECT_TRUE(Pools().ValidatePools());
}

TEST(SmallBlockThreadCacheTest, ValidationWhileOtherThreadsAllocate)
{
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &stop, &started]
            {
                std::mt19937 rng(static_cast<uint32_t>(t) * 13u + 2u);
                std::vector<void*> live;
                live.push_back(Pools().Alloc(16, 0));
                ++started;
                while (!stop.load())
                {
                    if (live.size() < 300 && rng() % 3 != 0)
                    {
                        live.push_back(Pools().Alloc(1 + rng() % CorvelSMBAllocator::kMaxBlockSize, 0));
                    }
                    else if (!live.empty())
                    {
                        const size_t at = rng() % live.size();
                        Pools().Free(live[at]);
                        live[at] = live.back();
                        live.pop_back();
                    }
                }
                for (void* block : live)
                {
                    Pools().Free(block);
                }
            });
    }
    // Every thread holds a block before the validations start, so the pools have cores.
    while (started.load() < 4)
    {
        std::this_thread::yield();
    }
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_TRUE(Pools().ValidatePools());
        EXPECT_GT(Pools().GetCoreCount(), 0u);
    }
    stop = true;
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_TRUE(Pools().ValidatePools());
}

TEST(SmallBlockThreadCacheTest, AnAddressOutsideEveryPoolIsIgnored)
{
    alignas(16) unsigned char outside[64];
    std::memset(outside, 0x11, sizeof outside);
    Pools().Free(outside);
    for (unsigned char byte : outside)
    {
        ASSERT_EQ(byte, 0x11);
    }
    void* fresh = Pools().Alloc(16, 0);
    EXPECT_NE(fresh, static_cast<void*>(outside));
    Pools().Free(fresh);
    EXPECT_TRUE(Pools().ValidatePools());
}
} // namespace
