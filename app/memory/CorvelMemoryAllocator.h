// The client's main allocator: a general heap with a virtual allocation interface, registered in the
// process-wide table of ten allocators that the block headers of operator new refer to.
#pragma once

#include "core/heap/GeneralAllocator.h"

#include <cstddef>
#include <cstdint>

class CorvelMemoryAllocator : public QN::Allocator::GeneralAllocator
{
public:
    static constexpr int kTableSize = 10;
    static constexpr int kDefaultIndex = 1;
    static constexpr size_t kDefaultReserve = 0x18000000;
    static constexpr size_t kLuaReserve = 0x2800000;

    // index 1 makes the default allocator; -1 asks for the first free slot.
    CorvelMemoryAllocator(const char* name, size_t reserveBytes, bool registerAllocator, int index);
    // Leaves the table first, so that a block freed late is dropped rather than freed into a dead heap.
    ~CorvelMemoryAllocator();
    CorvelMemoryAllocator(const CorvelMemoryAllocator&) = delete;
    CorvelMemoryAllocator& operator=(const CorvelMemoryAllocator&) = delete;

    virtual void* Alloc(size_t size, int flags);
    virtual void* AllocAligned(size_t size, size_t alignment, size_t alignmentOffset, int flags);
    virtual void* Calloc(size_t count, size_t size, int flags);
    virtual void* Realloc(void* block, size_t size, int flags);
    virtual void Free(void* block);

    int GetIndex() const { return m_index; }
    const char* GetAllocatorName() const { return m_allocatorName; }
    // Bytes a block of this allocator can hold, and the heap chunk size charged for it.
    virtual size_t GetBlockUsableSize(const void* block) const;
    size_t GetBlockChunkSize(const void* block) const;

protected:
    // For the SMB allocator: registers without touching the contained heap's memory.
    struct NoReserve
    {
    };

private:
    friend bool RegisterAllocator(int index, CorvelMemoryAllocator* allocator);
    friend void UnregisterAllocator(CorvelMemoryAllocator* allocator);

    int m_index = -1;
    const char* m_allocatorName = nullptr;
};

// Stores the allocator at index, or for -1 at the first empty slot from 1 to 9; false when full.
bool RegisterAllocator(int index, CorvelMemoryAllocator* allocator);
void UnregisterAllocator(CorvelMemoryAllocator* allocator);
// The table entry at index, or null.
CorvelMemoryAllocator* GetRegisteredAllocator(int index);
