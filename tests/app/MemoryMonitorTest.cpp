// The memory monitor: report texts and deltas per slot, the marker file and the wide formatter.
#include "app/memory/MemoryMonitor.h"

#include "core/heap/GeneralAllocatorDebug.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using QN::Allocator::GeneralAllocatorDebug;

namespace
{
std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
    {
        out += static_cast<char>(c);
    }
    return out;
}

TEST(MemoryMonitorTest, FirstReportOfASlotShowsTheWholeHistoryThenOnlyTheChange)
{
    GeneralAllocatorDebug heap;
    void* a = heap.Malloc(100);
    void* b = heap.Malloc(100);
    heap.Malloc(100);
    heap.Free(a);
    std::u16string text;
    WriteMemoryReport(u"Game", 5, &heap, text);
    const std::string first = Narrow(text);
    EXPECT_EQ(first.rfind("\nGame:\nUserAllocs: Cur=2 All=3 Max=3\n", 0), 0u) << first;
    EXPECT_NE(first.find("Delta Allocs: +3 -1 = 2\n"), std::string::npos) << first;
    EXPECT_NE(first.find("FullAllocs: Cur=2 All=3 Max=3\n"), std::string::npos);
    const uint64_t bytes = heap.GetMetrics(0).byteCount;
    EXPECT_NE(first.find("FullMemory: Cur=" + std::to_string(bytes)), std::string::npos);
    heap.Free(b);
    heap.Malloc(10);
    heap.Malloc(10);
    text.clear();
    WriteMemoryReport(u"Game", 5, &heap, text);
    EXPECT_NE(Narrow(text).find("Delta Allocs: +2 -1 = 1\n"), std::string::npos) << Narrow(text);
}

TEST(MemoryMonitorTest, NullHeapOrUnknownSlotWritesNothing)
{
    std::u16string text;
    WriteMemoryReport(u"None", 0, nullptr, text);
    GeneralAllocatorDebug heap;
    WriteMemoryReport(u"None", kMemoryReportSlots, &heap, text);
    WriteMemoryReport(u"None", -1, &heap, text);
    EXPECT_TRUE(text.empty());
}

TEST(MemoryMonitorTest, MarkerFileIsNamedAfterWholeSecondsSinceStart)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm-memmon-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ManualClock clock;
    clock.AdvanceMs(7900);
    {
        ScopedService<IClock> installed(&clock);
        EXPECT_FALSE(CreateMemoryMonitorFile(false, folder.string()));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        EXPECT_TRUE(CreateMemoryMonitorFile(true, folder.string()));
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "MemoryMon-7.txt"));
    EXPECT_EQ(std::filesystem::file_size(folder / "MemoryMon-7.txt"), 0u);
    std::filesystem::remove_all(folder);
    MemoryMonitorFrame();
}

TEST(MemoryMonitorTest, FormatWideFormatsAndCuts)
{
    char16_t buffer[64];
    struct Case
    {
        std::u16string expected;
        size_t length;
    };
    FormatWide(buffer, 64, u"%s=%d (%5.2f) %hs %x%%", u"hp", -42, 3.14159, "ok", 255u);
    EXPECT_EQ(std::u16string(buffer), u"hp=-42 ( 3.14) ok ff%");
    FormatWide(buffer, 64, u"%I64d|%04u|%c|%.2s", 5000000000LL, 7u, u'Z', u"abcdef");
    EXPECT_EQ(std::u16string(buffer), u"5000000000|0007|Z|ab");
    char16_t small[5];
    EXPECT_EQ(FormatWide(small, 5, u"%s", u"truncated"), 4u);
    EXPECT_EQ(std::u16string(small), u"trun");
}
} // namespace
