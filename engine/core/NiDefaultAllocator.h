// The engine's own allocator, used when engine start receives none: small blocks come from 256
// size-class pools through per-thread caches, everything else from the aligned heap, with a size
// header where the caller will not pass the size back.
#pragma once

#include "core/heap/ThreadBlockCache.h"
#include "engine/core/NiAllocator.h"

#include <cstdint>
#include <cstring>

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

    // NiMalloc's and NiFree's own path (a headed block of the default alignment), with the pooled
    // sizes served inline from the calling thread's cache; the rest goes through Allocate and
    // Deallocate. size is at least 1; memory is not null.
    void* MallocInline(size_t size)
    {
        if (size <= kMaxPooledSize - kHeaderSize)
        {
            const size_t total = size + kHeaderSize;
            if (m_pools[total] != nullptr)
            {
                void* block = m_cache.AllocInline(static_cast<int>(total));
                if (block == nullptr)
                {
                    return nullptr;
                }
                std::memcpy(block, &total, sizeof(total));
                return static_cast<uint8_t*>(block) + kHeaderSize;
            }
        }
        size_t alignment = kNiMemDefaultAlignment;
        return NiDefaultAllocator::Allocate(size, alignment, NI_MALLOC, false, nullptr, -1, nullptr);
    }
    void FreeInline(void* memory)
    {
        void* block = static_cast<uint8_t*>(memory) - kHeaderSize;
        size_t size;
        std::memcpy(&size, block, sizeof(size));
        if (size >= 1 && size <= kMaxPooledSize && m_pools[size] != nullptr)
        {
            m_cache.FreeInline(static_cast<int>(size), block);
            return;
        }
        NiDefaultAllocator::Deallocate(memory, NI_FREE, kNiMemUnknownSize);
    }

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
