// Storage for the process-wide version values; atomics because readers on other threads may
// look before or while the main thread writes them.
#include "core/text/ProcessInfo.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<uint32_t> g_version[kCrashReportVersionCount];
} // namespace

void SetCrashReportVersion(uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4)
{
    const uint32_t values[] = {v0, v1, v2, v3, v4};
    for (int i = 0; i < kCrashReportVersionCount; ++i)
        g_version[i].store(values[i], std::memory_order_release);
}

void GetCrashReportVersion(uint32_t (&values)[kCrashReportVersionCount])
{
    for (int i = 0; i < kCrashReportVersionCount; ++i)
        values[i] = g_version[i].load(std::memory_order_acquire);
}

const char* FileNameFromPath(const char* path)
{
    if (!path)
        return nullptr;
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}
