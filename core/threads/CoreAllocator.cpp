// The default job allocator over the system heap, and the aligned-block helper.
#include "core/threads/CoreAllocator.h"

#include <atomic>
#include <cstdlib>
#include <limits>

namespace QN::Allocator
{
namespace
{
void* SystemRaw(size_t size)
{
    return std::malloc(size);
}

class SystemAllocator final : public IJobAllocator
{
public:
    void* AllocateAligned(size_t size, const char*, uint32_t, size_t alignment, size_t) override
    {
        return AlignedBlockHelper::Allocate(&SystemRaw, size, alignment);
    }
    void* Allocate(size_t size, const char*, uint32_t) override
    {
        return AlignedBlockHelper::Allocate(&SystemRaw, size, 16);
    }
    void Free(void* block, size_t) override
    {
        if (block)
        {
            std::free(AlignedBlockHelper::RawPointer(block));
        }
    }
};

SystemAllocator g_systemAllocator;
} // namespace

void* AlignedBlockHelper::Allocate(RawAllocate allocate, size_t size, size_t alignment)
{
    if (alignment < alignof(void*))
    {
        alignment = alignof(void*);
    }
    if ((alignment & (alignment - 1)) != 0 ||
        size > std::numeric_limits<size_t>::max() - alignment - sizeof(void*))
    {
        return nullptr;
    }
    void* raw = allocate(size + alignment + sizeof(void*));
    if (raw == nullptr)
    {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    const uintptr_t aligned = (start + alignment - 1) & ~(uintptr_t{alignment} - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void* AlignedBlockHelper::RawPointer(void* block)
{
    return static_cast<void**>(block)[-1];
}

ICoreAllocator* GetJobAllocator()
{
    return &GetService<IJobAllocator>();
}

size_t ArrayBytes(size_t count, size_t size)
{
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size)
    {
        return std::numeric_limits<size_t>::max();
    }
    return count * size;
}
} // namespace QN::Allocator

template <> QN::Allocator::IJobAllocator& DefaultService<QN::Allocator::IJobAllocator>()
{
    return QN::Allocator::g_systemAllocator;
}
