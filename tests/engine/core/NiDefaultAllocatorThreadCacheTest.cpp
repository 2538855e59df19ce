// The default engine allocator's per-thread caches: blocks freed on another thread in a loop,
// threads ending with full caches, and pool counts that read as if nothing were cached.
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiMemManager.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiSizeClassPool.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/CrossThreadFreer.h"

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
class DefaultAllocatorThreadCacheTest : public EngineTest
{
protected:
    const NiDefaultAllocator& Allocator() const
    {
        return *static_cast<const NiDefaultAllocator*>(NiMemManager::Get()->GetAllocator());
    }
    // Objects in use over every pool, read after the caches are drained.
    size_t UsedInAllPools() const
    {
        size_t used = 0;
        for (size_t size = 1; size <= NiDefaultAllocator::kMaxPooledSize; ++size)
        {
            used += Allocator().GetPool(size)->GetUsedCount();
        }
        return used;
    }
};

TEST_F(DefaultAllocatorThreadCacheTest, PoolCountsLeaveOutCachedBlocks)
{
    const size_t pool = 40 + NiDefaultAllocator::kHeaderSize;
    const size_t before = Allocator().GetPool(pool)->GetUsedCount();
    void* block = NiMalloc(40);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Allocator().GetPool(pool)->GetUsedCount(), before + 1);
    NiFree(block);
    EXPECT_GT(Allocator().GetCachedBlockCount(), 0u);
    EXPECT_EQ(Allocator().GetPool(pool)->GetUsedCount(), before);
    EXPECT_EQ(Allocator().GetCachedBlockCount(), 0u);
    // Without a look at the counts, a freed block stays with its thread and comes back first.
    void* again = NiMalloc(40);
    NiFree(again);
    EXPECT_GT(Allocator().GetCachedBlockCount(), 0u);
    EXPECT_EQ(NiMalloc(40), again);
    NiFree(again);
}

TEST_F(DefaultAllocatorThreadCacheTest, BlocksFreedOnAnotherThreadStressLoop)
{
    const size_t usedBefore = UsedInAllPools();
    qm::test::CrossThreadFreer freer(0x3C, [](void* block) { NiFree(block); });
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i)
    {
        auto* block = static_cast<unsigned char*>(NiMalloc(1 + rng() % 200));
        ASSERT_NE(block, nullptr);
        block[0] = 0x3C;
        freer.Hand(block);
    }
    freer.Finish();
    EXPECT_EQ(UsedInAllPools(), usedBefore);
    EXPECT_EQ(Allocator().GetCachedBlockCount(), 0u);
}

TEST_F(DefaultAllocatorThreadCacheTest, ThreadsEndingWithFullCachesGiveEveryBlockBack)
{
    const size_t usedBefore = UsedInAllPools();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [t]
            {
                std::mt19937 rng(static_cast<uint32_t>(t) + 21u);
                std::vector<void*> blocks;
                for (int i = 0; i < 2000; ++i)
                {
                    blocks.push_back(NiMalloc(1 + rng() % 200));
                }
                for (void* block : blocks)
                {
                    NiFree(block);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Nothing drained the caches: the threads' ends did.
    EXPECT_EQ(Allocator().GetCachedBlockCount(), 0u);
    EXPECT_EQ(UsedInAllPools(), usedBefore);
}
} // namespace
