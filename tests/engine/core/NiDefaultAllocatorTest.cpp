// The default engine allocator: which blocks come from which size-class pool, the size header,
// reallocation in place, and the reserve chunk of a pool.
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiMemManager.h"
#include "engine/core/NiMemObject.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiSizeClassPool.h"

#include "tests/engine/core/EngineTestScope.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
class DefaultAllocatorTest : public EngineTest
{
protected:
    const NiDefaultAllocator& Allocator() const
    {
        return *static_cast<const NiDefaultAllocator*>(NiMemManager::Get()->GetAllocator());
    }
    size_t Used(size_t pool) const { return Allocator().GetPool(pool)->GetUsedCount(); }
};

constexpr size_t kHeader = NiDefaultAllocator::kHeaderSize;
constexpr size_t kLargest = NiDefaultAllocator::kMaxPooledSize;

TEST_F(DefaultAllocatorTest, EngineStartWithoutOptionsInstallsIt)
{
    ASSERT_NE(NiMemManager::Get(), nullptr);
    EXPECT_NE(dynamic_cast<const NiDefaultAllocator*>(NiMemManager::Get()->GetAllocator()), nullptr);
    EXPECT_NE(Allocator().GetPool(1), nullptr);
    EXPECT_NE(Allocator().GetPool(kLargest), nullptr);
    EXPECT_EQ(Allocator().GetPool(kLargest + 1), nullptr);
}

TEST_F(DefaultAllocatorTest, MallocPicksThePoolOfItsSizeWithHeader)
{
    struct Case
    {
        size_t request;
        size_t pool; // 0: the heap
    };
    // The largest pooled malloc is the largest pool less the header (252 on the 32-bit layout).
    const Case cases[] = {
        {1, 1 + kHeader}, {100, 100 + kHeader}, {kLargest - kHeader, kLargest}, {kLargest - kHeader + 1, 0},
        {4000, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        const size_t before = c.pool ? Used(c.pool) : 0;
        void* block = NiMalloc(c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kNiMemDefaultAlignment, 0u);
        std::memset(block, 0x5A, c.request);
        if (c.pool)
        {
            EXPECT_EQ(Used(c.pool), before + 1);
        }
        else
        {
            EXPECT_EQ(Used(kLargest), 0u);
        }
        NiFree(block);
        if (c.pool)
        {
            EXPECT_EQ(Used(c.pool), before);
        }
    }
}

TEST_F(DefaultAllocatorTest, SizesThatWouldWrapWithTheHeaderAreRefused)
{
    // Adding the header to these would wrap round to a small pooled size.
    for (const size_t request : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - (kHeader - 1)})
    {
        SCOPED_TRACE(request);
        EXPECT_EQ(NiMalloc(request), nullptr);
        unsigned char* block = static_cast<unsigned char*>(NiMalloc(24));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x33, 24);
        EXPECT_EQ(NiRealloc(block, request), nullptr);
        // The block is untouched and still owned by the caller.
        EXPECT_EQ(std::count(block, block + 24, 0x33), 24);
        NiFree(block);
    }
}

TEST_F(DefaultAllocatorTest, ObjectsUseTheirExactSizeWithoutHeader)
{
    struct Object : NiMemObject
    {
        char m_bytes[40];
    };
    const size_t before = Used(sizeof(Object));
    Object* object = new Object;
    EXPECT_EQ(Used(sizeof(Object)), before + 1);
    delete object;
    EXPECT_EQ(Used(sizeof(Object)), before);
}

TEST_F(DefaultAllocatorTest, OverAlignedObjectsKeepTheirAlignment)
{
    struct alignas(64) Wide : NiMemObject
    {
        float m_values[16];
    };
    const size_t before = Used(sizeof(Wide));
    Wide* object = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 64, 0u);
    EXPECT_EQ(Used(sizeof(Wide)), before);
    delete object;
    Wide* array = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % 64, 0u);
    delete[] array;
}

TEST_F(DefaultAllocatorTest, AlignedBlocksComeFromTheHeapAtTheirAlignment)
{
    const size_t before = Used(32);
    void* block = NiAlignedMalloc(32, 256);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 256, 0u);
    EXPECT_EQ(Used(32), before);
    std::memset(block, 1, 32);
    block = NiAlignedRealloc(block, 5000, 256);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 256, 0u);
    EXPECT_EQ(static_cast<unsigned char*>(block)[31], 1);
    NiAlignedFree(block);
}

TEST_F(DefaultAllocatorTest, ShrinkingAHeaderedBlockKeepsThePointer)
{
    char* block = static_cast<char*>(NiMalloc(100));
    std::strcpy(block, "kept");
    EXPECT_EQ(NiRealloc(block, 50), block);
    EXPECT_STREQ(block, "kept");
    NiFree(block);
}

TEST_F(DefaultAllocatorTest, GrowingMovesContentsAcrossPoolsAndHeap)
{
    // Engine start-up may keep blocks of these sizes alive, so counts are taken relative.
    const size_t pool = 20 + kHeader;
    const size_t usedSmall = Used(pool);
    const size_t usedLarge = Used(100 + kHeader);
    char* block = static_cast<char*>(NiMalloc(20));
    for (int i = 0; i < 20; ++i)
    {
        block[i] = static_cast<char>(i);
    }
    EXPECT_EQ(Used(pool), usedSmall + 1);
    char* grown = static_cast<char*>(NiRealloc(block, 100));
    EXPECT_EQ(Used(pool), usedSmall);
    EXPECT_EQ(Used(100 + kHeader), usedLarge + 1);
    grown = static_cast<char*>(NiRealloc(grown, 3000));
    EXPECT_EQ(Used(100 + kHeader), usedLarge);
    grown = static_cast<char*>(NiRealloc(grown, 6000));
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(grown[i], static_cast<char>(i));
    }
    NiFree(grown);
}

TEST_F(DefaultAllocatorTest, BlocksMayBeFreedOnAnotherThread)
{
    // Producers allocate across several chunks of one pool; consumers free what they receive.
    constexpr int kBlocks = 4000;
    // Engine start-up may already hold a few blocks of this size class (class defaults).
    const size_t before = Used(48 + kHeader);
    std::vector<void*> blocks(kBlocks);
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
    {
        producers.emplace_back(
            [&blocks, t]
            {
                for (int i = t; i < kBlocks; i += 4)
                {
                    blocks[i] = NiMalloc(48);
                    std::memset(blocks[i], t, 48);
                }
            });
    }
    for (std::thread& thread : producers)
    {
        thread.join();
    }
    EXPECT_EQ(Used(48 + kHeader), before + static_cast<size_t>(kBlocks));
    std::vector<std::thread> consumers;
    for (int t = 0; t < 4; ++t)
    {
        consumers.emplace_back(
            [&blocks, t]
            {
                for (int i = (t + 1) % 4; i < kBlocks; i += 4)
                {
                    NiFree(blocks[i]);
                }
            });
    }
    for (std::thread& thread : consumers)
    {
        thread.join();
    }
    EXPECT_EQ(Used(48 + kHeader), before);
    // Emptied chunks go back, except one spare (plus the chunk of any block held from before).
    EXPECT_LE(Allocator().GetPool(48 + kHeader)->GetChunkCount(), before == 0 ? 1u : 2u);
}

TEST(SizeClassPool, ObjectsPerChunkFollowTheSize)
{
    EXPECT_EQ(NiSizeClassPool(256).GetObjectsPerChunk(), 100u);
    EXPECT_EQ(NiSizeClassPool(8).GetObjectsPerChunk(), 255u);
    EXPECT_EQ(NiSizeClassPool(1).GetObjectsPerChunk(), 255u);
    EXPECT_EQ(NiSizeClassPool(200).GetObjectsPerChunk(), 128u);
}

TEST(SizeClassPool, HandsOutDistinctAlignedObjects)
{
    NiSizeClassPool pool(24);
    std::vector<void*> objects;
    for (uint32_t i = 0; i < pool.GetObjectsPerChunk() * 2 + 3; ++i)
    {
        void* object = pool.Allocate();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % kNiMemDefaultAlignment, 0u);
        std::memset(object, 0xEE, 24);
        objects.push_back(object);
    }
    EXPECT_EQ(pool.GetChunkCount(), 3u);
    std::vector<void*> sorted = objects;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (void* object : objects)
    {
        pool.Release(object);
    }
    EXPECT_EQ(pool.GetUsedCount(), 0u);
}

TEST(SizeClassPool, SecondEmptyChunkIsFreedAndOneStaysInReserve)
{
    NiSizeClassPool pool(128);
    const uint32_t perChunk = pool.GetObjectsPerChunk();
    std::vector<void*> first;
    std::vector<void*> second;
    for (uint32_t i = 0; i < perChunk; ++i)
    {
        first.push_back(pool.Allocate());
    }
    second.push_back(pool.Allocate());
    ASSERT_EQ(pool.GetChunkCount(), 2u);

    // Emptying the second chunk keeps it as the reserve.
    pool.Release(second[0]);
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_TRUE(pool.HasReserve());

    // Emptying the first too gives one chunk's memory back.
    for (void* object : first)
    {
        pool.Release(object);
    }
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    EXPECT_TRUE(pool.HasReserve());
}

TEST(SizeClassPool, AlternatingAtAChunkBoundaryKeepsTheChunks)
{
    NiSizeClassPool pool(64);
    std::vector<void*> objects;
    for (uint32_t i = 0; i < pool.GetObjectsPerChunk(); ++i)
    {
        objects.push_back(pool.Allocate());
    }
    ASSERT_EQ(pool.GetChunkCount(), 1u);
    for (int round = 0; round < 100; ++round)
    {
        void* extra = pool.Allocate();
        EXPECT_EQ(pool.GetChunkCount(), 2u);
        pool.Release(extra);
        EXPECT_EQ(pool.GetChunkCount(), 2u);
    }
    for (void* object : objects)
    {
        pool.Release(object);
    }
}

TEST(SizeClassPool, ReleasedObjectsAreReusedFirst)
{
    NiSizeClassPool pool(16);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Release(a);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Release(a);
    pool.Release(b);
}
} // namespace
