// The small-block allocator: blocks of up to 128 bytes from pools of 8, 16, 24, 32, 64, 96 and
// 128 bytes, every operation under its own lock.
#pragma once

#include "app/memory/CorvelMemoryAllocator.h"
#include "core/heap/SmallBlockAllocator.h"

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
    // For tests and reports; callers hold no lock.
    size_t GetCoreCount();
    bool ValidatePools();

private:
    QN::Allocator::SmallBlockAllocator m_pools;
    mutable QN::Allocator::HeapLock m_lock;
};
