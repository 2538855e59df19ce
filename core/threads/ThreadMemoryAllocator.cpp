// Job memory through operator new[]; alignment is kept (the slot table wants 128 bytes).
#include "core/threads/ThreadMemoryAllocator.h"

namespace
{
void* ArrayNew(size_t size)
{
    return ::operator new[](size, std::nothrow);
}
} // namespace

void* ThreadMemoryAllocator::AllocateAligned(size_t size, const char*, uint32_t, size_t alignment, size_t)
{
    return QN::Allocator::AlignedBlockHelper::Allocate(&ArrayNew, size, alignment);
}

void* ThreadMemoryAllocator::Allocate(size_t size, const char*, uint32_t)
{
    return QN::Allocator::AlignedBlockHelper::Allocate(&ArrayNew, size, 16);
}

void ThreadMemoryAllocator::Free(void* block, size_t)
{
    if (block)
    {
        ::operator delete[](QN::Allocator::AlignedBlockHelper::RawPointer(block));
    }
}

ThreadMemoryAllocator& ThreadMemoryAllocator::Instance()
{
    static ThreadMemoryAllocator allocator;
    return allocator;
}
