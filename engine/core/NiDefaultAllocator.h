// The engine's own allocator, used when engine start receives none: small blocks come from 256
// size-class pools through per-thread caches, everything else from the aligned heap, with a size
// header where the caller will not pass the size back.
#pragma once

#include "core/heap/ThreadBlockCache.h"
#include "engine/core/NiAllocator.h"

class NiSizeClassPool;

class NiDefaultAllocator : public NiAllocator
{
public:
    // Largest block (header included) served from a pool.
    static constexpr size_t kMaxPooledSize = 256;
    // The size header keeps the block's default alignment, so it is one alignment unit long.
    static constexpr size_t kHeaderSize = kNiMemDefaultAlignment;

    NiDefaultAllocator() = default;
    ~NiDefaultAllocator() override;

    void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize, const char* file,
                   int line, const char* function) override;
    void Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes) override;
    void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                     size_t oldSize, const char* file, int line, const char* function) override;
    bool TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file, int line,
                       const char* function) override;
    bool TrackDeallocate(const void* memory, NiMemEventType event) override;
    void Initialize() override;
    void Shutdown() override;
    bool VerifyAddress(const void* memory) override;

    // The pool serving blocks of exactly size bytes (1..256), or null before Initialize. Every
    // thread's cached blocks go back to the pools first, so its counts are exact.
    const NiSizeClassPool* GetPool(size_t size) const;
    size_t GetCachedBlockCount() const { return m_cache.CountCached(); }

private:
    static bool IsAlignedEvent(NiMemEventType event)
    {
        return event == NI_ALIGNEDMALLOC || event == NI_ALIGNEDREALLOC;
    }
    static bool UsesHeader(size_t alignment, NiMemEventType event, bool accurateSize)
    {
        return alignment == kNiMemDefaultAlignment && !accurateSize && !IsAlignedEvent(event);
    }
    void* HeapAllocate(size_t size, size_t alignment);
    static int RefillCache(void* allocator, int size, void** blocks, int count);
    static void ReturnToPools(void* allocator, int size, void* const* blocks, int count);

    NiSizeClassPool* m_pools[kMaxPooledSize + 1] = {};
    bool m_initialized = false;
    // Per-thread lists of pooled blocks, one per block size; batches move under a pool's lock.
    mutable QN::Allocator::ThreadBlockCache m_cache{this, kMaxPooledSize + 1, &RefillCache, &ReturnToPools};
};
