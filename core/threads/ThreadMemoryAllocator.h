// The job system's allocator as the thread manager installs it: blocks from the global array
// operator new, so job memory follows the program's allocation routing.
#pragma once

#include "core/threads/CoreAllocator.h"

class ThreadMemoryAllocator final : public QN::Allocator::IJobAllocator
{
public:
    void* AllocateAligned(size_t size, const char* name, uint32_t flags, size_t alignment,
                          size_t alignmentOffset) override;
    void* Allocate(size_t size, const char* name, uint32_t flags) override;
    void Free(void* block, size_t size) override;

    static ThreadMemoryAllocator& Instance();
};
