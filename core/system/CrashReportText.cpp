// The crash-report text writer. Formatting is done by hand into fixed buffers and written with
// write(2), because the writer runs inside a fatal-signal handler where stdio, malloc and the
// locale are off limits.
#include "core/system/CrashReportText.h"

#include "core/text/ProcessInfo.h"
#include "platform/CrashSignals.h"
#include "platform/ModuleMap.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace
{
constexpr size_t kNameCapacity = 256;
constexpr int kStackWalkFrames = 29;
constexpr int kMaxFurtherFrames = 100;
constexpr int kProcessorTypeX8664 = 8664;

struct PreparedState
{
    char user[200] = "Unknown";
    int processorCount = 1;
    long timeZoneOffsetSeconds = 0;
};
PreparedState g_state;

// A bounded text buffer that goes straight to a file descriptor.
class ReportText
{
public:
    explicit ReportText(int fd) : m_fd(fd) {}
    ~ReportText() { Flush(); }
    ReportText(const ReportText&) = delete;
    ReportText& operator=(const ReportText&) = delete;

    ReportText& Char(char c)
    {
        if (m_length == sizeof m_buffer)
            Flush();
        m_buffer[m_length++] = c;
        return *this;
    }

    ReportText& Str(const char* s)
    {
        while (s && *s)
            Char(*s++);
        return *this;
    }

    // %-Ns: the text, then blanks up to the width.
    ReportText& Padded(const char* s, size_t width)
    {
        const size_t length = std::strlen(s);
        Str(s);
        for (size_t i = length; i < width; ++i)
            Char(' ');
        return *this;
    }

    ReportText& Hex(uint64_t value, int width, bool upper)
    {
        const char* const digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char text[16];
        int n = 0;
        do
        {
            text[n++] = digits[value & 0xF];
            value >>= 4;
        } while (value && n < 16);
        for (int i = n; i < width; ++i)
            Char('0');
        while (n)
            Char(text[--n]);
        return *this;
    }

    // %Nd (right-aligned in blanks) or %0Nd (in zeros).
    ReportText& Dec(int64_t value, int width = 0, char fill = ' ')
    {
        char text[24];
        int n = 0;
        const bool negative = value < 0;
        uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do
        {
            text[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (negative)
            text[n++] = '-';
        for (int i = n; i < width; ++i)
            Char(fill);
        while (n)
            Char(text[--n]);
        return *this;
    }

    void Flush()
    {
        size_t done = 0;
        while (done < m_length)
        {
            const ssize_t n = write(m_fd, m_buffer + done, m_length - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        m_length = 0;
    }

private:
    int m_fd;
    char m_buffer[1024];
    size_t m_length = 0;
};

void ReportSection(ReportText& out, const char* title)
{
    static const char kRule[] = "=========================================";
    out.Str("\r\n").Str(kRule).Str("\r\n      ").Str(title).Str("\r\n").Str(kRule).Str("\r\n\r\n");
}

struct CivilTime
{
    int year, month, day, hour, minute, second;
};

CivilTime ToCivil(int64_t secondsSinceEpoch)
{
    int64_t days = secondsSinceEpoch / 86400;
    int64_t rest = secondsSinceEpoch % 86400;
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to a proleptic Gregorian date.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year,
            month,
            day,
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60)};
}

CivilTime LocalCivil(int64_t utcSeconds)
{
    return ToCivil(utcSeconds + g_state.timeZoneOffsetSeconds);
}

// "%02d/%02d/%04d %02d:%02d:%02d" in local time, seconds rounded down to even as a DOS time is.
void WriteDateText(ReportText& out, int64_t utcSeconds)
{
    const CivilTime t = LocalCivil(utcSeconds);
    if (t.year < 1980 || t.year > 2107)
        return; // outside what a DOS date holds: the text stays empty
    out.Dec(t.month, 2, '0').Char('/').Dec(t.day, 2, '0').Char('/').Dec(t.year, 4, '0').Char(' ');
    out.Dec(t.hour, 2, '0').Char(':').Dec(t.minute, 2, '0').Char(':').Dec(t.second / 2 * 2, 2, '0');
}

int64_t NowUtcSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// Appends to a bounded name, always terminated.
void AppendName(char* name, size_t& length, const char* text, size_t textLength)
{
    const size_t room = kNameCapacity - 1 - length;
    const size_t n = std::min(room, textLength);
    std::memcpy(name + length, text, n);
    length += n;
    name[length] = '\0';
}

void AppendNumber(char* name, size_t& length, int value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i)
    {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    AppendName(name, length, digits, static_cast<size_t>(width));
}

// The pattern with its time fields filled in, and ".dmp..." replaced by ".txt".
void ExpandReportFileName(const char* pattern, char name[kNameCapacity])
{
    const CivilTime t = LocalCivil(NowUtcSeconds());
    size_t length = 0;
    name[0] = '\0';
    for (const char* p = pattern; *p; ++p)
    {
        if (*p != '%' || p[1] == '\0')
        {
            AppendName(name, length, p, 1);
            continue;
        }
        switch (*++p)
        {
        case 'Y':
            AppendNumber(name, length, t.year, 4);
            break;
        case 'm':
            AppendNumber(name, length, t.month, 2);
            break;
        case 'd':
            AppendNumber(name, length, t.day, 2);
            break;
        case 'H':
            AppendNumber(name, length, t.hour, 2);
            break;
        case 'M':
            AppendNumber(name, length, t.minute, 2);
            break;
        case 'S':
            AppendNumber(name, length, t.second, 2);
            break;
        default:
            AppendName(name, length, p, 1);
            break;
        }
    }
    if (char* const dump = std::strstr(name, ".dmp"))
    {
        length = static_cast<size_t>(dump - name);
        name[length] = '\0';
        AppendName(name, length, ".txt", 4);
    }
}

// The stack frames of the fault: the faulting instruction, then the callers above it.
int FaultFrames(const CrashContext& context, void** frames, int capacity)
{
    void* all[256];
    const int total = backtrace(all, 256);
    int start = -1;
    for (int i = 0; i < total; ++i)
        if (reinterpret_cast<uintptr_t>(all[i]) == context.instructionAddress)
        {
            start = i;
            break;
        }
    if (start < 0)
    {
        // Not called on the faulting stack: only the instruction itself is known.
        frames[0] = reinterpret_cast<void*>(context.instructionAddress);
        return 1;
    }
    const int count = std::min(total - start, capacity);
    std::memcpy(frames, all + start, sizeof(void*) * static_cast<size_t>(count));
    return count;
}

void WriteLocation(ReportText& out, uintptr_t address)
{
    int section = 0;
    uintptr_t offset = 0;
    char path[512] = "";
    FindAddressModule(address, path, sizeof path, &section, &offset);
    out.Hex(static_cast<uint64_t>(section), 4, true)
        .Char(':')
        .Hex(offset, 16, true)
        .Str(" (")
        .Str(path)
        .Char(')');
}

void WriteStackWalk(ReportText& out, const CrashContext& context)
{
    void* frames[kStackWalkFrames];
    const int count = FaultFrames(context, frames, kStackWalkFrames);
    for (int i = 0; i < count; ++i)
    {
        const uintptr_t pc = reinterpret_cast<uintptr_t>(frames[i]);
        out.Hex(pc, 16, true).Str("  ");
        WriteLocation(out, pc);
        out.Str("\r\n");
    }
}

void WriteMemoryDump(ReportText& out, const CrashContext& context)
{
    ReportSection(out, "Memory Dump");
    out.Str("Memory at CS:RIP:\r\n");
    for (uintptr_t i = 0; i < 16; ++i)
    {
        uint8_t byte = 0;
        if (ReadMemorySafely(context.instructionAddress + i, &byte, 1))
            out.Hex(byte, 2, false).Char(' ');
        else
            out.Str("?? ");
    }
    out.Str("\r\n\r\nMemory at CS:RSP:\r\n");
    out.Flush();

    const uintptr_t sp = context.StackPointer();
    uintptr_t limit = sp + 4096;
    if (context.stackTop != 0 && context.stackTop < limit)
        limit = context.stackTop;

    // Lines of four 64-bit words: the address, the words, then the bytes as characters.
    char text[1000];
    size_t length = 0;
    auto put = [&text, &length](const char* s, size_t n)
    {
        std::memcpy(text + length, s, n);
        length += n;
    };
    auto putHex = [&put](uint64_t value, int width)
    {
        char digits[16];
        for (int i = width - 1; i >= 0; --i)
        {
            digits[i] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        }
        put(digits, static_cast<size_t>(width));
    };

    constexpr int kWordsPerLine = 4;
    uintptr_t address = sp;
    while (address + sizeof(uint64_t) <= limit)
    {
        uint64_t words[kWordsPerLine];
        int wordCount = 0;
        const uintptr_t lineStart = address;
        while (wordCount < kWordsPerLine && address + sizeof(uint64_t) <= limit)
        {
            if (!ReadMemorySafely(address, &words[wordCount], sizeof(uint64_t)))
            {
                out.Str("Exception encountered during stack dump.\r\n");
                return;
            }
            ++wordCount;
            address += sizeof(uint64_t);
        }
        putHex(lineStart, 16);
        put(": ", 2);
        for (int w = 0; w < wordCount; ++w)
        {
            putHex(words[w], 16);
            put(" ", 1);
        }
        const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(words);
        for (size_t b = 0; b < static_cast<size_t>(wordCount) * sizeof(uint64_t); ++b)
        {
            const char c = (bytes[b] >= 32 && bytes[b] <= 126) ? static_cast<char>(bytes[b]) : '.';
            put(&c, 1);
        }
        put("\r\n", 2);
        if (length > 850) // one more line (at most 104 characters) still fits
        {
            text[length] = '\0';
            out.Str(text);
            length = 0;
        }
    }
    text[length] = '\0';
    out.Str(text);
}

void WriteLoadedModules(ReportText& out)
{
    ReportSection(out, "Loaded Modules");
    for (int i = 0; i < ModuleSnapshotCount(); ++i)
    {
        const LoadedModule* const module = ModuleSnapshotAt(i);
        char magic[4];
        if (module->path[0] == '\0' || !ReadMemorySafely(module->base, magic, sizeof magic) ||
            std::memcmp(magic,
                        "\x7f"
                        "ELF",
                        4) != 0)
            continue;

        struct stat info
        {
        };
        const bool known = stat(module->path, &info) == 0;
        out.Hex(module->base, 16, false).Char(' ').Dec(known ? info.st_size : 0, 10).Char(' ');
        if (known)
            WriteDateText(out, info.st_mtime);
        out.Char(' ').Str(module->path).Str("\r\n");
    }
}
} // namespace

void PrepareCrashReportText()
{
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    g_state.processorCount = processors > 0 ? static_cast<int>(processors) : 1;

    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
    {
        std::strncpy(g_state.user, found->pw_name, sizeof g_state.user - 1);
        g_state.user[sizeof g_state.user - 1] = '\0';
    }

    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local))
        g_state.timeZoneOffsetSeconds = local.tm_gmtoff;

    RefreshModuleSnapshot();
}

const char* GetExceptionName(uint32_t exceptionCode)
{
    switch (exceptionCode)
    {
    case 0x80000001:
        return "GUARD_PAGE";
    case 0x80000002:
        return "DATATYPE_MISALIGNMENT";
    case 0x80000003:
        return "BREAKPOINT";
    case 0x80000004:
        return "SINGLE_STEP";
    case 0xC0000005:
        return "ACCESS_VIOLATION";
    case 0xC0000006:
        return "IN_PAGE_ERROR";
    case 0xC0000008:
        return "INVALID_HANDLE";
    case 0xC000001D:
        return "ILLEGAL_INSTRUCTION";
    case 0xC0000025:
        return "NONCONTINUABLE_EXCEPTION";
    case 0xC0000026:
        return "INVALID_DISPOSITION";
    case 0xC000008C:
        return "ARRAY_BOUNDS_EXCEEDED";
    case 0xC000008D:
        return "FLT_DENORMAL_OPERAND";
    case 0xC000008E:
        return "FLT_DIVIDE_BY_ZERO";
    case 0xC000008F:
        return "FLT_INEXACT_RESULT";
    case 0xC0000090:
        return "FLT_INVALID_OPERATION";
    case 0xC0000091:
        return "FLT_OVERFLOW";
    case 0xC0000092:
        return "FLT_STACK_CHECK";
    case 0xC0000093:
        return "FLT_UNDERFLOW";
    case 0xC0000094:
        return "INT_DIVIDE_BY_ZERO";
    case 0xC0000095:
        return "INT_OVERFLOW";
    case 0xC0000096:
        return "PRIV_INSTRUCTION";
    case 0xC00000FD:
        return "STACK_OVERFLOW";
    default:
        break;
    }
    // Signals without a Windows code carry their number in the low bits.
    switch (exceptionCode)
    {
    case 0xE0000000u | 6:
        return "ABORT";
    case 0xE0000000u | 15:
        return "TERMINATE";
    default:
        return "UNKNOWN_EXCEPTION";
    }
}

int WriteCrashReportText(const CrashContext& context, const char* fileNamePattern)
{
    char name[kNameCapacity];
    ExpandReportFileName(fileNamePattern ? fileNamePattern : "", name);
    const int fd = open(name, O_WRONLY | O_CREAT | O_APPEND | O_DSYNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;

    {
        ReportText out(fd);
        ReportSection(out, "QMVZ Error Report");
        uint32_t version[kCrashReportVersionCount];
        GetCrashReportVersion(version);
        out.Str("QMVZ ").Dec(version[1]).Char('.').Dec(version[2]).Dec(version[3]);
        out.Str(" Build ").Dec(version[4]).Str("\r\n\r\n");

        out.Padded("Error Time", 15).Str(": ");
        WriteDateText(out, NowUtcSeconds());
        out.Str("\r\n");
        out.Padded("User", 15).Str(": ").Str(g_state.user).Str("\r\n");
        out.Padded("CPU", 15).Str(": ").Dec(g_state.processorCount).Str(" processor(s), type ");
        out.Dec(kProcessorTypeX8664).Str(".\r\n");
        struct sysinfo memory
        {
        };
        uint64_t totalBytes = 0;
        if (sysinfo(&memory) == 0)
            totalBytes = static_cast<uint64_t>(memory.totalram) * memory.mem_unit;
        out.Padded("Memory", 15).Str(": ").Dec(static_cast<int64_t>((totalBytes + 0xFFFFF) >> 20));
        out.Str(" MBytes physical memory.\r\n");

        ReportSection(out, "Exception Information");
        out.Str("Exception code: ").Hex(context.exceptionCode, 8, true).Char(' ');
        out.Str(GetExceptionName(context.exceptionCode)).Str("\r\n");
        int section = 0;
        uintptr_t offset = 0;
        char path[512] = "";
        FindAddressModule(context.instructionAddress, path, sizeof path, &section, &offset);
        out.Str("Fault address:  ").Hex(context.instructionAddress, 16, true).Char(' ');
        out.Hex(static_cast<uint64_t>(section), 2, true).Char(':').Hex(offset, 16, true).Char(' ');
        out.Str(path).Str("\r\n");

        if (context.exceptionCode == 0xC0000005 && context.hasAccessInfo)
        {
            out.Str("\r\n").Str(context.accessWasWrite ? "Write to" : "Read from").Str(" location ");
            out.Hex(context.dataAddress, 16, false).Str(" caused an access violation\r\n");
        }

        ReportSection(out, "Registers");
        for (int i = 0; i < CrashContext::kRegisterCount; ++i)
        {
            out.Padded(kCrashRegisterNames[i], 3).Char('=').Hex(context.registers[i], 16, false);
            out.Str(i % 4 == 3 || i + 1 == CrashContext::kRegisterCount ? "\r\n" : " ");
        }

        // Without the module list nothing below can be placed: the report ends here.
        if (ModuleSnapshotCount() > 0)
        {
            ReportSection(out, "Stack Walk");
            WriteStackWalk(out, context);
            WriteMemoryDump(out, context);
            WriteLoadedModules(out);
            out.Str("\r\n");
        }
    }
    return close(fd) == 0 ? 1 : 0;
}

bool FindAddressModule(uintptr_t address, char* path, size_t capacity, int* section, uintptr_t* offset)
{
    const LoadedModule* const module = FindModuleOfAddress(address, section, offset);
    if (!module)
        return false;
    if (path && capacity > 0)
    {
        const size_t n = std::min(capacity - 1, std::strlen(module->path));
        std::memcpy(path, module->path, n);
        path[n] = '\0';
    }
    return true;
}

void CollectReturnAddresses(const CrashContext& context, uintptr_t table[kCrashReturnAddressCount],
                            int* count, int* furtherCount)
{
    *count = 0;
    *furtherCount = 0;
    void* frames[kCrashReturnAddressCount + kMaxFurtherFrames + 1];
    const int total = FaultFrames(context, frames, kCrashReturnAddressCount + kMaxFurtherFrames + 1);
    for (int i = 0; i < total; ++i)
    {
        if (*count < kCrashReturnAddressCount)
        {
            table[(*count)++] = reinterpret_cast<uintptr_t>(frames[i]);
            continue;
        }
        if (++*furtherCount > kMaxFurtherFrames)
            break;
    }
}
