// The small-block allocator: blocks of up to 128 bytes from pools of 8, 16, 24, 32, 64, 96 and
// 128 bytes, under its own lock, with per-thread caches in front: a thread allocates from and
// frees into its own list per pool; batches move to and from the pools under the lock.
#pragma once

#include "app/memory/CorvelMemoryAllocator.h"
#include "core/heap/SmallBlockAllocator.h"
#include "core/heap/ThreadBlockCache.h"

#include <cstddef>

class CorvelSMBAllocator : public CorvelMemoryAllocator
{
public:
    static constexpr size_t kMaxBlockSize = 128;
    static constexpr int kPoolCount = 7;
    static constexpr uint32_t kPoolItemSizes[kPoolCount] = {8, 16, 24, 32, 64, 96, 128};
    static constexpr uint32_t kPoolCoreSize = 0x500000;
    static constexpr int32_t kUpgradeAllowance = 4;

    CorvelSMBAllocator();
    ~CorvelSMBAllocator();

    void* Alloc(size_t size, int flags) override;
    void* AllocAligned(size_t size, size_t alignment, size_t alignmentOffset, int flags) override;
    void* Calloc(size_t count, size_t size, int flags) override;
    void* Realloc(void* block, size_t size, int flags) override;
    void Free(void* block) override;
    // The start of the pool item holding p, or null.
    virtual const void* ValidateAddress(const void* p, int mode);
    // The item size of the pool that holds p, or -1.
    virtual ptrdiff_t GetUsableSize(const void* p);

    size_t GetBlockUsableSize(const void* block) const override;
    // For tests and reports; callers hold no lock. Both give the cached blocks back first.
    size_t GetCoreCount();
    size_t GetBytesInUse();
    bool ValidatePools();
    // Gives every thread's cached blocks back to the pools.
    void DrainPoolCaches();
    size_t GetPoolCachedCount() { return m_cache.CountCached(); }

private:
    static int RefillCache(void* allocator, int pool, void** blocks, int count);
    static void ReturnToPools(void* allocator, int pool, void* const* blocks, int count);

    QN::Allocator::SmallBlockAllocator m_pools;
    mutable QN::Allocator::HeapLock m_lock;
    QN::Allocator::ThreadBlockCache m_cache{this, kPoolCount, &RefillCache, &ReturnToPools};
};
