// The session tracker: blocks carry the session open at their birth through moves, the base
// tracker's counts still run, the stylesheet is written once, and threads may share it.
#include "app/engine/SessionMemTracker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The C heap behind the tracker, so the test sees only the tracker's own rules.
class HeapAllocator final : public NiAllocator
{
public:
    void* Allocate(size_t& size, size_t&, NiMemEventType, bool, const char*, int, const char*) override
    {
        return std::malloc(size);
    }
    void Deallocate(void* memory, NiMemEventType, size_t) override { std::free(memory); }
    void* Reallocate(void* memory, size_t& size, size_t&, NiMemEventType, bool, size_t, const char*, int,
                     const char*) override
    {
        return std::realloc(memory, size);
    }
    bool TrackAllocate(const void*, size_t, NiMemEventType, const char*, int, const char*) override
    {
        return false;
    }
    bool TrackDeallocate(const void*, NiMemEventType) override { return false; }
    void Initialize() override {}
    void Shutdown() override {}
    bool VerifyAddress(const void*) override { return true; }
};

class SessionMemTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tracker = new SessionMemTracker(new HeapAllocator(), false, 16, false, false, 8);
        m_tracker->Initialize();
    }
    void TearDown() override
    {
        m_tracker->Shutdown();
        delete m_tracker;
    }

    void* Alloc(size_t bytes)
    {
        size_t size = bytes;
        size_t alignment = 16;
        return m_tracker->Allocate(size, alignment, NI_MALLOC, false, __FILE__, __LINE__, "Alloc");
    }
    void* Realloc(void* memory, size_t bytes, size_t oldBytes)
    {
        size_t size = bytes;
        size_t alignment = 16;
        return m_tracker->Reallocate(memory, size, alignment, NI_REALLOC, false, oldBytes, __FILE__, __LINE__,
                                     "Realloc");
    }
    void Free(void* memory, size_t bytes) { m_tracker->Deallocate(memory, NI_FREE, bytes); }
    int32_t SessionOf(const void* memory)
    {
        int32_t session = 99;
        EXPECT_TRUE(m_tracker->GetAllocationSession(memory, session));
        return session;
    }

    SessionMemTracker* m_tracker = nullptr;
};

TEST_F(SessionMemTrackerTest, BlocksCarryTheSessionOpenAtTheirBirth)
{
    EXPECT_EQ(m_tracker->GetCurrentSession(), SessionMemTracker::kNoSession);
    EXPECT_FALSE(m_tracker->IsSessionOpen());
    void* before = Alloc(24);

    m_tracker->BeginSession();
    EXPECT_TRUE(m_tracker->IsSessionOpen());
    EXPECT_EQ(m_tracker->GetCurrentSession(), 0);
    void* first = Alloc(40);
    m_tracker->EndSession();
    void* between = Alloc(8);

    m_tracker->BeginSession();
    void* second = Alloc(64);
    void* secondToo = Alloc(64);

    EXPECT_EQ(SessionOf(before), SessionMemTracker::kNoSession);
    EXPECT_EQ(SessionOf(first), 0);
    EXPECT_EQ(SessionOf(between), SessionMemTracker::kNoSession);
    EXPECT_EQ(SessionOf(second), 1);
    EXPECT_EQ(m_tracker->CountSessionAllocations(1), 2u);
    EXPECT_EQ(m_tracker->CountSessionAllocations(SessionMemTracker::kNoSession), 2u);
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), 5u);
    EXPECT_EQ(m_tracker->GetActiveMemory(), 24u + 40u + 8u + 64u + 64u);

    Free(second, 64);
    int32_t ignored = 0;
    EXPECT_FALSE(m_tracker->GetAllocationSession(second, ignored)) << "a freed block has no record";
    EXPECT_EQ(m_tracker->CountSessionAllocations(1), 1u);
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), 4u);

    for (auto [block, bytes] : {std::pair{before, 24}, {first, 40}, {between, 8}, {secondToo, 64}})
    {
        Free(block, bytes);
    }
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), 0u);
    EXPECT_EQ(m_tracker->CountSessionAllocations(0), 0u);
}

TEST_F(SessionMemTrackerTest, AMovedBlockKeepsItsBirthSessionAndReallocEdgesFollowAllocateAndFree)
{
    m_tracker->BeginSession();
    void* block = Alloc(16);
    m_tracker->EndSession();
    m_tracker->BeginSession(); // session 1 is open while the block grows

    void* grown = Realloc(block, 4096, 16);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(SessionOf(grown), 0);
    if (grown != block)
    {
        int32_t ignored = 0;
        EXPECT_FALSE(m_tracker->GetAllocationSession(block, ignored));
    }
    EXPECT_EQ(m_tracker->GetActiveMemory(), 4096u);

    void* fresh = Realloc(nullptr, 32, 0); // a null block is a new one, of the open session
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(SessionOf(fresh), 1);

    EXPECT_EQ(Realloc(fresh, 0, 32), nullptr); // a size of 0 frees it
    int32_t ignored = 0;
    EXPECT_FALSE(m_tracker->GetAllocationSession(fresh, ignored));
    Free(grown, 4096);
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), 0u);
}

TEST_F(SessionMemTrackerTest, NewBlocksAreFilledAndUnwrittenBytesAreCountedAtRelease)
{
    auto* bytes = static_cast<unsigned char*>(Alloc(12));
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_EQ(bytes[i], NiMemTracker::kFillByte);
    }
    bytes[0] = 7;
    bytes[5] = 7;
    Free(bytes, 12);
    EXPECT_EQ(m_tracker->GetUnusedBytesAtFree(), 10u);
}

TEST_F(SessionMemTrackerTest, BlocksMadeElsewhereAreTrackedWithTheirSession)
{
    static char outside[32];
    m_tracker->BeginSession();
    EXPECT_TRUE(m_tracker->TrackAllocate(outside, sizeof(outside), NI_MALLOC, __FILE__, __LINE__, "Track"));
    EXPECT_EQ(SessionOf(outside), 0);
    EXPECT_TRUE(m_tracker->TrackDeallocate(outside, NI_FREE));
    int32_t ignored = 0;
    EXPECT_FALSE(m_tracker->GetAllocationSession(outside, ignored));
}

TEST_F(SessionMemTrackerTest, TheSessionStylesheetIsWrittenOnceAndNeverOverwritten)
{
    char pattern[] = "/tmp/qm-session-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string prefix = folder.string() + "/";

    SessionMemTracker::WriteSessionStylesheet(prefix.c_str());
    std::ifstream written(folder / "memorysession.xsl");
    ASSERT_TRUE(written.is_open());
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_NE(text.str().find("<title>Memory Session Report</title>"), std::string::npos);
    EXPECT_NE(text.str().find("@session"), std::string::npos);
    written.close();

    std::ofstream(folder / "memorysession.xsl") << "kept";
    SessionMemTracker::WriteSessionStylesheet(prefix.c_str());
    std::ifstream again(folder / "memorysession.xsl");
    std::stringstream kept;
    kept << again.rdbuf();
    EXPECT_EQ(kept.str(), "kept");
    std::filesystem::remove_all(folder);
}

TEST_F(SessionMemTrackerTest, ThreadsAllocatingAndFreeingTogetherKeepOneRecordPerLiveBlock)
{
    m_tracker->BeginSession();
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [this]
            {
                std::vector<void*> live;
                for (int i = 0; i < kRounds; ++i)
                {
                    live.push_back(Alloc(static_cast<size_t>(8 + i % 64)));
                    if (i % 3 == 2)
                    {
                        live[live.size() - 2] = Realloc(live[live.size() - 2], 200, 8);
                        Free(live.back(), 8);
                        live.pop_back();
                    }
                }
                for (void* block : live)
                {
                    Free(block, 0);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), 0u);
    EXPECT_EQ(m_tracker->CountSessionAllocations(0), 0u);
    EXPECT_TRUE(m_tracker->ValidateAllRecords());
}
} // namespace
