// The memory monitor report and its helpers.
#include "app/memory/MemoryMonitor.h"

#include "core/heap/GeneralAllocatorDebug.h"
#include "core/text/WideFormat.h"
#include "core/threads/Clock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace
{
using QN::Allocator::GeneralAllocatorDebug;

constexpr int kUserCategory = 3;
constexpr size_t kLineUnits = 1024;

GeneralAllocatorDebug::Metrics g_snapshots[kMemoryReportSlots];
std::mutex g_snapshotLock;

// Cut to fit and always terminated; a bad format keeps the text written before it.
size_t FormatWideList(char16_t* buffer, size_t capacity, const char16_t* format, va_list args)
{
    if (!buffer || capacity == 0)
    {
        return 0;
    }
    const int length = VFormatUtf16(buffer, capacity, format, args);
    if (length < 0)
    {
        return std::char_traits<char16_t>::length(buffer);
    }
    return std::min(static_cast<size_t>(length), capacity - 1);
}

void AppendLine(std::u16string& text, const char16_t* format, ...)
{
    char16_t line[kLineUnits];
    va_list args;
    va_start(args, format);
    const size_t length = FormatWideList(line, kLineUnits, format, args);
    va_end(args);
    text.append(line, length);
}

long long Signed(uint64_t value)
{
    return static_cast<long long>(value);
}
} // namespace

size_t FormatWide(char16_t* buffer, size_t capacity, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t length = FormatWideList(buffer, capacity, format, args);
    va_end(args);
    return length;
}

void WriteMemoryReport(const char16_t* name, int slot, GeneralAllocatorDebug* heap, std::u16string& text)
{
    if (!heap || slot < 0 || slot >= kMemoryReportSlots)
    {
        return;
    }
    const GeneralAllocatorDebug::Metrics user = heap->GetMetrics(kUserCategory);
    const GeneralAllocatorDebug::Metrics all = heap->GetMetrics(0);
    GeneralAllocatorDebug::Metrics previous;
    {
        std::lock_guard<std::mutex> guard(g_snapshotLock);
        previous = g_snapshots[slot];
        g_snapshots[slot] = user;
    }
    AppendLine(text, u"\n%s:\n", name ? name : u"");
    AppendLine(text, u"UserAllocs: Cur=%I64d All=%I64d Max=%I64d\n", Signed(user.blockCount),
               Signed(user.blockTotal), Signed(user.blockMax));
    AppendLine(text, u"UserMemory: Cur=%I64d All=%I64d Max=%I64d\n", Signed(user.byteCount),
               Signed(user.byteTotal), Signed(user.byteMax));
    const long long allocated = Signed(user.blockTotal - previous.blockTotal);
    const long long freed = allocated - (Signed(user.blockCount) - Signed(previous.blockCount));
    AppendLine(text, u"Delta Allocs: +%I64d -%I64d = %I64d\n", allocated, freed, allocated - freed);
    AppendLine(text, u"FullAllocs: Cur=%I64d All=%I64d Max=%I64d\n", Signed(all.blockCount),
               Signed(all.blockTotal), Signed(all.blockMax));
    AppendLine(text, u"FullMemory: Cur=%I64d All=%I64d Max=%I64d\n", Signed(all.byteCount),
               Signed(all.byteTotal), Signed(all.byteMax));
}

bool CreateMemoryMonitorFile(bool enabled, const std::string& folder)
{
    if (!enabled)
    {
        return false;
    }
    const long long seconds = static_cast<long long>(GetService<IClock>().MonotonicUs() / 1000000);
    char name[64];
    std::snprintf(name, sizeof name, "MemoryMon-%lld.txt", seconds);
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
    {
        path += '/';
    }
    path += name;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
    {
        return false;
    }
    return std::fclose(file) == 0;
}

void MemoryMonitorFrame() {}
