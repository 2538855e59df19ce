// The per-thread caches in front of the general heap: blocks crossing threads, threads ending
// with full caches, whole-heap operations while other threads allocate, and the fall-back when
// the process has no cache place left.
#include "core/heap/ThreadBlockCache.h"
#include "core/heap/GeneralAllocator.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using QN::Allocator::GeneralAllocator;
using QN::Allocator::ThreadBlockCache;

namespace
{
class ThreadBlockCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(heap.EnableThreadCache()); }

    // In-use blocks the heap walk sees.
    size_t InUseBlocks()
    {
        alignas(16) unsigned char storage[sizeof(GeneralAllocator::SnapshotImage)];
        GeneralAllocator::SnapshotImage* walk =
            heap.ReportBegin(GeneralAllocator::kWalkInUse, false, storage, sizeof storage);
        size_t count = 0;
        while (const GeneralAllocator::BlockInfo* info = heap.ReportNext(walk, 0))
        {
            count += info->blockType == GeneralAllocator::kBlockTypeInUse ? 1 : 0;
        }
        heap.ReportEnd(walk);
        return count;
    }

    GeneralAllocator heap;
};

// A queue of blocks from one thread to another.
class Handoff
{
public:
    void Put(void* block)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_blocks.push_back(block);
        }
        m_ready.notify_one();
    }
    void Close()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
    }
    // Null once closed and empty.
    void* Take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return m_closed || !m_blocks.empty(); });
        if (m_blocks.empty())
        {
            return nullptr;
        }
        void* block = m_blocks.front();
        m_blocks.pop_front();
        return block;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<void*> m_blocks;
    bool m_closed = false;
};
} // namespace

TEST_F(ThreadBlockCacheTest, OneKibRequestsStayInTheCallingThread)
{
    for (const size_t size : {size_t{512}, size_t{1000}, size_t{1024}})
    {
        heap.DrainThreadCaches();
        void* a = heap.CachedMalloc(size);
        ASSERT_NE(a, nullptr);
        heap.CachedFree(a);
        EXPECT_EQ(heap.GetThreadCachedCount(), static_cast<size_t>(ThreadBlockCache::kBatch)) << size;
        EXPECT_EQ(heap.CachedMalloc(size), a) << size;
        heap.CachedFree(a);
    }
    heap.DrainThreadCaches();
    // 1033 bytes and the in-use word need a 1056-byte chunk.
    heap.CachedFree(heap.CachedMalloc(1033));
    EXPECT_EQ(heap.GetThreadCachedCount(), 0u) << "above the largest cached chunk";
}

TEST_F(ThreadBlockCacheTest, AFreedSmallBlockIsTheNextOneTheSameThreadGets)
{
    void* a = heap.CachedMalloc(40);
    ASSERT_NE(a, nullptr);
    heap.CachedFree(a);
    EXPECT_EQ(heap.GetThreadCachedCount(), static_cast<size_t>(ThreadBlockCache::kBatch));
    EXPECT_EQ(heap.CachedMalloc(40), a);
    heap.CachedFree(a);
    // Larger requests bypass the caches.
    void* big = heap.CachedMalloc(GeneralAllocator::kLargestCachedChunk);
    ASSERT_NE(big, nullptr);
    heap.CachedFree(big);
    EXPECT_EQ(heap.GetThreadCachedCount(), static_cast<size_t>(ThreadBlockCache::kBatch));
}

TEST_F(ThreadBlockCacheTest, WholeHeapOperationsSeeNoCachedBlock)
{
    std::vector<void*> blocks;
    for (size_t size : {8, 24, 100, 200, 500})
    {
        blocks.push_back(heap.CachedMalloc(size));
    }
    EXPECT_GT(heap.GetThreadCachedCount(), 0u);
    EXPECT_EQ(InUseBlocks(), blocks.size());
    EXPECT_EQ(heap.GetThreadCachedCount(), 0u);
    for (void* block : blocks)
    {
        heap.CachedFree(block);
    }
    EXPECT_GT(heap.GetThreadCachedCount(), 0u);
    EXPECT_TRUE(heap.ValidateHeap(3));
    EXPECT_EQ(heap.GetThreadCachedCount(), 0u);
    EXPECT_EQ(InUseBlocks(), 0u);
    // With the caches drained, consolidation and trimming give the core back its one free chunk.
    heap.CachedFree(heap.CachedMalloc(64));
    heap.ConsolidateFastBins();
    EXPECT_EQ(heap.GetThreadCachedCount(), 0u);
    EXPECT_EQ(heap.GetLargestFreeBlock(true), heap.GetTopSize());
}

TEST_F(ThreadBlockCacheTest, BlocksFreedOnAnotherThreadStressLoop)
{
    constexpr int kRounds = 20000;
    Handoff handoff;
    std::thread consumer(
        [&]
        {
            while (void* block = handoff.Take())
            {
                ASSERT_EQ(static_cast<unsigned char*>(block)[0], 0x5A);
                heap.CachedFree(block);
            }
        });
    std::mt19937 rng(7);
    for (int i = 0; i < kRounds; ++i)
    {
        auto* block = static_cast<unsigned char*>(heap.CachedMalloc(1 + rng() % 500));
        ASSERT_NE(block, nullptr);
        block[0] = 0x5A;
        handoff.Put(block);
        // The producer also frees its own blocks now and then.
        if (i % 7 == 0)
        {
            heap.CachedFree(heap.CachedMalloc(1 + rng() % 500));
        }
    }
    handoff.Close();
    consumer.join();
    EXPECT_TRUE(heap.ValidateHeap(3));
    EXPECT_EQ(InUseBlocks(), 0u);
}

TEST_F(ThreadBlockCacheTest, ThreadsEndingWithFullCachesGiveEveryBlockBack)
{
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [this, t]
            {
                std::mt19937 rng(static_cast<uint32_t>(t) + 11u);
                std::vector<void*> blocks;
                for (int i = 0; i < 3000; ++i)
                {
                    blocks.push_back(heap.CachedMalloc(1 + rng() % 500));
                }
                for (void* block : blocks)
                {
                    heap.CachedFree(block);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Nothing was drained here: the threads' own ends gave their blocks back.
    EXPECT_EQ(heap.GetThreadCachedCount(), 0u);
    EXPECT_EQ(InUseBlocks(), 0u);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(ThreadBlockCacheTest, ValidationAndReportsWhileOtherThreadsAllocate)
{
    constexpr int kThreads = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [this, t, &stop, &started]
            {
                std::mt19937 rng(static_cast<uint32_t>(t) * 31u + 1u);
                std::vector<void*> live{heap.CachedMalloc(16)};
                ++started;
                while (!stop.load())
                {
                    if (live.size() < 200 && rng() % 3 != 0)
                    {
                        live.push_back(heap.CachedMalloc(1 + rng() % 700));
                    }
                    else if (!live.empty())
                    {
                        const size_t at = rng() % live.size();
                        heap.CachedFree(live[at]);
                        live[at] = live.back();
                        live.pop_back();
                    }
                }
                for (void* block : live)
                {
                    heap.CachedFree(block);
                }
            });
    }
    while (started.load() < kThreads)
    {
        std::this_thread::yield();
    }
    size_t reported = 0;
    const auto count = [](const char*, void* context) { ++*static_cast<size_t*>(context); };
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_TRUE(heap.ValidateHeap(3));
        // The text of an in-use block shows its bytes, which its owner may be writing: only the
        // heap's own chunks are described while the others run.
        heap.ReportHeap(count, &reported, GeneralAllocator::kWalkFree | GeneralAllocator::kWalkCore);
    }
    stop = true;
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_GT(reported, 0u);
    EXPECT_TRUE(heap.ValidateHeap(3));
    EXPECT_EQ(InUseBlocks(), 0u);
}

TEST_F(ThreadBlockCacheTest, DisablingGivesTheBlocksBackAndLaterCallsGoStraightToTheHeap)
{
    heap.CachedFree(heap.CachedMalloc(32));
    EXPECT_GT(heap.GetThreadCachedCount(), 0u);
    heap.DisableThreadCache();
    EXPECT_FALSE(heap.IsThreadCacheEnabled());
    EXPECT_EQ(heap.GetThreadCachedCount(), 0u);
    void* a = heap.CachedMalloc(32);
    heap.CachedFree(a);
    EXPECT_TRUE(heap.IsInFastBin(a));
    EXPECT_EQ(InUseBlocks(), 0u);
}

TEST_F(ThreadBlockCacheTest, HeapsBeyondTheCachePlacesRunUncached)
{
    std::vector<std::unique_ptr<GeneralAllocator>> heaps;
    bool refused = false;
    for (int i = 0; i < ThreadBlockCache::kMaxCaches && !refused; ++i)
    {
        heaps.push_back(std::make_unique<GeneralAllocator>());
        refused = !heaps.back()->EnableThreadCache();
    }
    ASSERT_TRUE(refused);
    GeneralAllocator& uncached = *heaps.back();
    EXPECT_FALSE(uncached.IsThreadCacheEnabled());
    void* a = uncached.CachedMalloc(32);
    ASSERT_NE(a, nullptr);
    uncached.CachedFree(a);
    EXPECT_TRUE(uncached.IsInFastBin(a));
    // A place freed by a heap's end is taken by the next one.
    heaps.front().reset();
    GeneralAllocator next;
    EXPECT_TRUE(next.EnableThreadCache());
    next.CachedFree(next.CachedMalloc(48));
    EXPECT_TRUE(next.ValidateHeap(3));
}
