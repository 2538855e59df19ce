// The memory monitor report and its helpers.
#include "app/memory/MemoryMonitor.h"

#include "core/heap/GeneralAllocatorDebug.h"
#include "core/threads/Clock.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
using QN::Allocator::GeneralAllocatorDebug;

constexpr int kUserCategory = 3;
constexpr size_t kLineUnits = 1024;

GeneralAllocatorDebug::Metrics g_snapshots[kMemoryReportSlots];
std::mutex g_snapshotLock;

struct Output
{
    char16_t* buffer;
    size_t capacity;
    size_t used = 0;

    void Put(char16_t c)
    {
        if (used + 1 < capacity)
        {
            buffer[used++] = c;
        }
    }
    void PutNarrow(const char* text)
    {
        while (*text)
        {
            Put(static_cast<char16_t>(static_cast<unsigned char>(*text++)));
        }
    }
};

size_t FormatWideList(char16_t* buffer, size_t capacity, const char16_t* format, va_list args)
{
    if (!buffer || capacity == 0)
    {
        return 0;
    }
    Output out{buffer, capacity};
    for (const char16_t* f = format; f && *f; ++f)
    {
        if (*f != u'%')
        {
            out.Put(*f);
            continue;
        }
        // Collect flags, width and precision as narrow text for the number conversions.
        std::string conversion = "%";
        ++f;
        while (*f && *f < 128 && std::strchr("-+ #0", static_cast<char>(*f)))
        {
            conversion += static_cast<char>(*f++);
        }
        while (*f >= u'0' && *f <= u'9')
        {
            conversion += static_cast<char>(*f++);
        }
        if (*f == u'*')
        {
            conversion += std::to_string(va_arg(args, int));
            ++f;
        }
        int precision = -1;
        if (*f == u'.')
        {
            conversion += '.';
            ++f;
            precision = 0;
            if (*f == u'*')
            {
                precision = va_arg(args, int);
                conversion += std::to_string(precision);
                ++f;
            }
            while (*f >= u'0' && *f <= u'9')
            {
                precision = precision * 10 + (*f - u'0');
                conversion += static_cast<char>(*f++);
            }
        }
        enum class Size
        {
            Normal,
            Short,
            Long,
            LongLong
        } size = Size::Normal;
        if (*f == u'h')
        {
            size = Size::Short;
            ++f;
        }
        else if (*f == u'l')
        {
            size = Size::Long;
            ++f;
            if (*f == u'l')
            {
                size = Size::LongLong;
                ++f;
            }
        }
        else if (*f == u'I' && f[1] == u'6' && f[2] == u'4')
        {
            size = Size::LongLong;
            f += 3;
        }
        if (!*f)
        {
            break;
        }
        char number[128];
        switch (*f)
        {
        case u'%':
            out.Put(u'%');
            break;
        case u'c':
            out.Put(static_cast<char16_t>(va_arg(args, int)));
            break;
        case u's':
        {
            if (size == Size::Short)
            {
                const char* text = va_arg(args, const char*);
                const char* t = text ? text : "(null)";
                for (int n = 0; *t && (precision < 0 || n < precision); ++n)
                {
                    out.Put(static_cast<char16_t>(static_cast<unsigned char>(*t++)));
                }
            }
            else
            {
                const char16_t* text = va_arg(args, const char16_t*);
                const char16_t* t = text ? text : u"(null)";
                for (int n = 0; *t && (precision < 0 || n < precision); ++n)
                {
                    out.Put(*t++);
                }
            }
            break;
        }
        case u'd':
        case u'i':
            conversion += "lld";
            std::snprintf(number, sizeof number, conversion.c_str(),
                          size == Size::LongLong ? va_arg(args, long long)
                          : size == Size::Long   ? static_cast<long long>(va_arg(args, long))
                                                 : static_cast<long long>(va_arg(args, int)));
            out.PutNarrow(number);
            break;
        case u'u':
        case u'x':
        case u'X':
            conversion += "ll";
            conversion += static_cast<char>(*f);
            std::snprintf(number, sizeof number, conversion.c_str(),
                          size == Size::LongLong ? va_arg(args, unsigned long long)
                          : size == Size::Long ? static_cast<unsigned long long>(va_arg(args, unsigned long))
                                               : static_cast<unsigned long long>(va_arg(args, unsigned int)));
            out.PutNarrow(number);
            break;
        case u'f':
        case u'g':
        case u'e':
            conversion += static_cast<char>(*f);
            std::snprintf(number, sizeof number, conversion.c_str(), va_arg(args, double));
            out.PutNarrow(number);
            break;
        default:
            out.Put(u'%');
            out.Put(*f);
            break;
        }
    }
    buffer[out.used] = u'\0';
    return out.used;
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
