// The machine survey's probes over POSIX, sysfs, procfs, <cpuid.h> and SDL2.
#include "platform/system/MachineProbes.h"

#include "platform/d3d9/GlHeaders.h"

#include <SDL.h>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define QM_HAS_CPUID 1
#endif

namespace plat
{

const char* const kDeveloperKeyFileName = "Brightwell Realms.key";

namespace
{
std::string g_keyFolder;

std::string KeyPath()
{
    return g_keyFolder.empty() ? std::string() : g_keyFolder + "/" + kDeveloperKeyFileName;
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool ParseDecimal(const std::string& text, uint32_t& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t result = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + static_cast<uint64_t>(c - '0');
    }
    if (result > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(result);
    return true;
}

bool ReadLines(const char* path, std::vector<std::string>& lines)
{
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr)
    {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    std::fclose(file);
    return true;
}

} // namespace

bool FindKeyValue(const std::string& text, const std::string& name, uint32_t& value)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t equals = line.find('=');
        if (equals != std::string::npos && line.compare(0, equals, name) == 0 && equals == name.size())
            return ParseDecimal(line.substr(equals + 1), value);
    }
    return false;
}

std::string ReplaceKeyValue(const std::string& text, const std::string& name, uint32_t value)
{
    std::istringstream lines(text);
    std::string line;
    std::string out;
    bool written = false;
    const std::string entry = name + "=" + std::to_string(value);
    while (std::getline(lines, line))
    {
        const size_t equals = line.find('=');
        if (!written && equals == name.size() && line.compare(0, equals, name) == 0)
        {
            out += entry + "\n";
            written = true;
            continue;
        }
        out += line + "\n";
    }
    if (!written)
        out += entry + "\n";
    return out;
}

bool MachineProbes::ReadKeyValue(const std::string& name, uint32_t& value)
{
    std::string text;
    const std::string path = KeyPath();
    return !path.empty() && ReadWholeFile(path, text) && FindKeyValue(text, name, value);
}

void MachineProbes::WriteKeyValue(const std::string& name, uint32_t value)
{
    std::string text;
    const std::string path = KeyPath();
    if (path.empty() || !ReadWholeFile(path, text))
        return; // the key is never created here
    const std::string updated = ReplaceKeyValue(text, name, value);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr)
        return;
    std::fwrite(updated.data(), 1, updated.size(), file);
    std::fflush(file);
    if (ftruncate(fileno(file), static_cast<off_t>(updated.size())) != 0)
    {
        // A longer file keeps stale bytes past the end; the next read still finds the value first.
    }
    std::fclose(file);
}

uint32_t MachineProbes::GetCurrentTime()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

std::vector<std::string> MachineProbes::ReadVerinfoLines()
{
    std::vector<std::string> lines;
    if (!ReadLines("verinfo", lines))
        ReadLines("client/verinfo", lines);
    return lines;
}

bool MachineProbes::GetOsVersion(uint32_t& major, uint32_t& minor, uint32_t& build)
{
    utsname name{};
    if (uname(&name) != 0)
        return false;
    unsigned long parts[3] = {0, 0, 0};
    const char* cursor = name.release;
    for (int i = 0; i < 3 && *cursor != '\0'; ++i)
    {
        char* end = nullptr;
        parts[i] = std::strtoul(cursor, &end, 10);
        if (end == cursor)
            break;
        cursor = end;
        if (*cursor != '.')
            break;
        ++cursor;
    }
    major = static_cast<uint32_t>(parts[0]);
    minor = static_cast<uint32_t>(parts[1]);
    build = static_cast<uint32_t>(parts[2]);
    return true;
}

uint64_t MachineProbes::GetPhysicalMemoryBytes()
{
    struct sysinfo info
    {
    };
    if (sysinfo(&info) != 0)
        return 0;
    return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

bool MachineProbes::GetDesktop(uint32_t& width, uint32_t& height, uint32_t& depth)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false; // no window layer: nothing to ask
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    width = static_cast<uint32_t>(mode.w);
    height = static_cast<uint32_t>(mode.h);
    depth = SDL_BITSPERPIXEL(mode.format); // one plane
    return true;
}

std::string MachineProbes::GetDirectXVersionValue()
{
    return {};
}

uint32_t MachineProbes::RunDirectXProbe()
{
    return 0;
}

bool MachineProbes::HasDvdDrive()
{
    std::vector<std::string> lines;
    if (!ReadLines("/proc/sys/dev/cdrom/info", lines))
        return false;
    for (const std::string& line : lines)
    {
        if (line.rfind("Can read DVD:", 0) == 0)
            return line.find('1') != std::string::npos;
    }
    return false;
}

uint32_t MachineProbes::GetProcessorType()
{
    return 586;
}

bool MachineProbes::CpuId(uint32_t leaf, CpuIdWords& words)
{
#ifdef QM_HAS_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(leaf, &a, &b, &c, &d) == 0)
        return false;
    words = {a, b, c, d};
    return true;
#else
    (void)leaf;
    (void)words;
    return false;
#endif
}

uint32_t MachineProbes::GetKernelCpuMHz()
{
    std::vector<std::string> lines;
    if (ReadLines("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", lines) && !lines.empty())
    {
        uint32_t kiloHertz = 0;
        if (ParseDecimal(lines[0], kiloHertz) && kiloHertz >= 1000)
            return kiloHertz / 1000;
    }
    lines.clear();
    if (ReadLines("/proc/cpuinfo", lines))
    {
        for (const std::string& line : lines)
        {
            if (line.rfind("cpu MHz", 0) == 0)
            {
                const size_t colon = line.find(':');
                if (colon != std::string::npos)
                    return static_cast<uint32_t>(std::strtod(line.c_str() + colon + 1, nullptr));
            }
        }
    }
    return 0;
}

uint32_t MachineProbes::MeasureCpuMHz()
{
#ifdef QM_HAS_CPUID
    using Clock = std::chrono::steady_clock;
    std::this_thread::yield();
    const Clock::time_point start = Clock::now();
    const uint64_t stampStart = __rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const uint64_t stampEnd = __rdtsc();
    const Clock::time_point end = Clock::now();
    const uint64_t micros =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count());
    return micros == 0 ? 0 : static_cast<uint32_t>((stampEnd - stampStart) / micros);
#else
    return 0;
#endif
}

uint32_t MachineProbes::GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

AdapterQuery MachineProbes::ReadAdapter0(std::string& description, uint32_t& vendorId, uint32_t& deviceId)
{
    // The renderer's own context answers; making a second adapter object here would start
    // another context on the main thread, under the renderer's feet.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GL_GetCurrentContext() == nullptr)
        return AdapterQuery::kNoDirect3D;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr)
        return AdapterQuery::kNoIdentifier;
    description = renderer;
    std::vector<std::string> lines;
    uint32_t ids[2] = {0, 0};
    const char* const files[2] = {"/sys/class/drm/card0/device/vendor", "/sys/class/drm/card0/device/device"};
    for (int i = 0; i < 2; ++i)
    {
        lines.clear();
        if (ReadLines(files[i], lines) && !lines.empty())
            ids[i] = static_cast<uint32_t>(std::strtoul(lines[0].c_str(), nullptr, 16));
    }
    vendorId = ids[0];
    deviceId = ids[1];
    return AdapterQuery::kFound;
}

void SetDeveloperKeyFolder(const std::string& folder)
{
    g_keyFolder = folder;
}

} // namespace plat
