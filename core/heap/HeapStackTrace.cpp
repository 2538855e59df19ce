// Stack capture over the C library's backtrace and symbol lookup over the dynamic loader, for
// the heap diagnostics' allocation records and leak reports.
#include "core/heap/HeapStackTrace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/uio.h>
#include <unistd.h>

namespace QN::Allocator
{
namespace
{
bool SafeRead(const void* address, void* out, size_t size)
{
    // process_vm_readv reports EFAULT instead of faulting on unreadable memory.
    iovec local{out, size};
    iovec remote{const_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

size_t Append(char* text, size_t size, size_t used, const char* fragment)
{
    while (*fragment && used + 1 < size)
    {
        text[used++] = *fragment++;
    }
    if (size)
    {
        text[used] = '\0';
    }
    return used;
}
} // namespace

size_t CaptureStack(void** buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
    {
        return 0;
    }
    void* frames[kMaxStackDepth + 1];
    const int got = backtrace(frames, static_cast<int>(kMaxStackDepth + 1));
    size_t count = 0;
    for (int i = 1; i < got && count + 1 < capacity && count < kMaxStackDepth; ++i)
    {
        buffer[count++] = frames[i];
    }
    buffer[count] = nullptr;
    return count;
}

size_t DescribeStack(void* const* addresses, size_t count, char* text, size_t size)
{
    if (!text || size == 0)
    {
        return 0;
    }
    text[0] = '\0';
    size_t used = 0;
    char entry[512];
    for (size_t i = 0; i < count && addresses[i]; ++i)
    {
        Dl_info info{};
        if (dladdr(addresses[i], &info) && info.dli_sname)
        {
            const long displacement = static_cast<long>(static_cast<const char*>(addresses[i]) -
                                                        static_cast<const char*>(info.dli_saddr));
            std::snprintf(entry, sizeof entry, "%s() + %ld", info.dli_sname, displacement);
        }
        else
        {
            std::snprintf(entry, sizeof entry, "0x%016llx",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(addresses[i])));
        }
        if (i > 0)
        {
            used = Append(text, size, used, " ");
        }
        used = Append(text, size, used, entry);
    }
    return used;
}

bool GetClassName(const void* object, char* buffer, size_t size)
{
    if (!object || !buffer || size == 0)
    {
        return false;
    }
    const void* table = nullptr;
    if (!SafeRead(object, &table, sizeof table) || !table)
    {
        return false;
    }
    // The slot before the table holds the type's run-time type record; the first slot a function.
    const void* slots[2] = {};
    if (!SafeRead(static_cast<const void* const*>(table) - 1, slots, sizeof slots))
    {
        return false;
    }
    Dl_info entryInfo{};
    if (!slots[1] || !dladdr(slots[1], &entryInfo))
    {
        return false;
    }
    const void* typeRecord[2] = {};
    if (!slots[0] || !SafeRead(slots[0], typeRecord, sizeof typeRecord) || !typeRecord[1])
    {
        return false;
    }
    char mangled[256];
    size_t length = 0;
    const char* name = static_cast<const char*>(typeRecord[1]);
    while (length + 1 < sizeof mangled && SafeRead(name + length, &mangled[length], 1) && mangled[length])
    {
        ++length;
    }
    mangled[length] = '\0';
    if (length == 0)
    {
        return false;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::snprintf(buffer, size, "%s", status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return true;
}

size_t FormatLocation(const char* file, int line, const char* function, char* buffer, size_t size)
{
    if (!buffer || size == 0)
    {
        return 0;
    }
    buffer[0] = '\0';
    size_t used = 0;
    if (file)
    {
        const char* base = file;
        for (const char* c = file; *c; ++c)
        {
            if (*c == '\\' || *c == '/')
            {
                base = c + 1;
            }
        }
        char number[16];
        std::snprintf(number, sizeof number, "%d", line);
        used = Append(buffer, size, used, base);
        used = Append(buffer, size, used, ", ");
        used = Append(buffer, size, used, number);
    }
    if (function)
    {
        if (file)
        {
            used = Append(buffer, size, used, ", ");
        }
        used = Append(buffer, size, used, function);
    }
    return used;
}
} // namespace QN::Allocator
