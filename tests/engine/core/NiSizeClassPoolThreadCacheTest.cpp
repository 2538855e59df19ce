// A size-class pool used on its own with per-thread caches: objects freed on another thread in a
// loop, threads ending with full caches, counts that read as if nothing were cached, and a pool
// destroyed while threads still cache its objects.
#include "engine/core/NiSizeClassPool.h"

#include "tests/support/CrossThreadFreer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

TEST(SizeClassPoolThreadCacheTest, AFreedObjectComesBackFirstAndCountsLeaveOutCachedObjects)
{
    NiSizeClassPool pool(40);
    ASSERT_TRUE(pool.EnableThreadCache());
    void* first = pool.Allocate();
    ASSERT_NE(first, nullptr);
    pool.Release(first);
    EXPECT_EQ(pool.Allocate(), first);
    EXPECT_EQ(pool.GetUsedCount(), 1u);
    pool.Release(first);
    EXPECT_EQ(pool.GetUsedCount(), 0u);
    // Back in the pool, the only chunk is empty: it is the reserve.
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    EXPECT_TRUE(pool.HasReserve());
}

TEST(SizeClassPoolThreadCacheTest, ObjectsFreedOnAnotherThreadStressLoop)
{
    NiSizeClassPool pool(56);
    ASSERT_TRUE(pool.EnableThreadCache());
    {
        qm::test::CrossThreadFreer freer(0x5A, [&pool](void* object) { pool.Release(object); });
        for (int i = 0; i < 20000; ++i)
        {
            auto* object = static_cast<unsigned char*>(pool.Allocate());
            ASSERT_NE(object, nullptr);
            std::memset(object, 0x5A, 56);
            freer.Hand(object);
        }
        freer.Finish();
    }
    EXPECT_EQ(pool.GetUsedCount(), 0u);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

TEST(SizeClassPoolThreadCacheTest, ThreadsEndingWithFullCachesGiveEveryObjectBack)
{
    NiSizeClassPool pool(24);
    ASSERT_TRUE(pool.EnableThreadCache());
    std::vector<std::thread> threads;
    std::vector<std::vector<void*>> kept(6);
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [&pool, &kept, t]
            {
                std::vector<void*> objects;
                for (int i = 0; i < 700; ++i)
                {
                    void* object = pool.Allocate();
                    ASSERT_NE(object, nullptr);
                    std::memset(object, t, 24);
                    objects.push_back(object);
                }
                // Half go back through this thread's cache, half stay with the test.
                for (size_t i = 0; i < objects.size(); i += 2)
                {
                    pool.Release(objects[i]);
                }
                for (size_t i = 1; i < objects.size(); i += 2)
                {
                    kept[t].push_back(objects[i]);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(pool.GetUsedCount(), 6u * 350u);
    std::vector<void*> all;
    for (const std::vector<void*>& objects : kept)
    {
        all.insert(all.end(), objects.begin(), objects.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "no object was handed out twice";
    for (void* object : all)
    {
        pool.Release(object);
    }
    EXPECT_EQ(pool.GetUsedCount(), 0u);
}

TEST(SizeClassPoolThreadCacheTest, APoolDestroyedWhileThreadsCacheItsObjectsTakesThemBackFirst)
{
    auto pool = std::make_unique<NiSizeClassPool>(16);
    ASSERT_TRUE(pool->EnableThreadCache());
    void* object = pool->Allocate();
    pool->Release(object);
    std::thread other(
        [&pool]
        {
            void* mine = pool->Allocate();
            pool->Release(mine);
        });
    other.join();
    // The caches hold objects of the pool's chunks; destroying the pool must not leave them there
    // (the sanitizer build sees any later use of the freed chunks).
    pool.reset();
    NiSizeClassPool next(16);
    ASSERT_TRUE(next.EnableThreadCache());
    void* fresh = next.Allocate();
    ASSERT_NE(fresh, nullptr);
    next.Release(fresh);
    EXPECT_EQ(next.GetUsedCount(), 0u);
}
