// Allocation hooks for the file system's whole-file buffers that count their calls.
#pragma once

#include "files/fs/FileSystem.h"

#include <cstddef>
#include <new>
#include <string>

struct CountingFileHooks
{
    static inline int allocations = 0;
    static inline int frees = 0;
    static inline std::string lastTag;

    // Installs the hooks with the counts at zero; the test's fixture takes them out again.
    static void Install()
    {
        allocations = 0;
        frees = 0;
        lastTag.clear();
        FileSystem::SetAllocationHooks(
            [](size_t bytes, const char* tag) -> void*
            {
                ++allocations;
                lastTag = tag;
                return ::operator new(bytes);
            },
            [](void* p)
            {
                ++frees;
                ::operator delete(p);
            });
    }
};
