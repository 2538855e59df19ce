#include "tools/assetdb/image/CodecArena.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{

using tessmor::CodecArena;

// A chunk source over malloc that records the sizes asked for and can be told to give less.
struct SourceLog
{
    std::vector<size_t> requests;
    std::vector<void*> released;
    size_t cap = 0; // 0: give what is asked
};
SourceLog g_sourceLog;

void* LoggedSource(size_t requested, size_t* obtained, void*)
{
    g_sourceLog.requests.push_back(requested);
    const size_t size = g_sourceLog.cap != 0 && g_sourceLog.cap < requested ? g_sourceLog.cap : requested;
    *obtained = size;
    return std::malloc(size);
}

void LoggedRelease(void* chunk, void*)
{
    g_sourceLog.released.push_back(chunk);
    std::free(chunk);
}

class CodecArenaTest : public ::testing::Test
{
protected:
    void SetUp() override { g_sourceLog = SourceLog{}; }
    void TearDown() override { arena.ReleaseAll(); }

    uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

    CodecArena arena;
};

TEST_F(CodecArenaTest, BeginSettlesTheFirstChunkSize)
{
    arena.Begin(5, LoggedSource, LoggedRelease);
    ASSERT_EQ(g_sourceLog.requests, (std::vector<size_t>{CodecArena::kSmallestChunk}));
    arena.ReleaseAll();
    arena.Begin(0, nullptr, nullptr);
    EXPECT_EQ(g_sourceLog.requests.back(), arena.MinimumChunkSize());
    EXPECT_EQ(arena.MinimumChunkSize(), 8192u);
    // A second Begin changes nothing, not even the callbacks.
    void* chunk = arena.CurrentChunk();
    arena.Begin(100000, CodecArena::PageChunkSource, CodecArena::PageChunkRelease);
    EXPECT_EQ(arena.CurrentChunk(), chunk);
    EXPECT_EQ(arena.Source(), &LoggedSource);
    EXPECT_EQ(g_sourceLog.requests.size(), 2u);
}

TEST_F(CodecArenaTest, AllocationsBumpInEightByteSteps)
{
    arena.Begin(0, LoggedSource, LoggedRelease);
    void* first = arena.Alloc(0);
    EXPECT_EQ(arena.Alloc(0), first);
    uint8_t* a = static_cast<uint8_t*>(arena.Alloc(1));
    uint8_t* b = static_cast<uint8_t*>(arena.Alloc(1));
    EXPECT_EQ(a, first);
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(Address(a) % 8, 0u);
    uint8_t* zeroed = static_cast<uint8_t*>(arena.AllocZeroed(100));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(zeroed[i], 0);
    }
    uint8_t* aligned = static_cast<uint8_t*>(arena.AllocAligned(128, 10, 16, true));
    EXPECT_EQ((Address(aligned) + 16) % 128, 0u);
    EXPECT_EQ(arena.ObjectBase(), aligned + 16);
}

TEST_F(CodecArenaTest, LargeRequestsAddChunksAndKeepTheOldOnesUntilReleased)
{
    arena.Begin(0, LoggedSource, LoggedRelease);
    void* firstChunk = arena.CurrentChunk();
    uint8_t* small = static_cast<uint8_t*>(arena.Alloc(64));
    std::memset(small, 0x5A, 64);
    void* mark = arena.PushMark();
    EXPECT_EQ(mark, small + 64);
    uint8_t* big = static_cast<uint8_t*>(arena.Alloc(20000));
    ASSERT_NE(big, nullptr);
    EXPECT_NE(arena.CurrentChunk(), firstChunk);
    EXPECT_GE(g_sourceLog.requests.back(), 20000u + CodecArena::kGrowExtra);
    EXPECT_EQ(arena.FindChunk(small), firstChunk);
    EXPECT_EQ(arena.FindChunk(big), arena.CurrentChunk());
    std::memset(big, 1, 20000);
    EXPECT_EQ(small[63], 0x5A);
    // Popping the mark releases the newer chunk and rewinds to the mark's position.
    arena.PopMark();
    EXPECT_EQ(arena.CurrentChunk(), firstChunk);
    EXPECT_EQ(arena.ObjectBase(), small + 64);
    EXPECT_EQ(g_sourceLog.released.size(), 1u);
    EXPECT_EQ(arena.TopMarkBase(), nullptr);
}

TEST_F(CodecArenaTest, SmallGrowthsAskForAtLeastTheFloor)
{
    arena.Begin(64, LoggedSource, LoggedRelease);
    ASSERT_NE(arena.Alloc(100), nullptr);
    EXPECT_EQ(g_sourceLog.requests.back(), CodecArena::kGrowFloor);
}

TEST_F(CodecArenaTest, GrowthFailsWhenTheSourceGivesTooLittle)
{
    arena.Begin(0, LoggedSource, LoggedRelease);
    void* chunk = arena.CurrentChunk();
    void* base = arena.ObjectBase();
    g_sourceLog.cap = 4096;
    EXPECT_EQ(arena.Alloc(10000), nullptr);
    EXPECT_EQ(arena.CurrentChunk(), chunk);
    EXPECT_EQ(arena.ObjectBase(), base);
    EXPECT_EQ(g_sourceLog.released.size(), 1u);
}

TEST_F(CodecArenaTest, ReallocCopiesFromInsideTheArenaOnly)
{
    arena.Begin(0, LoggedSource, LoggedRelease);
    uint8_t* block = static_cast<uint8_t*>(arena.Alloc(16));
    for (int i = 0; i < 16; ++i)
    {
        block[i] = static_cast<uint8_t>(i);
    }
    uint8_t* grown = static_cast<uint8_t*>(arena.Realloc(32, block));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, block, 16), 0);
    EXPECT_EQ(arena.Realloc(0, grown), nullptr);
    uint8_t outside[16] = {};
    EXPECT_EQ(arena.Realloc(8, outside), nullptr);
    EXPECT_NE(arena.Realloc(8, nullptr), nullptr);
}

TEST_F(CodecArenaTest, FinishAndRewind)
{
    arena.Begin(0, LoggedSource, LoggedRelease);
    uint8_t* start = static_cast<uint8_t*>(arena.Alloc(24));
    EXPECT_EQ(arena.Finish(), start + 24);
    arena.RewindTo(start);
    EXPECT_EQ(arena.ObjectBase(), start);
    EXPECT_EQ(arena.Alloc(8), start);
    arena.RewindTo(nullptr);
    EXPECT_EQ(arena.CurrentChunk(), nullptr);
    EXPECT_EQ(arena.ObjectBase(), nullptr);
}

TEST(CodecArenaPool, PoolHoldsSixteenAndNestedAcquisitionsKeepTheArena)
{
    tessmor::CreateCodecArenaPool(20, 10000);
    EXPECT_EQ(tessmor::CodecArenaPoolCreated(), 16);
    ASSERT_EQ(tessmor::CodecArenaPoolAvailable(), 16);
    ASSERT_EQ(tessmor::ThreadArena(), nullptr);

    tessmor::AcquireThreadArena();
    CodecArena* held = tessmor::ThreadArena();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(tessmor::CodecArenaPoolAvailable(), 15);
    void* outer = tessmor::ThreadArenaAlloc(40);
    ASSERT_NE(held->FindChunk(outer), nullptr);

    tessmor::AcquireThreadArena();
    EXPECT_EQ(tessmor::ThreadArena(), held);
    void* inner = tessmor::ThreadArenaCalloc(40);
    EXPECT_NE(inner, outer);
    tessmor::ThreadArenaFree(inner); // nothing happens to arena memory
    tessmor::ReleaseThreadArena();
    EXPECT_EQ(tessmor::ThreadArena(), held);
    // The inner release rewound to where the inner acquisition started, before its mark record.
    EXPECT_EQ(tessmor::ThreadArenaAlloc(40), static_cast<uint8_t*>(inner) - CodecArena::kMarkSize);

    tessmor::ReleaseThreadArena();
    EXPECT_EQ(tessmor::ThreadArena(), nullptr);
    EXPECT_EQ(tessmor::CodecArenaPoolAvailable(), 16);
}

TEST(CodecArenaPool, ThreadsBeyondTheSixteenthUseTheScopedAllocator)
{
    tessmor::CreateCodecArenaPool(16, 4096);
    constexpr int kThreads = 17;
    std::atomic<int> acquired{0};
    std::atomic<bool> done{false};
    std::atomic<int> withoutArena{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads - 1; ++t)
    {
        threads.emplace_back(
            [&]()
            {
                tessmor::AcquireThreadArena();
                acquired.fetch_add(1);
                while (!done.load())
                {
                    std::this_thread::yield();
                }
                tessmor::ReleaseThreadArena();
            });
    }
    while (acquired.load() < kThreads - 1)
    {
        std::this_thread::yield();
    }
    std::thread last(
        [&]()
        {
            tessmor::AcquireThreadArena();
            if (tessmor::ThreadArena() == nullptr)
            {
                withoutArena.fetch_add(1);
            }
            void* block = tessmor::ThreadArenaAlloc(100);
            EXPECT_NE(block, nullptr);
            std::memset(block, 3, 100);
            block = tessmor::ThreadArenaRealloc(200, block);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(static_cast<uint8_t*>(block)[99], 3);
            tessmor::ThreadArenaFree(block);
            tessmor::ReleaseThreadArena();
        });
    last.join();
    done.store(true);
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(withoutArena.load(), 1);
    EXPECT_EQ(tessmor::CodecArenaPoolAvailable(), 16);
}

TEST(CodecArenaPool, StressThreadsNestAcquisitionsWithoutSharingAnArena)
{
    tessmor::CreateCodecArenaPool(16, 16384);
    constexpr int kThreads = 32;
    std::mutex heldLock;
    std::set<CodecArena*> held;
    std::atomic<int> failures{0};
    std::atomic<int> withArena{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]()
            {
                for (int round = 0; round < 50; ++round)
                {
                    tessmor::AcquireThreadArena();
                    CodecArena* arena = tessmor::ThreadArena();
                    if (arena != nullptr)
                    {
                        withArena.fetch_add(1);
                        std::lock_guard<std::mutex> guard(heldLock);
                        if (!held.insert(arena).second)
                        {
                            failures.fetch_add(1); // another thread holds it
                        }
                    }
                    std::vector<std::pair<uint8_t*, size_t>> blocks;
                    for (int depth = 0; depth < 3; ++depth)
                    {
                        if (depth > 0)
                        {
                            tessmor::AcquireThreadArena();
                            // A thread that holds an arena keeps it; one without may get one now.
                            if (arena != nullptr && tessmor::ThreadArena() != arena)
                            {
                                failures.fetch_add(1);
                            }
                        }
                        for (int n = 0; n < 20; ++n)
                        {
                            const size_t size = static_cast<size_t>(8 + (n * 97 + t * 13 + round) % 3000);
                            uint8_t* block = static_cast<uint8_t*>(tessmor::ThreadArenaAlloc(size));
                            if (block == nullptr)
                            {
                                failures.fetch_add(1);
                                continue;
                            }
                            std::memset(block, static_cast<uint8_t>(4 * t + depth), size);
                            if (tessmor::ThreadArena() == nullptr)
                            {
                                // From the scoped allocator: freed at once.
                                tessmor::ThreadArenaFree(block);
                                continue;
                            }
                            blocks.emplace_back(block, size);
                        }
                    }
                    // Every block keeps what this thread wrote until the outermost release.
                    for (const auto& [block, size] : blocks)
                    {
                        const uint8_t first = block[0];
                        if (first / 4 != t || block[size - 1] != first)
                        {
                            failures.fetch_add(1);
                        }
                    }
                    for (int depth = 0; depth < 3; ++depth)
                    {
                        if (depth == 2 && arena != nullptr)
                        {
                            std::lock_guard<std::mutex> guard(heldLock);
                            held.erase(arena);
                        }
                        tessmor::ReleaseThreadArena();
                    }
                    if (tessmor::ThreadArena() != nullptr)
                    {
                        failures.fetch_add(1);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(withArena.load(), 0);
    EXPECT_EQ(tessmor::CodecArenaPoolAvailable(), 16);
}

} // namespace
