// The probe over Linux: processor count from the scheduler affinity, clock from cpufreq or
// /proc/cpuinfo (or a short time-stamp-counter measurement), no compatibility layer.
#include "core/system/SystemProbe.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace
{
constexpr size_t kNameBufferSize = 49;

uint64_t ReadUnsignedFile(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (f == nullptr)
    {
        return 0;
    }
    unsigned long long value = 0;
    if (std::fscanf(f, "%llu", &value) != 1)
    {
        value = 0;
    }
    std::fclose(f);
    return value;
}

// Reads one "key : value" line of /proc/cpuinfo into `out`.
bool ReadCpuInfo(const char* key, char* out, size_t size)
{
    FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (f == nullptr)
    {
        return false;
    }
    char line[512];
    bool found = false;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof(line), f))
    {
        if (std::strncmp(line, key, keyLength) == 0)
        {
            const char* colon = std::strchr(line, ':');
            if (colon)
            {
                ++colon;
                while (*colon == ' ' || *colon == '\t')
                {
                    ++colon;
                }
                std::snprintf(out, size, "%s", colon);
                const size_t n = std::strlen(out);
                if (n && out[n - 1] == '\n')
                {
                    out[n - 1] = '\0';
                }
                found = true;
            }
            break;
        }
    }
    std::fclose(f);
    return found;
}

class HostProcessorKit final : public IProcessorKit
{
public:
    void Identify(ProcessorRecord& record, uint32_t measureMs) override
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        int count = 0;
        if (sched_getaffinity(0, sizeof(set), &set) == 0)
        {
            count = CPU_COUNT(&set);
        }
        if (count <= 0)
        {
            const long online = sysconf(_SC_NPROCESSORS_ONLN);
            count = online > 0 ? static_cast<int>(online) : 1;
        }
        record.logicalCount = static_cast<uint32_t>(count);
        if (record.name)
        {
            ReadCpuInfo("model name", record.name, kNameBufferSize);
        }
        record.clockKHz = ReadUnsignedFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        if (record.clockKHz == 0)
        {
            char mhz[64] = {};
            if (ReadCpuInfo("cpu MHz", mhz, sizeof(mhz)))
            {
                record.clockKHz = static_cast<uint64_t>(std::strtod(mhz, nullptr) * 1000.0);
            }
        }
        if (record.clockKHz == 0)
        {
            record.clockKHz = MeasureClockKHz(measureMs);
        }
    }

private:
    static uint64_t MeasureClockKHz(uint32_t measureMs)
    {
#if defined(__x86_64__) || defined(__i386__)
        // A short window is enough for a kHz figure; the full 500 ms would stall every start-up.
        const uint32_t window = measureMs < 50 ? measureMs : 50;
        const auto start = std::chrono::steady_clock::now();
        const uint64_t t0 = __rdtsc();
        std::this_thread::sleep_for(std::chrono::milliseconds(window));
        const uint64_t t1 = __rdtsc();
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        return us > 0 ? (t1 - t0) * 1000 / static_cast<uint64_t>(us) : 0;
#else
        (void)measureMs;
        return 0;
#endif
    }
};

struct ProbeState
{
    std::atomic<bool> probed{false};
    char name[kNameBufferSize] = {};
    ProcessorRecord record;
    bool compatibilityLayer = false;
    bool fullscreenEntryPoints = false;
    bool fullscreenFallback = false;
    std::atomic<uint32_t> runs{0};
};

ProbeState g_probe;
std::mutex g_debugOutputLock;
} // namespace

template <> IProcessorKit& DefaultService<IProcessorKit>()
{
    static HostProcessorKit hostKit;
    return hostKit;
}

void ProbeSystem()
{
    std::memset(g_probe.name, 0, sizeof(g_probe.name));
    g_probe.record = ProcessorRecord{};
    g_probe.record.name = g_probe.name;
    GetService<IProcessorKit>().Identify(g_probe.record, 500);
    g_probe.name[kNameBufferSize - 1] = '\0';
    g_probe.record.name = g_probe.name;
    g_probe.probed.store(true);
    g_probe.runs.fetch_add(1);

    // The layer counts only when its text is exactly "MacOSX": the first seven bytes with the
    // terminator must match.
    g_probe.compatibilityLayer = false;
    g_probe.fullscreenEntryPoints = false;
    IHostLayer* layer = ServiceSlot<IHostLayer>::GetInstalled();
    const char* os = layer ? layer->GetOsText() : nullptr;
    if (os && std::strncmp(os, "MacOSX", 7) == 0)
    {
        g_probe.compatibilityLayer = true;
        g_probe.fullscreenEntryPoints = layer->HasFullscreenEntryPoints();
    }
}

bool IsSystemProbed()
{
    return g_probe.probed.load();
}

void ResetSystemProbe()
{
    g_probe.probed.store(false);
}

uint32_t GetProbeRunCount()
{
    return g_probe.runs.load();
}

uint32_t GetProcessorCount()
{
    if (!IsSystemProbed())
    {
        ProbeSystem();
    }
    return g_probe.record.logicalCount;
}

const ProcessorRecord& GetProcessorRecord()
{
    return g_probe.record;
}

const char* GetProcessorName()
{
    return g_probe.name;
}

bool IsCompatibilityLayer()
{
    return g_probe.compatibilityLayer;
}

uint32_t GetTotalPhysicalMemoryMB()
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
    {
        return 0;
    }
    const unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
    return static_cast<uint32_t>(bytes >> 20);
}

uint32_t GetProcessorSpeedMHz()
{
    const uint64_t khz = ReadUnsignedFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (khz)
    {
        return static_cast<uint32_t>(khz / 1000);
    }
    char mhz[64] = {};
    return ReadCpuInfo("cpu MHz", mhz, sizeof(mhz)) ? static_cast<uint32_t>(std::strtod(mhz, nullptr)) : 0;
}

void GetOsVersion(uint32_t& major, uint32_t& minor)
{
    major = 0;
    minor = 0;
    struct utsname name;
    if (uname(&name) == 0)
    {
        unsigned a = 0;
        unsigned b = 0;
        if (std::sscanf(name.release, "%u.%u", &a, &b) == 2)
        {
            major = a;
            minor = b;
        }
    }
}

void DebugOutput(const char* text)
{
    std::lock_guard<std::mutex> lock(g_debugOutputLock);
    std::fputs(text ? text : "", stderr);
}

void StartFullscreen(bool flag)
{
    IHostLayer* layer = ServiceSlot<IHostLayer>::GetInstalled();
    if (g_probe.compatibilityLayer && g_probe.fullscreenEntryPoints && layer)
    {
        layer->StartFullscreen(flag);
        return;
    }
    g_probe.fullscreenFallback = flag;
}

bool SetFullscreen(bool flag)
{
    IHostLayer* layer = ServiceSlot<IHostLayer>::GetInstalled();
    if (g_probe.compatibilityLayer && g_probe.fullscreenEntryPoints && layer)
    {
        return layer->SetFullscreen(flag) != 0;
    }
    g_probe.fullscreenFallback = flag;
    return flag;
}

bool IsFullscreen()
{
    IHostLayer* layer = ServiceSlot<IHostLayer>::GetInstalled();
    if (g_probe.compatibilityLayer && g_probe.fullscreenEntryPoints && layer)
    {
        return layer->IsFullscreen() != 0;
    }
    return g_probe.fullscreenFallback;
}
