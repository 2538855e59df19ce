// The loaded-module snapshot over dl_iterate_phdr.
#include "platform/ModuleMap.h"

#include <algorithm>
#include <cstring>
#include <link.h>
#include <unistd.h>

namespace
{
constexpr int kMaxModules = 256;

LoadedModule g_modules[kMaxModules];
int g_moduleCount = 0;

int AddModule(dl_phdr_info* info, size_t, void* data)
{
    int& count = *static_cast<int*>(data);
    if (count >= kMaxModules)
        return 1;

    LoadedModule module{};
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum && module.segmentCount < LoadedModule::kMaxSegments; ++i)
    {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        LoadedModule::Segment& segment = module.segments[module.segmentCount++];
        segment.start = info->dlpi_addr + ph.p_vaddr;
        segment.memorySize = ph.p_memsz;
        segment.fileSize = ph.p_filesz;
        lowest = std::min(lowest, segment.start);
    }
    if (module.segmentCount == 0)
        return 0;
    module.base = lowest;

    const char* name = info->dlpi_name;
    if (name == nullptr || name[0] == '\0')
    {
        // The executable itself reports no name.
        const ssize_t n = readlink("/proc/self/exe", module.path, sizeof module.path - 1);
        module.path[n > 0 ? n : 0] = '\0';
    }
    else
    {
        std::strncpy(module.path, name, sizeof module.path - 1);
    }
    g_modules[count++] = module;
    return 0;
}
} // namespace

void RefreshModuleSnapshot()
{
    int count = 0;
    dl_iterate_phdr(AddModule, &count);
    std::sort(g_modules, g_modules + count,
              [](const LoadedModule& a, const LoadedModule& b) { return a.base < b.base; });
    g_moduleCount = count;
}

int ModuleSnapshotCount()
{
    return g_moduleCount;
}

const LoadedModule* ModuleSnapshotAt(int index)
{
    return index >= 0 && index < g_moduleCount ? &g_modules[index] : nullptr;
}

const LoadedModule* FindModuleOfAddress(uintptr_t address, int* segmentNumber, uintptr_t* offset)
{
    for (int m = 0; m < g_moduleCount; ++m)
    {
        const LoadedModule& module = g_modules[m];
        for (int s = 0; s < module.segmentCount; ++s)
        {
            const LoadedModule::Segment& segment = module.segments[s];
            const size_t extent = std::max(segment.memorySize, segment.fileSize);
            if (address >= segment.start && address - segment.start <= extent)
            {
                if (segmentNumber)
                    *segmentNumber = s + 1;
                if (offset)
                    *offset = address - segment.start;
                return &module;
            }
        }
    }
    return nullptr;
}
