// System services of the engine over the process clock and the C library.
#include "engine/core/NiSystem.h"

#include "platform/window/MessageBox.h"

#include "core/threads/Clock.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
void NoAllocationHook() {}

std::atomic<NiLongLivedAllocationFunction> s_beginLongLived{&NoAllocationHook};
std::atomic<NiLongLivedAllocationFunction> s_endLongLived{&NoAllocationHook};
std::atomic<bool> s_systemStrictEndian{false};
} // namespace

uint64_t NiGetPerformanceFrequency()
{
    return 1000000;
}

uint32_t NiGetPerformanceCounter()
{
    return static_cast<uint32_t>(GetService<IClock>().MonotonicUs());
}

double NiGetCurrentTimeInSec()
{
    static const uint64_t start = GetService<IClock>().MonotonicUs();
    const uint64_t now = GetService<IClock>().MonotonicUs();
    return now >= start ? static_cast<double>(now - start) / static_cast<double>(NiGetPerformanceFrequency())
                        : 0.0;
}

int NiSprintf(char* buffer, size_t bufferSize, size_t count, const char* format, ...)
{
    if (buffer == nullptr || bufferSize == 0)
    {
        return 0;
    }
    size_t limit = bufferSize;
    if (count != kNiTruncate && count + 1 < limit)
    {
        limit = count + 1;
    }
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(buffer, limit, format, args);
    va_end(args);
    if (wanted < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(wanted) < limit ? wanted : static_cast<int>(limit - 1);
}

bool NiGetStrictEndian()
{
    return s_systemStrictEndian.load(std::memory_order_relaxed);
}

void NiSetStrictEndian(bool strict)
{
    s_systemStrictEndian.store(strict, std::memory_order_relaxed);
}

void NiSetLongLivedAllocationFunctions(NiLongLivedAllocationFunction begin, NiLongLivedAllocationFunction end)
{
    s_beginLongLived.store(begin ? begin : &NoAllocationHook);
    s_endLongLived.store(end ? end : &NoAllocationHook);
}

void NiBeginLongLivedAllocation()
{
    s_beginLongLived.load()();
}

void NiEndLongLivedAllocation()
{
    s_endLongLived.load()();
}

int NiMessageBox(const char* text, const char* caption)
{
    plat::MessageBox(0, text ? text : "", caption ? caption : "", MB_OK);
    return 0;
}

namespace
{
int DefaultMessageBoxHook(const char* text, const char* caption, unsigned int)
{
    return NiMessageBox(text, caption);
}

std::atomic<NiMessageBoxHookFunction> s_messageBoxHook{&DefaultMessageBoxHook};
} // namespace

void NiSetMessageBoxHook(NiMessageBoxHookFunction hook)
{
    s_messageBoxHook.store(hook);
}

NiMessageBoxHookFunction NiGetMessageBoxHook()
{
    return s_messageBoxHook.load();
}

void NiReportContentError(const char* text, const char* caption)
{
    if (NiMessageBoxHookFunction hook = s_messageBoxHook.load())
    {
        hook(text, caption, 0);
    }
}
