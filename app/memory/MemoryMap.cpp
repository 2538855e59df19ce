// The address-space dump: the process's mappings, with the gaps between them as free regions,
// written with the protection values and names of the Windows memory map the report was made for.
#include "app/memory/MemoryMap.h"

#include <cstdio>
#include <cstring>

namespace
{
struct ProtectionName
{
    unsigned bit;
    const char* name;
};
constexpr ProtectionName kProtectionNames[] = {
    {0x100, ",Guard"},       {0x10, ",Execute"},           {0x08, ",write copy"},
    {0x01, ",NoAccess"},     {0x02, ",ReadOnly"},          {0x04, ",ReadWrite"},
    {0x20, ",execute read"}, {0x40, ",execute ReadWrite"}, {0x80, ",execute write copy"},
    {0x200, ",no cache"},    {0x400, ",write combine"},
};

unsigned ProtectionOf(const char* perms)
{
    const bool r = perms[0] == 'r';
    const bool w = perms[1] == 'w';
    const bool x = perms[2] == 'x';
    const bool shared = perms[3] == 's';
    if (x)
    {
        return w ? (shared ? 0x40 : 0x80) : (r ? 0x20 : 0x10);
    }
    if (w)
    {
        return shared ? 0x04 : 0x04;
    }
    return r ? 0x02 : 0x01;
}

void WriteRegion(std::FILE* file, unsigned long long base, unsigned long long end, const char* state,
                 unsigned protection)
{
    std::fprintf(file, "%llu,%llu,%llu,%s,%u", base, end, end - base, state, protection);
    for (const ProtectionName& p : kProtectionNames)
    {
        if (protection & p.bit)
        {
            std::fputs(p.name, file);
        }
    }
    std::fputs("\n", file);
}
} // namespace

bool DumpMemoryMap(const char* fileName)
{
    std::FILE* file = std::fopen(fileName, "w");
    if (!file)
    {
        return false;
    }
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    unsigned long long previousEnd = 0;
    char line[512];
    while (maps && std::fgets(line, sizeof line, maps))
    {
        unsigned long long begin = 0;
        unsigned long long end = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%llx-%llx %4s", &begin, &end, perms) != 3)
        {
            continue;
        }
        if (begin > previousEnd)
        {
            WriteRegion(file, previousEnd, begin, "free", 0);
        }
        const bool reserved = std::strncmp(perms, "---", 3) == 0;
        WriteRegion(file, begin, end, reserved ? "reserved" : "committed",
                    reserved ? 0 : ProtectionOf(perms));
        previousEnd = end;
    }
    if (maps)
    {
        std::fclose(maps);
    }
    return std::fclose(file) == 0;
}
