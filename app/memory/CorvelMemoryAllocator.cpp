// The client's main allocator over the general heap: the initial reservation, per-thread accounting
// of what a piece of work allocates, and the switch that hands blocks to the system allocator
// so that the sanitizers see every allocation.
#include "app/memory/CorvelMemoryAllocator.h"

#include "app/memory/MemoryRouting.h"
#include "platform/VirtualMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#ifndef QM_SYSTEM_ALLOCATOR
#define QM_SYSTEM_ALLOCATOR 0
#endif
#if QM_SYSTEM_ALLOCATOR
#include <malloc.h>
#endif

namespace
{
using QN::Allocator::GeneralAllocator;

size_t AccountingCost(size_t size)
{
    return GeneralAllocator::ChunkSizeForRequest(size);
}

#if !QM_SYSTEM_ALLOCATOR
void ReleaseCommittedCore(GeneralAllocator*, void* core, size_t size, void*)
{
    Platform::ReleaseAddressSpace(core, size);
}
#endif

#if QM_SYSTEM_ALLOCATOR
// Blocks from the system allocator carry a prefix with the distance back to the system block
// and the chunk size the heap would have charged, so accounting matches the heap build.
struct SystemPrefix
{
    size_t offset;
    size_t chunkSize;
};
static_assert(sizeof(SystemPrefix) == 16);

SystemPrefix* PrefixOf(const void* block)
{
    return reinterpret_cast<SystemPrefix*>(const_cast<char*>(static_cast<const char*>(block)) -
                                           sizeof(SystemPrefix));
}

void* SystemAlloc(size_t size, size_t alignment, size_t offset)
{
    if (size >= GeneralAllocator::kMaxRequest)
    {
        return nullptr;
    }
    if (alignment < 16)
    {
        alignment = 16;
    }
    size_t power = 16;
    while (power < alignment)
    {
        power <<= 1;
    }
    alignment = power;
    size_t lead = (alignment - offset % alignment) % alignment;
    while (lead < sizeof(SystemPrefix))
    {
        lead += alignment;
    }
    const size_t total = (lead + size + alignment - 1) / alignment * alignment;
    char* memory =
        static_cast<char*>(alignment == 16 ? std::malloc(total) : std::aligned_alloc(alignment, total));
    if (!memory)
    {
        return nullptr;
    }
    char* block = memory + lead;
    *PrefixOf(block) = {lead, AccountingCost(size)};
    return block;
}

void SystemFree(void* block)
{
    std::free(static_cast<char*>(block) - PrefixOf(block)->offset);
}

size_t SystemUsable(const void* block)
{
    const SystemPrefix* prefix = PrefixOf(block);
    const char* memory = static_cast<const char*>(block) - prefix->offset;
    return malloc_usable_size(const_cast<char*>(memory)) - prefix->offset;
}

void* SystemRealloc(void* block, size_t size)
{
    if (!block)
    {
        return SystemAlloc(size, 16, 0);
    }
    if (size >= GeneralAllocator::kMaxRequest)
    {
        return nullptr;
    }
    if (PrefixOf(block)->offset == sizeof(SystemPrefix))
    {
        char* memory = static_cast<char*>(
            std::realloc(static_cast<char*>(block) - sizeof(SystemPrefix), size + sizeof(SystemPrefix)));
        if (!memory)
        {
            return nullptr;
        }
        char* moved = memory + sizeof(SystemPrefix);
        PrefixOf(moved)->chunkSize = AccountingCost(size);
        return moved;
    }
    void* moved = SystemAlloc(size, 16, 0);
    if (!moved)
    {
        return nullptr;
    }
    const size_t old = SystemUsable(block);
    std::memcpy(moved, block, old < size ? old : size);
    SystemFree(block);
    return moved;
}
#endif

void ChargeCounter(size_t cost)
{
    if (uint32_t* counter = GetThreadAllocationCounter())
    {
        *counter += static_cast<uint32_t>(cost);
    }
}

void DischargeCounter(size_t chunkSize)
{
    if (uint32_t* counter = GetThreadAllocationCounter())
    {
        const uint32_t size = static_cast<uint32_t>(chunkSize);
        *counter = *counter < size ? 0 : *counter - size;
    }
}
} // namespace

CorvelMemoryAllocator::CorvelMemoryAllocator(const char* name, size_t reserveBytes, bool registerAllocator,
                                             int index)
{
    if (index != kDefaultIndex && registerAllocator)
    {
        // The table and its lock belong to the default allocator: make sure it exists first.
        GetDefaultAllocator();
    }
#if !QM_SYSTEM_ALLOCATOR
    const size_t page = Platform::GetPageSize();
    size_t remaining = reserveBytes;
    while (remaining > 0)
    {
        size_t size = (remaining + page - 1) / page * page;
        void* block = nullptr;
        while (size > 0 && !(block = Platform::ReserveAndCommit(size)))
        {
            size = (size - size / 8) / page * page;
        }
        if (!block)
        {
            break;
        }
        GeneralAllocator::AddCore(block, size, true, false, ReleaseCommittedCore, nullptr);
        if (size >= remaining)
        {
            break;
        }
        remaining -= size;
    }
#else
    (void)reserveBytes;
#endif
    m_allocatorName = name;
    SetName(name);
    SetOption(kOptionMMapTopDown, 1);
#if !QM_SYSTEM_ALLOCATOR
    // Small blocks stay with the thread that freed them until a batch moves under the lock.
    EnableThreadCache();
#endif
    if (registerAllocator)
    {
        RegisterAllocator(index, this);
    }
    if (index == kDefaultIndex)
    {
        MemoryRouting::CreateSMBAllocator();
    }
}

CorvelMemoryAllocator::~CorvelMemoryAllocator()
{
    UnregisterAllocator(this);
}

void* CorvelMemoryAllocator::Alloc(size_t size, int flags)
{
    ChargeCounter(AccountingCost(size));
#if QM_SYSTEM_ALLOCATOR
    (void)flags;
    return SystemAlloc(size, 16, 0);
#else
    return flags == 0 ? GeneralAllocator::CachedMalloc(size) : GeneralAllocator::Malloc(size, flags);
#endif
}

void* CorvelMemoryAllocator::AllocAligned(size_t size, size_t alignment, size_t alignmentOffset, int flags)
{
    ChargeCounter(AccountingCost(size));
#if QM_SYSTEM_ALLOCATOR
    (void)flags;
    return SystemAlloc(size, alignment, alignmentOffset);
#else
    return GeneralAllocator::MallocAligned(size, alignment, alignmentOffset, flags);
#endif
}

void* CorvelMemoryAllocator::Calloc(size_t count, size_t size, int flags)
{
    if (size != 0 && count > GeneralAllocator::kMaxRequest / size)
    {
        return nullptr;
    }
    ChargeCounter(AccountingCost(count * size));
#if QM_SYSTEM_ALLOCATOR
    (void)flags;
    void* p = SystemAlloc(count * size, 16, 0);
    if (p)
    {
        std::memset(p, 0, count * size);
    }
    return p;
#else
    return GeneralAllocator::Calloc(count, size, flags);
#endif
}

void* CorvelMemoryAllocator::Realloc(void* block, size_t size, int flags)
{
    if (uint32_t* counter = GetThreadAllocationCounter())
    {
        const uint32_t old = block ? static_cast<uint32_t>(GetBlockChunkSize(block)) : 0;
        const uint32_t cost = static_cast<uint32_t>(AccountingCost(size));
        *counter = *counter + cost < old ? 0 : *counter + cost - old;
    }
#if QM_SYSTEM_ALLOCATOR
    (void)flags;
    return SystemRealloc(block, size);
#else
    return GeneralAllocator::Realloc(block, size, flags);
#endif
}

void CorvelMemoryAllocator::Free(void* block)
{
    if (!block)
    {
        return;
    }
    DischargeCounter(GetBlockChunkSize(block));
#if QM_SYSTEM_ALLOCATOR
    SystemFree(block);
#else
    GeneralAllocator::CachedFree(block);
#endif
}

size_t CorvelMemoryAllocator::GetBlockUsableSize(const void* block) const
{
    if (!block)
    {
        return 0;
    }
#if QM_SYSTEM_ALLOCATOR
    return SystemUsable(block);
#else
    return GeneralAllocator::GetUsableSize(block);
#endif
}

size_t CorvelMemoryAllocator::GetBlockChunkSize(const void* block) const
{
#if QM_SYSTEM_ALLOCATOR
    return PrefixOf(block)->chunkSize;
#else
    return GeneralAllocator::GetChunkSize(block);
#endif
}
