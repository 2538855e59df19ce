// Global memory routing: the allocator table, block headers, per-thread allocator stacks and
// counters, cross-thread frees, out-of-memory answers and the realloc paths.
#include "app/memory/MemoryRouting.h"
#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/CorvelSMBAllocator.h"
#include "app/memory/MemoryAllocatorScope.h"
#include "app/memory/MemoryMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using QN::Allocator::GeneralAllocator;

namespace
{
// An allocator that records what reaches it and can be told to run out of memory.
class SpyAllocator final : public CorvelMemoryAllocator
{
public:
    explicit SpyAllocator(const char* name = "Spy") : CorvelMemoryAllocator(name, 0, true, -1) {}

    void* Alloc(size_t size, int flags) override
    {
        ++allocs;
        return outOfMemory ? nullptr : CorvelMemoryAllocator::Alloc(size, flags);
    }
    void* AllocAligned(size_t size, size_t alignment, size_t offset, int flags) override
    {
        ++allocs;
        return outOfMemory ? nullptr : CorvelMemoryAllocator::AllocAligned(size, alignment, offset, flags);
    }
    void* Realloc(void* block, size_t size, int flags) override
    {
        ++reallocs;
        return outOfMemory ? nullptr : CorvelMemoryAllocator::Realloc(block, size, flags);
    }
    void Free(void* block) override
    {
        if (block)
        {
            ++frees;
            lastFreed = block;
        }
        CorvelMemoryAllocator::Free(block);
    }

    int allocs = 0;
    int reallocs = 0;
    int frees = 0;
    void* lastFreed = nullptr;
    bool outOfMemory = false;
};

size_t HeaderDistanceField(const void* user)
{
    return MemoryRouting::ReadHeader(user) >> 16;
}

// Built by a static initializer of this test program, before main.
std::vector<int>* const g_builtBeforeMain = new std::vector<int>(1000, 7);

TEST(MemoryRoutingTest, StaticInitializersAllocateThroughTheDefaultAllocator)
{
    ASSERT_NE(g_builtBeforeMain, nullptr);
    EXPECT_EQ(MemoryRouting::ReadHeader(g_builtBeforeMain) & 0xFFFF, 1u);
    EXPECT_EQ(MemoryRouting::ReadHeader(g_builtBeforeMain->data()) & 0xFFFF, 1u);
    EXPECT_EQ((*g_builtBeforeMain)[999], 7);
}

TEST(MemoryRoutingTest, AllocatorsAreRegisteredInTheirFixedOrder)
{
    ASSERT_NE(GetDefaultAllocator(), nullptr);
    const char* const names[] = {nullptr, "Default Allocator", "SMB Allocator", "Lua",
                                 "Lua Corvel Function Registration Heap"};
    EXPECT_EQ(GetRegisteredAllocator(0), nullptr);
    for (int i = 1; i <= 4; ++i)
    {
        ASSERT_NE(GetRegisteredAllocator(i), nullptr) << i;
        EXPECT_STREQ(GetRegisteredAllocator(i)->GetAllocatorName(), names[i]);
        EXPECT_STREQ(GetRegisteredAllocator(i)->GetName(), names[i]);
        EXPECT_EQ(GetRegisteredAllocator(i)->GetIndex(), i);
    }
    EXPECT_EQ(GetRegisteredAllocator(1), GetDefaultAllocator());
    EXPECT_EQ(GetRegisteredAllocator(2), GetSMBAllocator());
    EXPECT_EQ(GetRegisteredAllocator(3), GetLuaAllocator());
    EXPECT_EQ(GetRegisteredAllocator(4), GetLuaFunctionRegistrationHeap());
}

TEST(MemoryRoutingTest, OperatorNewReturnsSixteenAlignedPointersWithTheHeaderJustInFront)
{
    for (size_t size : {0u, 1u, 13u, 100u, 5000u, 300000u})
    {
        char* p = static_cast<char*>(::operator new(size));
        ASSERT_NE(p, nullptr);
        // The 32-bit layout gave pointers 4 modulo 8; here they are 16-aligned with the header word
        // at p - 4 naming allocator 1 and a distance field of 1 + (header room - 4).
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        EXPECT_EQ(MemoryRouting::ReadHeader(p) & 0xFFFF, 1u);
        EXPECT_EQ(HeaderDistanceField(p), MemoryRouting::kHeaderRoom - 4 + 1);
        EXPECT_EQ(MemoryRouting::BlockOfUser(p), p - MemoryRouting::kHeaderRoom);
        std::memset(p, 0x3C, size);
        ::operator delete(p);
    }
    char* array = new char[77];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % 16, 0u);
    delete[] array;
}

TEST(MemoryRoutingTest, DeleteOfNullDoesNothing)
{
    SpyAllocator spy;
    MemoryAllocatorScope scope(&spy);
    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    ::operator delete (nullptr, std::align_val_t{64});
    ScopedFree(nullptr);
    EXPECT_EQ(spy.frees, 0);
}

TEST(MemoryRoutingTest, DistanceFieldNamesTheBlockStart)
{
    // Field 1: the block starts at the header word; field d: d - 1 bytes before it.
    alignas(16) unsigned char buffer[64] = {};
    for (int d : {1, 5, 13, 29})
    {
        unsigned char* header = buffer + 32;
        const uint32_t word = MemoryRouting::MakeHeader(7, d - 1);
        std::memcpy(header, &word, 4);
        EXPECT_EQ(MemoryRouting::ReadHeader(header + 4) >> 16, static_cast<uint32_t>(d));
        EXPECT_EQ(MemoryRouting::BlockOfUser(header + 4), header - (d - 1)) << d;
    }
}

TEST(MemoryRoutingTest, BlockAllocatedUnderAScopeIsFreedIntoItsAllocatorFromAnotherThread)
{
    SpyAllocator spy;
    int* p = nullptr;
    {
        MemoryAllocatorScope scope(&spy);
        EXPECT_TRUE(scope.Selected());
        EXPECT_EQ(GetCurrentAllocatorIndex(), spy.GetIndex());
        p = new int(42);
    }
    EXPECT_EQ(GetCurrentAllocatorIndex(), CorvelMemoryAllocator::kDefaultIndex);
    EXPECT_EQ(static_cast<int>(MemoryRouting::ReadHeader(p) & 0xFFFF), spy.GetIndex());
    void* const block = MemoryRouting::BlockOfUser(p);
    std::thread other(
        [p]
        {
            EXPECT_EQ(GetAllocatorScopeDepth(), 0);
            delete p;
        });
    other.join();
    EXPECT_EQ(spy.frees, 1);
    EXPECT_EQ(spy.lastFreed, block);
}

TEST(MemoryRoutingTest, LuaAllocatorBlocksGoBackToTheLuaAllocatorFromAnyThread)
{
    std::vector<std::string*> strings;
    {
        MemoryAllocatorScope scope(GetLuaAllocator());
        for (int i = 0; i < 100; ++i)
        {
            strings.push_back(new std::string(100, 'x'));
        }
    }
    for (std::string* s : strings)
    {
        EXPECT_EQ(MemoryRouting::ReadHeader(s) & 0xFFFF, 3u);
    }
    std::thread other(
        [&]
        {
            for (std::string* s : strings)
            {
                delete s;
            }
        });
    other.join();
    EXPECT_TRUE(GetLuaAllocator()->ValidateHeap(3));
}

TEST(MemoryRoutingTest, ManyThreadsFreeEachOthersBlocks)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    std::vector<std::vector<char*>> blocks(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kBlocks; ++i)
                {
                    blocks[t].push_back(new char[1 + (i * 37) % 700]);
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
                for (char* p : blocks[(t + 1) % kThreads])
                {
                    delete[] p;
                }
            });
    }
    for (auto& t : threads)
    {
        t.join();
    }
    EXPECT_TRUE(GetDefaultAllocator()->ValidateHeap(3));
}

TEST(MemoryRoutingTest, AllocationCounterChargesTheChunkOfTheRequestWithItsHeaderRoom)
{
    // The 32-bit layout charged 16 for 1 byte and 24 for 13 bytes; with 8-byte words the charge is
    // the heap chunk of size + header room: 32 and 48.
    uint32_t counter = 0;
    SetThreadAllocationCounter(&counter);
    void* one = ::operator new(1);
    EXPECT_EQ(counter, GeneralAllocator::ChunkSizeForRequest(1 + MemoryRouting::kHeaderRoom));
    EXPECT_EQ(counter, 32u);
    void* thirteen = ::operator new(13);
    EXPECT_EQ(counter, 32u + 48u);
    // A free gives back the chunk the block actually occupies.
    CorvelMemoryAllocator* heap = GetDefaultAllocator();
    const uint32_t oneChunk = static_cast<uint32_t>(heap->GetBlockChunkSize(MemoryRouting::BlockOfUser(one)));
    const uint32_t thirteenChunk =
        static_cast<uint32_t>(heap->GetBlockChunkSize(MemoryRouting::BlockOfUser(thirteen)));
    EXPECT_GE(oneChunk, 32u);
    ::operator delete(thirteen);
    EXPECT_EQ(counter, 80u - thirteenChunk);
    counter = 1000;
    ::operator delete(one);
    EXPECT_EQ(counter, 1000u - oneChunk);
    // A free larger than the counter clears it rather than wrapping below zero.
    SetThreadAllocationCounter(nullptr);
    void* big = ::operator new(1000);
    counter = 10;
    SetThreadAllocationCounter(&counter);
    ::operator delete(big);
    EXPECT_EQ(counter, 0u);
    // Realloc charges the new cost less the old chunk.
    void* grown = ScopedRealloc(100, nullptr);
    EXPECT_EQ(counter, GeneralAllocator::ChunkSizeForRequest(100 + MemoryRouting::kHeaderRoom));
    counter = 5000;
    const uint32_t oldChunk =
        static_cast<uint32_t>(heap->GetBlockChunkSize(MemoryRouting::BlockOfUser(grown)));
    grown = ScopedRealloc(1000, grown);
    EXPECT_EQ(counter,
              5000u + GeneralAllocator::ChunkSizeForRequest(1000 + MemoryRouting::kHeaderRoom) - oldChunk);
    counter = 0;
    ScopedFree(grown);
    EXPECT_EQ(counter, 0u);
    SetThreadAllocationCounter(nullptr);
    void* uncounted = ::operator new(50);
    ::operator delete(uncounted);
    EXPECT_EQ(counter, 0u);
}

TEST(MemoryRoutingTest, ScopeStackHoldsOneHundredTwentyEightEntries)
{
    SpyAllocator spy;
    for (int i = 0; i < MemoryAllocatorScope::kMaxDepth; ++i)
    {
        ASSERT_TRUE(PushAllocatorScope(i % 2 ? GetDefaultAllocator() : &spy)) << i;
    }
    EXPECT_EQ(GetAllocatorScopeDepth(), 128);
    EXPECT_EQ(GetCurrentAllocatorIndex(), 1);
    // The 129th push is counted (pops stay paired) but not stored.
    EXPECT_FALSE(PushAllocatorScope(&spy));
    EXPECT_EQ(GetCurrentAllocatorIndex(), 1);
    PopAllocatorScope();
    EXPECT_EQ(GetCurrentAllocatorIndex(), 1);
    PopAllocatorScope();
    EXPECT_EQ(GetCurrentAllocatorIndex(), spy.GetIndex());
    for (int i = 0; i < MemoryAllocatorScope::kMaxDepth - 1; ++i)
    {
        PopAllocatorScope();
    }
    EXPECT_EQ(GetAllocatorScopeDepth(), 0);
    PopAllocatorScope();
    EXPECT_EQ(GetAllocatorScopeDepth(), 0);
    EXPECT_EQ(GetCurrentAllocatorIndex(), 1);
}

TEST(MemoryRoutingTest, FullTableRefusesAnUnregisteredAllocatorOnTheScopeStack)
{
    std::vector<std::unique_ptr<SpyAllocator>> fillers;
    while (true)
    {
        auto spy = std::make_unique<SpyAllocator>("Filler");
        if (spy->GetIndex() == -1)
        {
            // The table is full: this one stays unregistered.
            SpyAllocator* orphan = spy.get();
            EXPECT_FALSE(RegisterAllocator(-1, orphan));
            EXPECT_EQ(orphan->GetIndex(), -1);
            MemoryAllocatorScope refused(orphan);
            EXPECT_FALSE(refused.Selected());
            EXPECT_EQ(GetCurrentAllocatorIndex(), 1);
            void* p = ::operator new(24);
            EXPECT_EQ(MemoryRouting::ReadHeader(p) & 0xFFFF, 1u);
            EXPECT_EQ(orphan->allocs, 0);
            ::operator delete(p);
            break;
        }
        fillers.push_back(std::move(spy));
        ASSERT_LT(fillers.size(), 10u);
    }
    EXPECT_EQ(fillers.size(), static_cast<size_t>(CorvelMemoryAllocator::kTableSize - 5));
    EXPECT_EQ(fillers.back()->GetIndex(), CorvelMemoryAllocator::kTableSize - 1);
    SpyAllocator* last = fillers.back().get();
    UnregisterAllocator(last);
    EXPECT_EQ(last->GetIndex(), -1);
    EXPECT_EQ(GetRegisteredAllocator(CorvelMemoryAllocator::kTableSize - 1), nullptr);
    EXPECT_FALSE(PushAllocatorScope(last));
    PopAllocatorScope();
}

TEST(MemoryRoutingTest, OutOfMemoryIsAnsweredByNullWithoutWritingThroughIt)
{
    SpyAllocator spy;
    spy.outOfMemory = true;
    MemoryAllocatorScope scope(&spy);
    EXPECT_EQ(ScopedAlloc(100), nullptr);
    EXPECT_EQ(ScopedAllocZeroed(100), nullptr);
    EXPECT_EQ(ScopedRealloc(100, nullptr), nullptr);
    EXPECT_EQ(::operator new(100, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](100, std::nothrow), nullptr);
    EXPECT_EQ(::operator new (100, std::align_val_t{64}, std::nothrow), nullptr);
    EXPECT_THROW(static_cast<void>(::operator new(100)), std::bad_alloc);
    EXPECT_THROW(static_cast<void>(::operator new[](100, std::align_val_t{32})), std::bad_alloc);
    EXPECT_EQ(ScopedAlloc(~size_t{0} - 8), nullptr);
}

TEST(MemoryRoutingTest, NewHandlerIsGivenAChanceBeforeBadAlloc)
{
    static SpyAllocator* spy = nullptr;
    static int handlerCalls = 0;
    SpyAllocator allocator;
    spy = &allocator;
    allocator.outOfMemory = true;
    MemoryAllocatorScope scope(&allocator);
    std::set_new_handler(
        []
        {
            ++handlerCalls;
            spy->outOfMemory = false;
        });
    void* p = ::operator new(64);
    std::set_new_handler(nullptr);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(handlerCalls, 1);
    ::operator delete(p);
}

TEST(MemoryRoutingTest, FailedReallocKeepsTheOldBlock)
{
    SpyAllocator spy;
    MemoryAllocatorScope scope(&spy);
    char* p = static_cast<char*>(ScopedRealloc(40, nullptr));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x61, 40);
    spy.outOfMemory = true;
    EXPECT_EQ(ScopedRealloc(100000, p), nullptr);
    for (int i = 0; i < 40; ++i)
    {
        ASSERT_EQ(p[i], 0x61);
    }
    EXPECT_EQ(spy.frees, 0);
    spy.outOfMemory = false;
    char* grown = static_cast<char*>(ScopedRealloc(100000, p));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[39], 0x61);
    EXPECT_EQ(static_cast<int>(MemoryRouting::ReadHeader(grown) & 0xFFFF), spy.GetIndex());
    ScopedFree(grown);
}

TEST(MemoryRoutingTest, ReallocStaysWithTheAllocatorThatMadeTheBlock)
{
    SpyAllocator spy;
    char* p = nullptr;
    {
        MemoryAllocatorScope scope(&spy);
        p = static_cast<char*>(ScopedAlloc(30));
    }
    std::memcpy(p, "routing", 8);
    char* q = static_cast<char*>(ScopedRealloc(3000, p));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "routing");
    EXPECT_EQ(static_cast<int>(MemoryRouting::ReadHeader(q) & 0xFFFF), spy.GetIndex());
    EXPECT_EQ(spy.reallocs, 1);
    ScopedFree(q);
    EXPECT_EQ(spy.frees, 1);
}

TEST(MemoryRoutingTest, ReallocOfAPoolBlockMovesItToTheCurrentAllocator)
{
    CorvelMemoryAllocator* smb = GetSMBAllocator();
    char* p = nullptr;
    {
        MemoryAllocatorScope scope(smb);
        p = static_cast<char*>(ScopedAlloc(40));
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<int>(MemoryRouting::ReadHeader(p) & 0xFFFF), smb->GetIndex());
    char* block = static_cast<char*>(MemoryRouting::BlockOfUser(p));
    const size_t itemSize = smb->GetBlockUsableSize(block);
    EXPECT_EQ(itemSize, 64u);
    const size_t kept = itemSize - static_cast<size_t>(p - block);
    for (size_t i = 0; i < kept; ++i)
    {
        p[i] = static_cast<char>(i + 1);
    }
    SpyAllocator spy;
    MemoryAllocatorScope scope(&spy);
    char* moved = static_cast<char*>(ScopedRealloc(200, p));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(static_cast<int>(MemoryRouting::ReadHeader(moved) & 0xFFFF), spy.GetIndex());
    for (size_t i = 0; i < kept; ++i)
    {
        ASSERT_EQ(moved[i], static_cast<char>(i + 1));
    }
    // Shrinking keeps only the new size.
    char* again = nullptr;
    {
        MemoryAllocatorScope pool(smb);
        again = static_cast<char*>(ScopedAlloc(10));
        std::memset(again, 9, 10);
    }
    char* small = static_cast<char*>(ScopedRealloc(5, again));
    EXPECT_EQ(std::memcmp(small, "\x09\x09\x09\x09\x09", 5), 0);
    ScopedFree(small);
    ScopedFree(moved);
}

TEST(MemoryRoutingTest, PoolAllocatorServesOneHundredTwentyEightBytesAndRefusesMore)
{
    auto* smb = static_cast<CorvelSMBAllocator*>(GetSMBAllocator());
    void* at = smb->Alloc(128, 0);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(smb->GetUsableSize(at), 128);
    EXPECT_EQ(smb->Alloc(129, 0), nullptr);
    EXPECT_EQ(smb->ValidateAddress(static_cast<char*>(at) + 5, 0), at);
    int dummy = 0;
    EXPECT_EQ(smb->GetUsableSize(&dummy), -1);
    smb->Free(at);
    // Through the header path the pools hold the payload plus the header room.
    MemoryAllocatorScope scope(smb);
    void* largest = ScopedAlloc(128 - MemoryRouting::kHeaderRoom);
    EXPECT_NE(largest, nullptr);
    EXPECT_EQ(ScopedAlloc(129 - MemoryRouting::kHeaderRoom), nullptr);
    ScopedFree(largest);
    EXPECT_TRUE(smb->ValidatePools());
}

TEST(MemoryRoutingTest, AlignedNewHonoursEveryAlignment)
{
    struct alignas(64) Line
    {
        char bytes[64];
    };
    Line* line = new Line;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(line) % 64, 0u);
    delete line;
    for (size_t alignment : {32u, 128u, 4096u, 65536u})
    {
        void* p = ::operator new (100, std::align_val_t{alignment});
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_EQ(MemoryRouting::ReadHeader(p) & 0xFFFF, 1u);
        std::memset(p, 1, 100);
        ::operator delete (p, std::align_val_t{alignment});
    }
    // Over-aligned blocks of the pool allocator's scope come from the default allocator.
    MemoryAllocatorScope scope(GetSMBAllocator());
    void* p = ::operator new (40, std::align_val_t{64});
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(MemoryRouting::ReadHeader(p) & 0xFFFF, 1u);
    ::operator delete (p, std::align_val_t{64});
}

TEST(MemoryRoutingTest, ZeroedAllocationClearsTheRequestedBytes)
{
    void* dirty = ScopedAlloc(300);
    std::memset(dirty, 0xAA, 300);
    ScopedFree(dirty);
    unsigned char* p = static_cast<unsigned char*>(ScopedAllocZeroed(300));
    for (int i = 0; i < 300; ++i)
    {
        ASSERT_EQ(p[i], 0);
    }
    ScopedFree(p);
}

TEST(MemoryRoutingTest, ConsolidateDefaultHeapEmptiesItsFastBins)
{
    // Straight from the default allocator's heap, so that the system-allocator switch of the
    // sanitizer builds does not bypass it; neighbours in use keep the freed blocks apart.
    QN::Allocator::GeneralAllocator& heap = *GetDefaultAllocator();
    void* guard = heap.Malloc(32);
    void* a = heap.Malloc(32);
    void* middle = heap.Malloc(32);
    void* b = heap.Malloc(48);
    void* after = heap.Malloc(32);
    ASSERT_TRUE(guard && a && middle && b && after);
    heap.Free(a);
    heap.Free(b);
    ASSERT_TRUE(heap.IsInFastBin(a));
    ASSERT_TRUE(heap.IsInFastBin(b));
    ConsolidateDefaultHeap();
    EXPECT_FALSE(heap.IsInFastBin(a));
    EXPECT_FALSE(heap.IsInFastBin(b));
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.Free(guard);
    heap.Free(middle);
    heap.Free(after);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST(MemoryRoutingTest, MemoryMapDumpListsRegionsWithTheirProtection)
{
    char path[] = "/tmp/qm-memmap-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(DumpMemoryMap(path));
    std::ifstream in(path);
    std::string line;
    bool sawCommitted = false;
    bool sawReadWrite = false;
    while (std::getline(in, line))
    {
        sawCommitted |= line.find(",committed,") != std::string::npos;
        sawReadWrite |= line.find(",ReadWrite") != std::string::npos;
    }
    EXPECT_TRUE(sawCommitted);
    EXPECT_TRUE(sawReadWrite);
    std::remove(path);
    EXPECT_FALSE(DumpMemoryMap("/nonexistent-folder/map.txt"));
}
} // namespace
