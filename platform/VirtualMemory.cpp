// Address-space primitives over mmap: a reservation is a PROT_NONE mapping, committing makes
// pages read-write, decommitting drops their backing and protects them again.
#include "platform/VirtualMemory.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform
{
size_t GetPageSize()
{
    static const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return pageSize;
}

void* ReserveAddressSpace(size_t size)
{
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void* ReserveAndCommit(size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool CommitPages(void* address, size_t size)
{
    return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitPages(void* address, size_t size)
{
    if (madvise(address, size, MADV_DONTNEED) != 0)
    {
        return false;
    }
    return mprotect(address, size, PROT_NONE) == 0;
}

bool ReleaseAddressSpace(void* address, size_t size)
{
    return munmap(address, size) == 0;
}

bool IsReservedOnly(const void* address)
{
    // The mapping list is read with plain system calls: this runs inside the allocators.
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    const uintptr_t target = reinterpret_cast<uintptr_t>(address);
    char buffer[4096];
    char line[512];
    size_t lineLength = 0;
    bool reservedOnly = false;
    bool done = false;
    ssize_t got = 0;
    while (!done && (got = read(fd, buffer, sizeof buffer)) > 0)
    {
        for (ssize_t i = 0; i < got && !done; ++i)
        {
            if (buffer[i] != '\n')
            {
                if (lineLength + 1 < sizeof line)
                {
                    line[lineLength++] = buffer[i];
                }
                continue;
            }
            line[lineLength] = '\0';
            lineLength = 0;
            unsigned long long begin = 0;
            unsigned long long end = 0;
            char perms[5] = {};
            if (std::sscanf(line, "%llx-%llx %4s", &begin, &end, perms) == 3 && target >= begin &&
                target < end)
            {
                reservedOnly = perms[0] == '-' && perms[1] == '-' && perms[2] == '-';
                done = true;
            }
        }
    }
    close(fd);
    return reservedOnly;
}
} // namespace Platform
