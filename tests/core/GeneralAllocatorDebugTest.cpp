// The heap's diagnostics and its debug layer: the walk and its selection flags, block
// descriptions, address checks, guards, delayed frees, records, metrics and the text helpers.
#include "core/heap/GeneralAllocatorDebug.h"
#include "core/heap/HeapStackTrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using QN::Allocator::GeneralAllocator;
using QN::Allocator::GeneralAllocatorDebug;

namespace
{
void Collect(const char* text, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(text);
}

TEST(HeapWalkTest, InUseSelectionNeverShowsFreeChunksAndSkipsInternalBlocksUnlessAsked)
{
    GeneralAllocator heap;
    void* a = heap.Malloc(200);
    void* b = heap.Malloc(300);
    void* c = heap.Malloc(400);
    heap.Free(b);
    heap.ConsolidateFastBins();
    for (bool snapshot : {false, true})
    {
        GeneralAllocator::SnapshotImage* walk = heap.ReportBegin(GeneralAllocator::kWalkInUse, snapshot);
        ASSERT_NE(walk, nullptr);
        std::vector<const void*> seen;
        while (const GeneralAllocator::BlockInfo* info = heap.ReportNext(walk, 0))
        {
            EXPECT_EQ(info->blockType, GeneralAllocator::kBlockTypeInUse);
            seen.push_back(info->userPointer);
        }
        // The walk's own storage is an internal block and stays hidden.
        EXPECT_EQ(seen, (std::vector<const void*>{a, c})) << snapshot;
        heap.ReportEnd(walk);
    }
    GeneralAllocator::SnapshotImage* walk =
        heap.ReportBegin(GeneralAllocator::kWalkInUse | GeneralAllocator::kWalkInternal, true);
    int internal = 0;
    while (const GeneralAllocator::BlockInfo* info = heap.ReportNext(walk, 0))
    {
        internal += info->blockType == GeneralAllocator::kBlockTypeInternal;
    }
    EXPECT_EQ(internal, 1);
    heap.ReportEnd(walk);
    walk = heap.ReportBegin(GeneralAllocator::kWalkFree | GeneralAllocator::kWalkCore, false);
    int freeBlocks = 0;
    int cores = 0;
    while (const GeneralAllocator::BlockInfo* info = heap.ReportNext(walk, 0))
    {
        freeBlocks += info->blockType == GeneralAllocator::kBlockTypeFree;
        cores += info->blockType == GeneralAllocator::kBlockTypeCore;
        if (info->blockType == GeneralAllocator::kBlockTypeFree)
        {
            EXPECT_EQ(info->usableSize, info->size - GeneralAllocator::kFreeOverhead);
        }
    }
    EXPECT_EQ(cores, 1);
    EXPECT_GE(freeBlocks, 2); // the freed block and top
    heap.ReportEnd(walk);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST(HeapWalkTest, SnapshotFitsACallersBuffer)
{
    GeneralAllocator heap;
    heap.Malloc(10);
    alignas(16) unsigned char buffer[4096];
    GeneralAllocator::SnapshotImage* walk =
        heap.ReportBegin(GeneralAllocator::kWalkInUse, true, buffer, sizeof buffer);
    EXPECT_EQ(static_cast<void*>(walk), static_cast<void*>(buffer));
    EXPECT_EQ(walk->tag, GeneralAllocator::kSnapshotTag);
    int count = 0;
    while (heap.ReportNext(walk, 0))
    {
        ++count;
    }
    EXPECT_EQ(count, 1);
    heap.ReportEnd(walk);
}

TEST(HeapDescribeTest, DumpShowsHexAndOnlyTheAllowedCharacters)
{
    GeneralAllocator heap;
    unsigned char* p = static_cast<unsigned char*>(heap.Malloc(40));
    const unsigned char bytes[] = {0x22, 0x27, 0x0A, 0x41};
    std::memcpy(p, bytes, sizeof bytes);
    std::memset(p + 4, 0x2E, 36);
    char text[4000];
    heap.DescribeBlock(p, text, sizeof text);
    const std::string line = text;
    char addr[64];
    std::snprintf(addr, sizeof addr, "addr: 0x%016llx\t",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    EXPECT_EQ(line.rfind(addr, 0), 0u) << line;
    char size[64];
    const size_t shown = heap.GetChunkSize(p) - GeneralAllocator::kChunkHeaderSize;
    std::snprintf(size, sizeof size, "size: %10zu (%8zx)\t", shown, shown);
    EXPECT_NE(line.find(size), std::string::npos);
    EXPECT_NE(line.find("data: 22 27 0a 41 2e "), std::string::npos);
    // The character column follows the tab that replaces the last blank of the hex column.
    EXPECT_NE(line.find("\t...A...."), std::string::npos) << line;
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find("attr:"), std::string::npos);
}

TEST(HeapDescribeTest, ReportHeapTracesEverySelectedBlock)
{
    GeneralAllocator heap;
    heap.Malloc(30);
    heap.Malloc(300000, GeneralAllocator::kAllocationFlagMMap);
    std::vector<std::string> lines;
    EXPECT_EQ(heap.ReportHeap(Collect, &lines, GeneralAllocator::kWalkInUse), 2u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("attr:  mapped\t"), std::string::npos) << lines[1];
}

TEST(HeapAddressTest, ValidateAddressAnswersByMode)
{
    GeneralAllocator heap;
    char* p = static_cast<char*>(heap.Malloc(100));
    char* q = static_cast<char*>(heap.Malloc(100));
    heap.Malloc(100);
    EXPECT_EQ(heap.ValidateAddress(p + 10, -1), p + 10);
    EXPECT_EQ(heap.ValidateAddress(p + 10, 0), p);
    EXPECT_EQ(heap.ValidateAddress(p + 10, 1), nullptr);
    EXPECT_EQ(heap.ValidateAddress(p, 1), p);
    heap.Free(q);
    heap.ConsolidateFastBins();
    EXPECT_EQ(heap.ValidateAddress(q, 1), nullptr);
    int local = 0;
    EXPECT_EQ(heap.ValidateAddress(&local, -1), nullptr);
    char* mapped = static_cast<char*>(heap.Malloc(1 << 20));
    EXPECT_EQ(heap.ValidateAddress(mapped + 5000, 0), mapped);
}

class DebugHeapTest : public ::testing::Test
{
protected:
    void SetUp() override { heap.SetTraceFunction(Collect, &traces); }

    bool Traced(const char* text) const
    {
        for (const std::string& t : traces)
        {
            if (t.find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> traces;
    GeneralAllocatorDebug heap;
};

TEST_F(DebugHeapTest, GuardSizeFollowsTheRatioAndLimits)
{
    EXPECT_EQ(heap.ComputeGuardSize(100), 25u);
    EXPECT_EQ(heap.ComputeGuardSize(10), 8u);
    EXPECT_EQ(heap.ComputeGuardSize(100000), 10000u);
    EXPECT_EQ(heap.GetDefaultDebugFlags() & GeneralAllocatorDebug::kDebugFlagGuard, 0u);
    heap.SetGuardSize(20.0f, 50, 40);
    EXPECT_EQ(heap.ComputeGuardSize(1), 40u);
    heap.SetDefaultDebugFlags(GeneralAllocatorDebug::kDebugFlagGuard);
    heap.SetGuardSize(0.0f, 8, 100);
    EXPECT_EQ(heap.GetDefaultDebugFlags() & GeneralAllocatorDebug::kDebugFlagGuard, 0u);
}

TEST_F(DebugHeapTest, GuardCatchesAWritePastTheRequestedBytes)
{
    heap.SetDefaultDebugFlags(GeneralAllocatorDebug::kDebugFlagGuard);
    unsigned char* p = static_cast<unsigned char*>(heap.MallocDebug(100, 0, 0, nullptr, nullptr, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetUsableSize(p), 100u);
    size_t length = 0;
    const unsigned char* guard =
        static_cast<const unsigned char*>(heap.FindRecord(p, GeneralAllocatorDebug::kKeyGuard, &length));
    ASSERT_EQ(guard, p + 100);
    EXPECT_GE(length, 25u);
    EXPECT_EQ(guard[0], 0xAB);
    EXPECT_TRUE(heap.ValidateHeap(2));
    p[100] = 0;
    EXPECT_FALSE(heap.VerifyGuardFill(p, false, false));
    EXPECT_FALSE(heap.ValidateHeap(2));
    EXPECT_TRUE(Traced("GeneralAllocatorDebug::VerifyGuardFill failure.\n"));
    p[100] = 0xAB;
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.Free(p);
}

TEST_F(DebugHeapTest, NewBlocksArePaintedAndRecordsKeptBehindTheUserBytes)
{
    heap.SetDefaultDebugFlags(GeneralAllocatorDebug::kDebugFlagSize |
                              GeneralAllocatorDebug::kDebugFlagSerial |
                              GeneralAllocatorDebug::kDebugFlagHeap | GeneralAllocatorDebug::kDebugFlagFlags);
    unsigned char* p = static_cast<unsigned char*>(heap.MallocDebug(
        48, GeneralAllocator::kAllocationFlagHigh, 0, "texture", "src/render/Texture.cpp", 42));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0xCD);
    EXPECT_EQ(p[47], 0xCD);
    size_t length = 0;
    const void* size = heap.FindRecord(p, GeneralAllocatorDebug::kKeySize, &length);
    ASSERT_NE(size, nullptr);
    uint64_t requested = 0;
    std::memcpy(&requested, size, sizeof requested);
    EXPECT_EQ(requested, 48u);
    EXPECT_STREQ(static_cast<const char*>(heap.FindRecord(p, GeneralAllocatorDebug::kKeyName, &length)),
                 "texture");
    const void* heapRecord = heap.FindRecord(p, GeneralAllocatorDebug::kKeyHeap, &length);
    const void* owner = nullptr;
    std::memcpy(&owner, heapRecord, sizeof owner);
    EXPECT_EQ(owner, static_cast<GeneralAllocator*>(&heap));
    void* second = heap.MallocDebug(8, 0, 0, nullptr, nullptr, 0);
    uint64_t serial1 = 0;
    uint64_t serial2 = 0;
    std::memcpy(&serial1, heap.FindRecord(p, GeneralAllocatorDebug::kKeySerial, &length), 8);
    std::memcpy(&serial2, heap.FindRecord(second, GeneralAllocatorDebug::kKeySerial, &length), 8);
    EXPECT_EQ(serial2, serial1 + 1);
    char text[4000];
    heap.DescribeBlock(p, text, sizeof text);
    const std::string line = text;
    EXPECT_NE(line.find("flags: high\t"), std::string::npos) << line;
    EXPECT_NE(line.find("name: texture\t"), std::string::npos);
    EXPECT_NE(line.find("loc: src/render/Texture.cpp, 42\t"), std::string::npos);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(DebugHeapTest, DelayedFreesWaitPaintedAndCatchAWriteAfterFree)
{
    heap.SetDelayedFreeMode(GeneralAllocatorDebug::kDelayedFreeCount, 2);
    unsigned char* blocks[3];
    for (auto& b : blocks)
    {
        b = static_cast<unsigned char*>(heap.Malloc(64));
    }
    heap.Free(blocks[0]);
    heap.Free(blocks[1]);
    EXPECT_EQ(heap.GetDelayedFreeCount(), 2u);
    EXPECT_EQ(blocks[0][GeneralAllocatorDebug::kDelayedLinkBytes], 0xDE);
    EXPECT_TRUE(heap.ValidateHeap(3));
    blocks[1][40] = 0x00;
    EXPECT_FALSE(heap.ValidateHeap(1));
    EXPECT_TRUE(Traced("GeneralAllocatorDebug::VerifyDelayedFreeFill failure."));
    blocks[1][40] = 0xDE;
    heap.Free(blocks[2]);
    // The limit is applied before each free joins the ring.
    EXPECT_EQ(heap.GetDelayedFreeCount(), 3u);
    heap.FlushDelayedFree(GeneralAllocatorDebug::kDelayedFreeCount, 2);
    EXPECT_EQ(heap.GetDelayedFreeCount(), 2u);
    heap.FlushDelayedFree(GeneralAllocatorDebug::kDelayedFreeNone, 0);
    EXPECT_EQ(heap.GetDelayedFreeCount(), 0u);
    EXPECT_EQ(heap.GetDelayedFreeBytes(), 0u);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

TEST_F(DebugHeapTest, DelayedFreeByBytesKeepsAtMostTheLimit)
{
    heap.SetDelayedFreeMode(GeneralAllocatorDebug::kDelayedFreeBytes, 1000);
    for (int i = 0; i < 10; ++i)
    {
        heap.Free(heap.Malloc(300));
    }
    heap.FlushDelayedFree(GeneralAllocatorDebug::kDelayedFreeBytes, 1000);
    EXPECT_LE(heap.GetDelayedFreeBytes(), 1000u);
    EXPECT_GT(heap.GetDelayedFreeCount(), 0u);
    heap.SetFillValues(0xDD, 1, 0xCD, 0xAB, 0xFE);
    EXPECT_EQ(heap.GetDelayedFreeCount(), 0u);
}

TEST_F(DebugHeapTest, MetricsCountBlocksAndBytes)
{
    void* a = heap.Malloc(100);
    void* b = heap.Malloc(50);
    heap.Free(a);
    const GeneralAllocatorDebug::Metrics all = heap.GetMetrics(0);
    EXPECT_EQ(all.blockCount, 1u);
    EXPECT_EQ(all.blockTotal, 2u);
    EXPECT_EQ(all.blockMax, 2u);
    EXPECT_EQ(all.byteCount, heap.GetUsableSize(b));
    const GeneralAllocatorDebug::Metrics copy = heap.GetMetrics(3);
    EXPECT_EQ(std::memcmp(&copy, &all, sizeof copy), 0);
    heap.SetOption(GeneralAllocatorDebug::kOptionEnableMetrics, 0);
    heap.Malloc(10);
    EXPECT_EQ(heap.GetMetrics(0).blockTotal, 2u);
}

TEST_F(DebugHeapTest, AsTypeAnswersBothIds)
{
    EXPECT_EQ(heap.AsType(GeneralAllocatorDebug::kTypeId), &heap);
    EXPECT_EQ(heap.AsType(GeneralAllocator::kTypeId), &heap);
    EXPECT_EQ(heap.AsType(1), nullptr);
}

TEST_F(DebugHeapTest, GuardFillOfOneSwitchesGuardsOff)
{
    heap.SetDefaultDebugFlags(GeneralAllocatorDebug::kDebugFlagGuard);
    void* p = heap.Malloc(20);
    heap.SetFillValues(0xDD, 0xDE, 0xCD, 0x77, 0xFE);
    size_t length = 0;
    EXPECT_EQ(
        *static_cast<const unsigned char*>(heap.FindRecord(p, GeneralAllocatorDebug::kKeyGuard, &length)),
        0x77);
    EXPECT_TRUE(heap.ValidateHeap(2));
    heap.SetFillValues(0xDD, 0xDE, 0xCD, 1, 0xFE);
    EXPECT_EQ(heap.GetDefaultDebugFlags() & GeneralAllocatorDebug::kDebugFlagGuard, 0u);
}

TEST_F(DebugHeapTest, SideTableKeepsRecordsOutsideTheBlockAndGuardsInside)
{
    void* before = heap.Malloc(10);
    heap.SetOption(GeneralAllocatorDebug::kOptionEnableSideTable, 1);
    heap.SetDefaultDebugFlags(GeneralAllocatorDebug::kDebugFlagGuard | GeneralAllocatorDebug::kDebugFlagSize);
    char* p = static_cast<char*>(heap.MallocDebug(64, 0, 0, "mesh", nullptr, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetUsableSize(p), 64u);
    size_t length = 0;
    const char* name = static_cast<const char*>(heap.FindRecord(p, GeneralAllocatorDebug::kKeyName, &length));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "mesh");
    EXPECT_TRUE(name < p || name >= p + heap.GetChunkSize(p));
    EXPECT_EQ(heap.FindRecord(p, GeneralAllocatorDebug::kKeyGuard, &length), p + 64);
    char text[4000];
    heap.DescribeBlock(p, text, sizeof text);
    EXPECT_NE(std::string(text).find("name: mesh\t"), std::string::npos);
    EXPECT_TRUE(heap.ValidateHeap(3));
    // A block the table does not know is refused while the table is on.
    heap.Free(before);
    EXPECT_TRUE(Traced("unknown block"));
    heap.Free(p);
    EXPECT_EQ(heap.FindRecord(p, GeneralAllocatorDebug::kKeyName, &length), nullptr);
    for (int i = 0; i < 5000; ++i)
    {
        heap.MallocDebug(8, 0, 0, "many", nullptr, 0);
    }
    EXPECT_TRUE(heap.ValidateHeap(3));
    heap.SetOption(GeneralAllocatorDebug::kOptionEnableSideTable, 0);
    GeneralAllocator::SnapshotImage* walk =
        heap.ReportBegin(GeneralAllocator::kWalkInUse | GeneralAllocator::kWalkInternal, true);
    int internal = 0;
    while (const GeneralAllocator::BlockInfo* info = heap.ReportNext(walk, 0))
    {
        internal += info->blockType == GeneralAllocator::kBlockTypeInternal;
    }
    heap.ReportEnd(walk);
    EXPECT_EQ(internal, 1); // only the walk's own snapshot
    heap.Free(before);
    EXPECT_TRUE(heap.ValidateHeap(3));
}

void RunRandomDebugSequence(GeneralAllocatorDebug& heap)
{
    heap.SetDefaultDebugFlags(GeneralAllocatorDebug::kDebugFlagGuard | GeneralAllocatorDebug::kDebugFlagSize |
                              GeneralAllocatorDebug::kDebugFlagCallStack);
    heap.SetDelayedFreeMode(GeneralAllocatorDebug::kDelayedFreeCount, 16);
    std::vector<std::pair<char*, size_t>> live;
    unsigned seed = 99;
    for (int step = 0; step < 1500; ++step)
    {
        seed = seed * 1103515245u + 12345u;
        if (live.empty() || seed % 3)
        {
            const size_t size = (seed >> 8) % 2000;
            char* p = static_cast<char*>((seed >> 4) % 5 ? heap.Malloc(size) : heap.MallocAligned(size, 64));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(heap.GetUsableSize(p), size);
            std::memset(p, 1, size);
            live.emplace_back(p, size);
        }
        else
        {
            const size_t index = (seed >> 8) % live.size();
            if ((seed >> 3) % 2)
            {
                heap.Free(live[index].first);
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                const size_t size = (seed >> 12) % 3000;
                char* p = static_cast<char*>(heap.Realloc(live[index].first, size));
                ASSERT_NE(p, nullptr);
                std::memset(p, 2, size);
                live[index] = {p, size};
            }
        }
        ASSERT_TRUE(heap.ValidateHeap(3)) << step;
    }
}

TEST_F(DebugHeapTest, RandomizedDebugSequenceStaysValid)
{
    RunRandomDebugSequence(heap);
    EXPECT_TRUE(traces.empty());
}

TEST_F(DebugHeapTest, RandomizedDebugSequenceWithTheSideTableStaysValid)
{
    heap.SetOption(GeneralAllocatorDebug::kOptionEnableSideTable, 1);
    RunRandomDebugSequence(heap);
    EXPECT_TRUE(traces.empty());
}

TEST(HeapTextTest, FormatLocationCutsAndJoins)
{
    char buffer[64];
    EXPECT_EQ(QN::Allocator::FormatLocation("C:\\src\\heap\\Heap.cpp", 42, "Alloc", buffer, sizeof buffer),
              19u);
    EXPECT_STREQ(buffer, "Heap.cpp, 42, Alloc");
    QN::Allocator::FormatLocation("lib/a.c", 7, nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "a.c, 7");
    QN::Allocator::FormatLocation(nullptr, 7, "Run", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Run");
    char small[6];
    EXPECT_EQ(QN::Allocator::FormatLocation("Heap.cpp", 42, nullptr, small, sizeof small), 5u);
    EXPECT_STREQ(small, "Heap.");
}

struct Probe
{
    virtual ~Probe() = default;
    virtual int Value() const { return 1; }
};

TEST(HeapTextTest, StackCaptureAndClassNames)
{
    void* stack[24];
    const size_t depth = QN::Allocator::CaptureStack(stack, 24);
    EXPECT_GT(depth, 0u);
    EXPECT_LE(depth, QN::Allocator::kMaxStackDepth);
    EXPECT_EQ(stack[depth], nullptr);
    char text[4096];
    EXPECT_GT(QN::Allocator::DescribeStack(stack, depth, text, sizeof text), 0u);
    Probe probe;
    char name[128];
    ASSERT_TRUE(QN::Allocator::GetClassName(&probe, name, sizeof name));
    EXPECT_NE(std::string(name).find("Probe"), std::string::npos) << name;
    int plain = 0;
    EXPECT_FALSE(QN::Allocator::GetClassName(&plain, name, sizeof name));
}
} // namespace
