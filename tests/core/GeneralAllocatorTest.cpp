// The general heap: chunk geometry, bins, top carving, mapped chunks, trimming, options,
// aligned allocation and a randomized sequence validated after every step.
#include "core/heap/GeneralAllocator.h"
#include "platform/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

using QN::Allocator::GeneralAllocator;

namespace
{
constexpr size_t kW = GeneralAllocator::kWordSize;

class GeneralAllocatorTest : public ::testing::Test
{
protected:
    GeneralAllocator heap;
};

TEST_F(GeneralAllocatorTest, RequestToChunkSizeFollowsTheWordAndAlignmentGeometry)
{
    // The 32-bit layout used "n + 11 with the low three bits cleared, at least 16"; with 8-byte words
    // n + word + (alignment - 1) with the low alignment bits cleared, at least the minimum chunk.
    struct Case
    {
        size_t request;
        size_t chunk;
    };
    const Case cases[] = {{0, 32}, {1, 32}, {24, 32}, {25, 48}, {40, 48}, {41, 64}, {64, 80}, {1000, 1008}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GeneralAllocator::ChunkSizeForRequest(c.request), c.chunk) << c.request;
        const size_t formula =
            (c.request + kW + GeneralAllocator::kAlignMask) & ~GeneralAllocator::kAlignMask;
        EXPECT_EQ(GeneralAllocator::ChunkSizeForRequest(c.request),
                  formula > GeneralAllocator::kMinChunkSize ? formula : GeneralAllocator::kMinChunkSize);
    }
}

TEST_F(GeneralAllocatorTest, MallocZeroReturnsAMinimumChunkAlignedToSixteen)
{
    void* p = heap.Malloc(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % GeneralAllocator::kAlignment, 0u);
    EXPECT_EQ(heap.GetChunkSize(p), GeneralAllocator::kMinChunkSize);
    EXPECT_EQ(heap.GetUsableSize(p), GeneralAllocator::kMinChunkSize - kW);
    heap.Free(p);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, SixtyFourByteBlockIsServedFromAFastBinAfterAFreeOfTheSameSize)
{
    void* guard = heap.Malloc(64);
    void* p = heap.Malloc(64);
    void* after = heap.Malloc(64);
    heap.Free(p);
    EXPECT_TRUE(heap.IsInFastBin(p));
    EXPECT_TRUE(heap.ValidateHeap(3));
    void* q = heap.Malloc(64);
    EXPECT_EQ(q, p);
    EXPECT_FALSE(heap.IsInFastBin(q));
    heap.Free(q);
    heap.Free(guard);
    heap.Free(after);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, LargeBinIndexTableIsMonotonicAndStartsAfterTheSmallBins)
{
    EXPECT_EQ(GeneralAllocator::BinIndex(GeneralAllocator::kMinLargeSize - GeneralAllocator::kAlignment),
              63u);
    EXPECT_EQ(GeneralAllocator::BinIndex(GeneralAllocator::kMinLargeSize), 64u);
    size_t previous = 0;
    for (size_t s = GeneralAllocator::kMinLargeSize; s < (size_t{1} << 22);
         s += GeneralAllocator::kAlignment * 7)
    {
        const size_t index = GeneralAllocator::BinIndex(s);
        EXPECT_GE(index, previous);
        EXPECT_LE(index, 126u);
        previous = index;
    }
    EXPECT_EQ(GeneralAllocator::BinIndex(size_t{1} << 30), 126u);
}

TEST_F(GeneralAllocatorTest, OptionSixCapsTheFastSizeAtTheLargestFastBin)
{
    heap.SetOption(GeneralAllocator::kOptionMaxFastBinRequestSize, 100000);
    EXPECT_EQ(heap.GetMaxFastSize(), GeneralAllocator::kLargestFastChunk);
    heap.SetOption(GeneralAllocator::kOptionMaxFastBinRequestSize, 0);
    EXPECT_EQ(heap.GetMaxFastSize(), 0u);
    void* p = heap.Malloc(16);
    void* q = heap.Malloc(16);
    heap.Free(p);
    EXPECT_FALSE(heap.IsInFastBin(p));
    heap.Free(q);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, LargeRequestBecomesAMappedChunkAndIsReturnedAtOnce)
{
    heap.Malloc(16);
    // Larger than what top holds, so no bin or top can serve it.
    const size_t size = heap.GetTopSize() + 100;
    ASSERT_GE(size, GeneralAllocator::kDefaultMMapThreshold);
    void* p = heap.Malloc(size);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(heap.IsMappedBlock(p));
    EXPECT_EQ(heap.GetMappedChunkCount(), 1u);
    EXPECT_GE(heap.GetUsableSize(p), size);
    EXPECT_EQ(heap.GetUsableSize(p), heap.GetChunkSize(p) - GeneralAllocator::kMappedOverhead);
    std::memset(p, 0x5A, size);
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.Free(p);
    EXPECT_EQ(heap.GetMappedChunkCount(), 0u);
    EXPECT_EQ(heap.GetMappedBytes(), 0u);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, HighRequestsComeFromTheEndOfTopWhileOneCoreExists)
{
    void* low = heap.Malloc(100);
    const uintptr_t topBefore = reinterpret_cast<uintptr_t>(heap.GetTopChunk());
    const size_t topSize = heap.GetTopSize();
    void* high = heap.Malloc(100, GeneralAllocator::kAllocationFlagHigh);
    ASSERT_NE(high, nullptr);
    EXPECT_GT(reinterpret_cast<uintptr_t>(high), reinterpret_cast<uintptr_t>(low));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(high) - GeneralAllocator::kChunkHeaderSize +
                  heap.GetChunkSize(high),
              topBefore + topSize);
    EXPECT_TRUE(heap.IsHighAddress(high));
    EXPECT_FALSE(heap.IsHighAddress(low));
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.Free(high);
    EXPECT_EQ(heap.GetTopSize(), topSize);
    heap.Free(low);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, SecondCoreFreezesTheSplit)
{
    heap.SetOption(GeneralAllocator::kOptionCoreIncrementSize, 0x100000);
    heap.SetOption(GeneralAllocator::kOptionCoreCommitSize, 0x100000);
    heap.Malloc(16);
    EXPECT_NE(heap.GetSplitPoint(), 0u);
    std::vector<void*> blocks;
    while (heap.GetCoreBlockCount() < 2)
    {
        void* p = heap.Malloc(60000);
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
    }
    EXPECT_EQ(heap.GetSplitPoint(), 0u);
    void* high = heap.Malloc(100, GeneralAllocator::kAllocationFlagHigh);
    void* low = heap.Malloc(100);
    // Both sides are served alike from the start of top now.
    EXPECT_EQ(reinterpret_cast<char*>(low) - reinterpret_cast<char*>(high),
              static_cast<ptrdiff_t>(heap.GetChunkSize(high)));
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, TrimDecommitsWholeStepsOfASecondCoreOnly)
{
    heap.SetOption(GeneralAllocator::kOptionMMapThreshold, ~0ll & 0x7fffffffffffll);
    // Fill the first core so that the next request needs a second core.
    const size_t firstCore = GeneralAllocator::kDefaultCoreIncrement;
    void* filler = heap.Malloc(firstCore - 0x100000);
    ASSERT_NE(filler, nullptr);
    void* big = heap.Malloc(0x500000 - 0x1000);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(heap.GetCoreBlockCount(), 2u);
    const size_t committedBefore = heap.GetCommittedBytes();
    // A guard keeps the freed block off top? No: the freed block touches top; top ends at the fence.
    heap.Free(big);
    EXPECT_TRUE(heap.ValidateHeap(3));
    const size_t trimmed = committedBefore - heap.GetCommittedBytes();
    // Steps of half the commit increment (raised to 64 KiB) strictly below the excess over keep + 64.
    const size_t step = GeneralAllocator::kDefaultCommitIncrement / 2;
    EXPECT_EQ(trimmed % step, 0u);
    EXPECT_GT(trimmed, 0u);
    const size_t topAfter = heap.GetTopSize();
    EXPECT_GT(topAfter, GeneralAllocator::kDefaultTopChunkMinSize + 64);
    EXPECT_LE(topAfter - (GeneralAllocator::kDefaultTopChunkMinSize + 64), step);
    // Freeing inside the first core never trims it.
    heap.Free(filler);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, TrimArithmeticOfAFiveMegabyteEndChunk)
{
    heap.SetOption(GeneralAllocator::kOptionMMapThreshold, 0x7fffffffffffll);
    heap.SetOption(GeneralAllocator::kOptionTrimThreshold, 0x7fffffffffffll);
    void* filler = heap.Malloc(GeneralAllocator::kDefaultCoreIncrement - 0x100000);
    ASSERT_NE(filler, nullptr);
    void* first = heap.Malloc(64);
    ASSERT_EQ(heap.GetCoreBlockCount(), 1u);
    heap.SetOption(GeneralAllocator::kOptionCoreCommitSize, 0x600000);
    void* big = heap.Malloc(0x600000 - 0x2000);
    ASSERT_EQ(heap.GetCoreBlockCount(), 2u);
    heap.Free(big);
    heap.SetOption(GeneralAllocator::kOptionCoreCommitSize, 0);
    // Make the free end chunk exactly 5 MiB by allocating from its start.
    const size_t top = heap.GetTopSize();
    ASSERT_GT(top, size_t{0x500000});
    void* head = heap.Malloc(top - 0x500000 - GeneralAllocator::kWordSize);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(heap.GetTopSize(), size_t{0x500000});
    EXPECT_EQ(heap.TrimCore(GeneralAllocator::kDefaultTopChunkMinSize), size_t{0x400000});
    EXPECT_EQ(heap.GetTopSize(), size_t{0x100000});
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.Free(first);
    heap.Free(filler);
    heap.Free(head);
}

TEST_F(GeneralAllocatorTest, MallocAlignedRaisesAlignmentToAPowerOfTwoAndHonoursTheOffset)
{
    void* plain = heap.MallocAligned(40, 8, 0);
    EXPECT_EQ(heap.GetChunkSize(plain), GeneralAllocator::ChunkSizeForRequest(40));
    for (size_t alignment : {24u, 32u, 64u, 256u, 4096u})
    {
        size_t power = 16;
        while (power < alignment)
        {
            power <<= 1;
        }
        for (size_t offset : {0u, 16u, 48u})
        {
            void* p = heap.MallocAligned(100, alignment, offset);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ((reinterpret_cast<uintptr_t>(p) + offset) % power, 0u) << alignment << " " << offset;
            EXPECT_GE(heap.GetUsableSize(p), 100u);
            std::memset(p, 1, 100);
            EXPECT_TRUE(heap.ValidateHeap(3));
        }
    }
    void* mapped = heap.MallocAligned(GeneralAllocator::kDefaultMMapThreshold * 2, 8192, 0);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mapped) % 8192, 0u);
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.Free(mapped);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, BestEndFitAlignedRequestsUseFreeChunksOrTheEndOfTop)
{
    constexpr int kFit = GeneralAllocator::kAllocationFlagBestFit | GeneralAllocator::kAllocationFlagEndFit;
    heap.SetOption(GeneralAllocator::kOptionMMapThreshold, 0x7fffffffffffll);
    char* low = static_cast<char*>(heap.Malloc(0x100000));
    void* filler = heap.Malloc(0x600000);
    ASSERT_NE(filler, nullptr);
    heap.Free(low);
    // A low request finds the free chunk lying more than 5 MiB below top.
    char* a = static_cast<char*>(heap.MallocAligned(1000, 4096, 0, kFit));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 4096, 0u);
    EXPECT_GE(a, low);
    EXPECT_LT(a, low + 0x100000);
    EXPECT_TRUE(heap.ValidateHeap(3));
    // A high request is carved from the end of top.
    const uintptr_t topEnd = reinterpret_cast<uintptr_t>(heap.GetTopChunk()) + heap.GetTopSize();
    char* h =
        static_cast<char*>(heap.MallocAligned(1000, 256, 0, kFit | GeneralAllocator::kAllocationFlagHigh));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 256, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h) - GeneralAllocator::kChunkHeaderSize + heap.GetChunkSize(h),
              topEnd);
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.Free(h);
    heap.Free(a);
    heap.Free(filler);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, ReallocGrowsInPlaceIntoTopAndKeepsContentsWhenMoving)
{
    char* p = static_cast<char*>(heap.Malloc(100));
    std::memset(p, 7, 100);
    char* grown = static_cast<char*>(heap.Realloc(p, 1000));
    EXPECT_EQ(grown, p);
    void* blocker = heap.Malloc(16);
    char* moved = static_cast<char*>(heap.Realloc(grown, 5000));
    ASSERT_NE(moved, nullptr);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(moved[i], 7);
    }
    char* shrunk = static_cast<char*>(heap.Realloc(moved, 10));
    EXPECT_EQ(shrunk, moved);
    EXPECT_EQ(heap.GetChunkSize(shrunk), GeneralAllocator::ChunkSizeForRequest(10));
    EXPECT_EQ(heap.Realloc(nullptr, 0) != nullptr, true);
    heap.Free(blocker);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, CallocZeroesAndRefusesAnOverflowingProduct)
{
    void* dirty = heap.Malloc(200);
    std::memset(dirty, 0xEE, 200);
    heap.Free(dirty);
    unsigned char* p = static_cast<unsigned char*>(heap.Calloc(10, 20));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(p[i], 0);
    }
    EXPECT_EQ(heap.Calloc(~size_t{0} / 2, 4), nullptr);
    EXPECT_EQ(heap.Malloc(~size_t{0} - 4), nullptr);
}

TEST_F(GeneralAllocatorTest, MallocMultipleCutsOneChunkIntoInUseChunks)
{
    const size_t sizes[] = {10, 100, 1000};
    void** blocks = heap.MallocMultiple(3, sizes, nullptr);
    ASSERT_NE(blocks, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(blocks[i], nullptr);
        EXPECT_GE(heap.GetUsableSize(blocks[i]), sizes[i]);
        std::memset(blocks[i], i, sizes[i]);
    }
    EXPECT_TRUE(heap.ValidateHeap(3));
    for (int i = 0; i < 3; ++i)
    {
        heap.Free(blocks[i]);
    }
    heap.Free(blocks);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, OutOfMemoryIsAnsweredByNullAfterTheCallbackRetries)
{
    heap.SetOption(GeneralAllocator::kOptionSystemMemoryAllowed, 0);
    struct Counter
    {
        int calls = 0;
    } counter;
    heap.SetMallocFailureFunction(
        [](GeneralAllocator*, size_t size, size_t minSize, void* user)
        {
            EXPECT_EQ(minSize, size + 64);
            ++static_cast<Counter*>(user)->calls;
            return true;
        },
        &counter);
    EXPECT_EQ(heap.Malloc(100), nullptr);
    EXPECT_EQ(counter.calls, GeneralAllocator::kDefaultMaxMallocFailureCount - 1);
}

TEST_F(GeneralAllocatorTest, FailureCallbackRunsWithoutTheLockAndCanAddMemory)
{
    heap.SetOption(GeneralAllocator::kOptionSystemMemoryAllowed, 0);
    static std::vector<char> arena(1 << 16);
    heap.SetMallocFailureFunction(
        [](GeneralAllocator* h, size_t, size_t, void*)
        {
            bool otherThreadGotLock = false;
            std::thread t(
                [&]
                {
                    h->Lock();
                    otherThreadGotLock = true;
                    h->Unlock();
                });
            t.join();
            return otherThreadGotLock && h->AddCore(arena.data(), arena.size());
        },
        nullptr);
    void* p = heap.Malloc(100);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, AddCoreRefusesTinyBlocksAndKeepsCallerMemoryAtShutdown)
{
    alignas(16) static char tiny[64];
    EXPECT_FALSE(heap.AddCore(tiny, sizeof tiny));
    alignas(16) static char block[8192];
    GeneralAllocator own(block, sizeof block);
    void* p = own.Malloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p, static_cast<void*>(block));
    EXPECT_LT(p, static_cast<void*>(block + sizeof block));
    EXPECT_TRUE(own.ValidateHeap(3));
    own.Shutdown();
    block[0] = 1; // still ours
}

TEST(GeneralAllocatorHookTest, HooksSeeEveryHeapStartAndStop)
{
    struct Seen
    {
        int started = 0;
        int stopped = 0;
    } seen;
    QN::Allocator::HeapHookNode node;
    node.callback = [](GeneralAllocator*, int initialising, void* user)
    {
        auto* s = static_cast<Seen*>(user);
        (initialising ? s->started : s->stopped) += 1;
    };
    node.userValue = &seen;
    QN::Allocator::AddHeapHook(&node, true);
    {
        GeneralAllocator heap;
        heap.Malloc(10);
        EXPECT_EQ(seen.started, 1);
    }
    EXPECT_EQ(seen.stopped, 1);
    QN::Allocator::AddHeapHook(&node, false);
    {
        GeneralAllocator heap;
    }
    EXPECT_EQ(seen.started, 1);
}

TEST_F(GeneralAllocatorTest, HeapGrowsByCommitStepsWithinItsReservation)
{
    heap.SetOption(GeneralAllocator::kOptionMMapThreshold, 0x7fffffffffffll);
    heap.Malloc(16);
    const size_t committed = heap.GetCommittedBytes();
    EXPECT_EQ(committed, GeneralAllocator::kDefaultCommitIncrement);
    void* big = heap.Malloc(committed);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(heap.GetCoreBlockCount(), 1u);
    EXPECT_GT(heap.GetCommittedBytes(), committed);
    EXPECT_EQ((heap.GetCommittedBytes() - committed) % 0x10000, 0u);
    std::memset(big, 1, committed);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, LargestFreeBlockSeesTopBinsAndFastBins)
{
    void* a = heap.Malloc(5000);
    heap.Malloc(16);
    heap.Free(a);
    EXPECT_EQ(heap.GetLargestFreeBlock(false), heap.GetTopSize());
    heap.SetOption(GeneralAllocator::kOptionSystemMemoryAllowed, 0);
    EXPECT_GE(heap.GetLargestFreeBlock(true), GeneralAllocator::ChunkSizeForRequest(5000));
}

TEST_F(GeneralAllocatorTest, WithoutTheUnsortedOptionFreedChunksGoStraightToTheirBins)
{
    heap.SetOption(GeneralAllocator::kOptionEnableUnsortedBin, 0);
    void* a = heap.Malloc(2000);
    heap.Malloc(16);
    heap.Free(a);
    alignas(16) unsigned char storage[sizeof(GeneralAllocator::SnapshotImage)];
    GeneralAllocator::SnapshotImage* walk =
        heap.ReportBegin(GeneralAllocator::kWalkFree, false, storage, sizeof storage);
    bool found = false;
    while (const GeneralAllocator::BlockInfo* info = heap.ReportNext(walk, 0))
    {
        found |= info->chunk == static_cast<char*>(a) - GeneralAllocator::kChunkHeaderSize;
    }
    heap.ReportEnd(walk);
    EXPECT_TRUE(found);
    EXPECT_TRUE(heap.ValidateHeap(3));
    EXPECT_EQ(heap.Malloc(2000), a);
}

TEST_F(GeneralAllocatorTest, ReservedOnlyBlockIsCommittedAsTheHeapGrows)
{
    constexpr size_t kReserve = 0x200000;
    void* region = Platform::ReserveAddressSpace(kReserve);
    ASSERT_NE(region, nullptr);
    ASSERT_TRUE(Platform::IsReservedOnly(region));
    heap.SetOption(GeneralAllocator::kOptionSystemMemoryAllowed, 1);
    heap.SetOption(GeneralAllocator::kOptionMMapThreshold, 0x7fffffffffffll);
    heap.SetOption(GeneralAllocator::kOptionCoreCommitSize, 0x10000);
    ASSERT_TRUE(heap.AddCore(region, kReserve));
    EXPECT_LE(heap.GetCommittedBytes(), Platform::GetPageSize());
    char* p = static_cast<char*>(heap.Malloc(100000));
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p, static_cast<char*>(region));
    EXPECT_LT(p, static_cast<char*>(region) + kReserve);
    std::memset(p, 3, 100000);
    EXPECT_EQ(heap.GetCoreBlockCount(), 1u);
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.Free(p);
    heap.Shutdown();
    Platform::ReleaseAddressSpace(region, kReserve);
}

TEST_F(GeneralAllocatorTest, ValidateHeapLevelZeroLooksAtNothing)
{
    char* a = static_cast<char*>(heap.Malloc(40));
    void* b = heap.Malloc(40);
    heap.Malloc(40);
    heap.Free(b);
    int traces = 0;
    heap.SetTraceFunction([](const char*, void* context) { ++*static_cast<int*>(context); }, &traces);
    // The same damage that level 3 reports (the size word of b overwritten) passes level 0
    // unseen and unreported.
    unsigned char saved[16];
    std::memcpy(saved, a + 40, sizeof saved);
    std::memset(a + 40, 0xFF, sizeof saved);
    EXPECT_TRUE(heap.ValidateHeap(0));
    EXPECT_TRUE(heap.ValidateHeap(-1));
    EXPECT_EQ(traces, 0);
    EXPECT_FALSE(heap.ValidateHeap(3));
    EXPECT_GT(traces, 0);
    std::memcpy(a + 40, saved, sizeof saved);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, ValidateHeapFindsAnOverwrittenChunkHeader)
{
    char* a = static_cast<char*>(heap.Malloc(40));
    void* b = heap.Malloc(40);
    heap.Malloc(40);
    heap.Free(b);
    heap.SetTraceFunction([](const char*, void*) {}, nullptr);
    EXPECT_TRUE(heap.ValidateHeap(3));
    // Write past the end of a: the size word of b.
    unsigned char saved[16];
    std::memcpy(saved, a + 40, sizeof saved);
    std::memset(a + 40, 0xFF, sizeof saved);
    EXPECT_FALSE(heap.ValidateHeap(3));
    std::memcpy(a + 40, saved, sizeof saved);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, AsTypeAnswersOnlyTheGeneralHeapId)
{
    EXPECT_EQ(heap.AsType(0x34AB224B), &heap);
    EXPECT_EQ(heap.AsType(0x8843221A), nullptr);
}

class RandomizedHeapTest : public ::testing::TestWithParam<unsigned>
{
protected:
    GeneralAllocator heap;
};

INSTANTIATE_TEST_SUITE_P(Seeds, RandomizedHeapTest, ::testing::Values(12345u, 7u, 99u, 2024u));

TEST_P(RandomizedHeapTest, RandomizedSequenceKeepsTheHeapValid)
{
    std::mt19937 random(GetParam());
    struct Live
    {
        size_t size;
        unsigned char fill;
    };
    std::map<unsigned char*, Live> live;
    auto check = [&](unsigned char* p, const Live& l)
    {
        for (size_t i = 0; i < l.size; ++i)
        {
            if (p[i] != l.fill)
            {
                return false;
            }
        }
        return true;
    };
    auto pickSize = [&]() -> size_t
    {
        switch (random() % 6)
        {
        case 0:
            return random() % 33;
        case 1:
            return random() % 200;
        case 2:
            return random() % 1100;
        case 3:
            return random() % 9000;
        case 4:
            return 100000 + random() % 200000;
        default:
            return random() % 64;
        }
    };
    for (int step = 0; step < 4000; ++step)
    {
        const unsigned op = random() % 10;
        if (op < 4 || live.empty())
        {
            const size_t size = pickSize();
            unsigned char* p = static_cast<unsigned char*>(heap.Malloc(size, random() % 4 == 0 ? 1 : 0));
            ASSERT_NE(p, nullptr);
            const unsigned char fill = static_cast<unsigned char>(random());
            std::memset(p, fill, size);
            live[p] = {size, fill};
        }
        else if (op < 5)
        {
            const size_t size = pickSize();
            const size_t alignment = size_t{1} << (3 + random() % 8);
            const size_t offset = (random() % 3) * 16;
            const int fit = random() % 3 == 0 ? static_cast<int>(6 | (random() % 2)) : 0;
            unsigned char* p = static_cast<unsigned char*>(heap.MallocAligned(size, alignment, offset, fit));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ((reinterpret_cast<uintptr_t>(p) + offset) % (alignment < 16 ? 16 : alignment), 0u);
            const unsigned char fill = static_cast<unsigned char>(random());
            std::memset(p, fill, size);
            live[p] = {size, fill};
        }
        else if (op < 7)
        {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            ASSERT_TRUE(check(it->first, it->second));
            const size_t size = pickSize();
            unsigned char* p = static_cast<unsigned char*>(heap.Realloc(it->first, size));
            ASSERT_NE(p, nullptr);
            Live l = it->second;
            live.erase(it);
            for (size_t i = 0; i < std::min(size, l.size); ++i)
            {
                ASSERT_EQ(p[i], l.fill);
            }
            std::memset(p, l.fill, size);
            live[p] = {size, l.fill};
        }
        else
        {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            ASSERT_TRUE(check(it->first, it->second));
            heap.Free(it->first);
            live.erase(it);
        }
        ASSERT_TRUE(heap.ValidateHeap(3)) << "step " << step;
        if (step % 500 == 0)
        {
            heap.ConsolidateFastBins();
            ASSERT_TRUE(heap.ValidateHeap(3));
        }
    }
    for (auto& [p, l] : live)
    {
        ASSERT_TRUE(check(p, l));
        heap.Free(p);
    }
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(GeneralAllocatorTest, ThreadsAllocatingAndFreingEachOthersBlocksKeepTheHeapValid)
{
    constexpr int kThreads = 4;
    std::vector<void*> handoff[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(t);
                for (int i = 0; i < 5000; ++i)
                {
                    void* p = heap.Malloc(random() % 300);
                    handoff[t].push_back(p);
                }
            });
    }
    for (auto& t : threads)
    {
        t.join();
    }
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (void* p : handoff[(t + 1) % kThreads])
                {
                    heap.Free(p);
                }
            });
    }
    for (auto& t : threads)
    {
        t.join();
    }
    EXPECT_TRUE(heap.ValidateHeap(3));
}
} // namespace
