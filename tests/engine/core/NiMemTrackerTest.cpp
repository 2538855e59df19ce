// The tracking allocator: records, guards, statistics, the leak text and the report stylesheets.
#include "engine/core/NiMemTracker.h"
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiMemManager.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPath.h"

#include "tests/engine/core/EngineTestScope.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
class MemTrackerTest : public ::testing::Test
{
protected:
    void Start(bool padAndCheck)
    {
        m_tracker = new NiMemTracker(new NiDefaultAllocator(), false, 16, padAndCheck, false, 8);
        m_options = NiInitOptions(m_tracker, false);
        NiInit(&m_options);
    }
    void TearDown() override
    {
        if (m_tracker != nullptr)
        {
            NiShutdown();
            delete m_tracker;
        }
    }

    NiMemTracker* m_tracker = nullptr;
    NiInitOptions m_options;
};

TEST_F(MemTrackerTest, KeepsOneRecordPerLiveBlock)
{
    Start(false);
    const size_t baseCount = m_tracker->GetActiveAllocationCount();
    const size_t baseMemory = m_tracker->GetActiveMemory();
    void* a = NiMalloc(100);
    void* b = NiMalloc(30);
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), baseCount + 2);
    EXPECT_EQ(m_tracker->GetActiveMemory(), baseMemory + 130);
    const NiMemTracker::AllocUnit* unit = m_tracker->FindAllocUnit(a);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->m_sizeRequested, 100u);
    EXPECT_EQ(unit->m_event, NI_MALLOC);
    EXPECT_TRUE(m_tracker->ValidateAllRecords());

    NiFree(a);
    EXPECT_EQ(m_tracker->FindAllocUnit(a), nullptr);
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), baseCount + 1);
    EXPECT_EQ(m_tracker->GetPeakAllocationCount() >= baseCount + 2, true);
    EXPECT_GE(m_tracker->GetAccumulatedAllocationCount(), baseCount + 2);
    NiFree(b);
    EXPECT_EQ(m_tracker->GetActiveMemory(), baseMemory);
    EXPECT_TRUE(m_tracker->ValidateAllRecords());
}

TEST_F(MemTrackerTest, NewBlocksAreFilledAndUntouchedBytesCounted)
{
    Start(false);
    unsigned char* block = static_cast<unsigned char*>(NiMalloc(10));
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(block[i], NiMemTracker::kFillByte);
    }
    block[0] = 1;
    const size_t before = m_tracker->GetUnusedBytesAtFree();
    NiFree(block);
    EXPECT_EQ(m_tracker->GetUnusedBytesAtFree(), before + 9);
}

TEST_F(MemTrackerTest, GrowsItsRecordPoolBeyondTheInitialSize)
{
    Start(false);
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
    {
        blocks.push_back(NiMalloc(8));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_TRUE(m_tracker->ValidateAllRecords());
    for (void* block : blocks)
    {
        NiFree(block);
    }
}

TEST_F(MemTrackerTest, GuardsCatchAnOverrun)
{
    Start(true);
    char* block = static_cast<char*>(NiMalloc(16));
    EXPECT_TRUE(m_tracker->VerifyAddress(block));
    EXPECT_TRUE(m_tracker->ValidateAllRecords());
    block[16] = 'x';
    EXPECT_FALSE(m_tracker->VerifyAddress(block));
    EXPECT_FALSE(m_tracker->ValidateAllRecords());
    NiFree(block);
    EXPECT_EQ(m_tracker->GetGuardFailures(), 1u);
    EXPECT_TRUE(m_tracker->ValidateAllRecords());
}

TEST_F(MemTrackerTest, ReallocationMovesTheRecordAndKeepsGuards)
{
    Start(true);
    char* block = static_cast<char*>(NiMalloc(16));
    std::memcpy(block, "0123456789abcdef", 16);
    char* grown = static_cast<char*>(NiRealloc(block, 400));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::string(grown, 16), "0123456789abcdef");
    const NiMemTracker::AllocUnit* unit = m_tracker->FindAllocUnit(grown);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->m_sizeRequested, 400u);
    EXPECT_TRUE(m_tracker->VerifyAddress(grown));
    EXPECT_TRUE(m_tracker->ValidateAllRecords());
    EXPECT_EQ(NiRealloc(grown, 0), nullptr);
    EXPECT_EQ(m_tracker->FindAllocUnit(grown), nullptr);
}

TEST_F(MemTrackerTest, VerifiesPointersIntoABlock)
{
    Start(false);
    char* block = static_cast<char*>(NiMalloc(64));
    EXPECT_TRUE(m_tracker->VerifyAddress(block));
    EXPECT_TRUE(m_tracker->VerifyAddress(block + 8));
    EXPECT_TRUE(m_tracker->VerifyAddress(block + 32));
    int onStack = 0;
    EXPECT_FALSE(m_tracker->VerifyAddress(&onStack));
    NiFree(block);
    EXPECT_FALSE(m_tracker->VerifyAddress(block));
}

TEST_F(MemTrackerTest, TrackedForeignBlocksAreRecordedAndRetired)
{
    Start(false);
    int foreign[4] = {};
    const size_t before = m_tracker->GetActiveAllocationCount();
    EXPECT_TRUE(m_tracker->TrackAllocate(foreign, sizeof(foreign), NI_MALLOC, "file.cpp", 12, "Function"));
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), before + 1);
    EXPECT_TRUE(m_tracker->VerifyAddress(foreign));
    EXPECT_TRUE(m_tracker->TrackDeallocate(foreign, NI_FREE));
    EXPECT_EQ(m_tracker->GetActiveAllocationCount(), before);
    EXPECT_FALSE(m_tracker->TrackDeallocate(foreign, NI_FREE));
}

TEST_F(MemTrackerTest, ShutdownReportsLeakedBlocks)
{
    Start(false);
    void* leaked1 = NiMalloc(10);
    void* leaked2 = NiMalloc(20);
    NiShutdown();
    // The engine's core structures are released by now; only the two blocks remain.
    EXPECT_STREQ(m_tracker->GetLeakReport(), "         There are 2 leaked allocations.\n");
    delete m_tracker;
    m_tracker = nullptr;
    (void)leaked1;
    (void)leaked2;
}

TEST_F(MemTrackerTest, CleanShutdownReportsNothing)
{
    Start(false);
    NiFree(NiMalloc(10));
    NiShutdown();
    EXPECT_STREQ(m_tracker->GetLeakReport(), "");
    delete m_tracker;
    m_tracker = nullptr;
}

TEST(MemTrackerXml, EscapesMarkupAndQuotes)
{
    char out[64];
    EXPECT_EQ(NiMemTracker::FormatForXML(out, sizeof(out), "a<b>&'c`"), std::strlen("a&lt;b&gt;&amp; c "));
    EXPECT_STREQ(out, "a&lt;b&gt;&amp; c ");
    char small[6];
    NiMemTracker::FormatForXML(small, sizeof(small), "ab&cd");
    EXPECT_STREQ(small, "ab");
}

TEST(MemTrackerStylesheets, WrittenOnceIntoTheProgramFolder)
{
    NiInit(nullptr);
    char folder[kNiMaxPath];
    ASSERT_TRUE(NiPath::GetExecutableDirectory(folder, sizeof(folder)));
    std::string native(folder);
    for (char& c : native)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    const std::string leak = native + "memoryleak.xsl";
    const std::string report = native + "memoryreport.xsl";
    std::remove(leak.c_str());
    {
        std::ofstream existing(report);
        existing << "kept";
    }
    NiMemTracker::WriteStylesheets();
    std::stringstream leakText;
    leakText << std::ifstream(leak).rdbuf();
    EXPECT_NE(leakText.str().find("Memory Leak Report"), std::string::npos);
    EXPECT_NE(leakText.str().find("active_memory_dump/alloc_unit"), std::string::npos);
    std::stringstream reportText;
    reportText << std::ifstream(report).rdbuf();
    EXPECT_EQ(reportText.str(), "kept");
    std::remove(leak.c_str());
    std::remove(report.c_str());
    NiShutdown();
}
} // namespace
