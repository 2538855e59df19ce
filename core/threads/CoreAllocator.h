// The allocator interface of the core libraries and the one process-wide allocator through
// which the job system takes all of its memory.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace QN::Allocator
{
struct AllocationTag
{
    const char* name = nullptr;
    const char* file = nullptr;
    int line = 0;
};

class ICoreAllocator
{
public:
    virtual ~ICoreAllocator() = default;
    virtual void* AllocateAligned(size_t size, const char* name, uint32_t flags, size_t alignment,
                                  size_t alignmentOffset) = 0;
    virtual void* Allocate(size_t size, const char* name, uint32_t flags) = 0;
    virtual void Free(void* block, size_t size) = 0;
    virtual void* AllocateAlignedTagged(size_t size, const AllocationTag& tag, uint32_t flags,
                                        size_t alignment, size_t alignmentOffset)
    {
        return AllocateAligned(size, tag.name, flags, alignment, alignmentOffset);
    }
    virtual void* AllocateTagged(size_t size, const AllocationTag& tag, uint32_t flags)
    {
        return Allocate(size, tag.name, flags);
    }
};

// Aligned blocks carved from plain allocations: the raw pointer sits just before the block.
class AlignedBlockHelper
{
public:
    using RawAllocate = void* (*)(size_t);
    static void* Allocate(RawAllocate allocate, size_t size, size_t alignment);
    static void* RawPointer(void* block);
};

// The job system's allocator, in its service slot: the system heap until the thread manager
// installs its own (not owned).
class IJobAllocator : public ICoreAllocator
{
};
ICoreAllocator* GetJobAllocator();

// count * size, or the largest size when the product overflows.
size_t ArrayBytes(size_t count, size_t size);

// Constructs an object in memory from the job allocator; null when the allocator has none.
template <typename T, typename... Args> T* NewJobObject(const char* name, uint32_t flags, Args&&... args)
{
    void* memory =
        GetJobAllocator()->AllocateAligned(sizeof(T), name, flags, alignof(T) < 16 ? 16 : alignof(T), 0);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <typename T> void DeleteJobObject(T* object)
{
    if (object)
    {
        object->~T();
        GetJobAllocator()->Free(object, sizeof(T));
    }
}
} // namespace QN::Allocator

template <> QN::Allocator::IJobAllocator& DefaultService<QN::Allocator::IJobAllocator>();
