// Stack capture over the C library's backtrace and symbol lookup over the dynamic loader,
// standing in for the debugging library the heap diagnostics were written against.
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
bool Readable(const void* address, size_t size)
{
    // process_vm_readv reports EFAULT instead of faulting on unreadable memory.
    char probe[16];
    iovec local{probe, size < sizeof probe ? size : sizeof probe};
    iovec remote{const_cast<void*>(address), local.iov_len};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(local.iov_len);
}

size_t Append(char* text, size_t size, size_t used, const char* piece)
{
    while (*piece && used + 1 < size)
    {
        text[used++] = *piece++;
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
    if (!object || !buffer || size == 0 || !Readable(object, sizeof(void*)))
    {
        return false;
    }
    const void* const* table = *static_cast<const void* const* const*>(object);
    if (!table || !Readable(table - 1, 2 * sizeof(void*)))
    {
        return false;
    }
    // The first virtual function must lie in a loaded object's code.
    Dl_info entryInfo{};
    if (!dladdr(table[0], &entryInfo))
    {
        return false;
    }
    // The slot before the table holds the type's run-time type record: its second word is the name.
    const void* const* typeRecord = static_cast<const void* const*>(table[-1]);
    if (!typeRecord || !Readable(typeRecord, 2 * sizeof(void*)))
    {
        return false;
    }
    const char* mangled = static_cast<const char*>(typeRecord[1]);
    if (!mangled || !Readable(mangled, 1))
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
