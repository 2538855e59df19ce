// One size class of the default engine allocator: fixed-size objects carved from chunks, with a
// free list threaded through the objects' first bytes and one empty chunk kept in reserve. A pool
// used on its own may put per-thread caches in front of Allocate and Release, as the allocators'
// pools have; the default allocator's pools have none, as its own caches sit in front of them.
#pragma once

#include "core/heap/ThreadBlockCache.h"
#include "engine/core/NiCriticalSection.h"

#include <cstddef>
#include <cstdint>

class NiSizeClassPool
{
public:
    // Serves blocks of exactly objectSize bytes (1..256), each aligned to the default alignment.
    explicit NiSizeClassPool(size_t objectSize);
    ~NiSizeClassPool();
    NiSizeClassPool(const NiSizeClassPool&) = delete;
    NiSizeClassPool& operator=(const NiSizeClassPool&) = delete;

    void* Allocate();
    // The address must have come from this pool. Without the thread caches, an address outside
    // every chunk is ignored; with them, it is not checked until its batch goes back.
    void Release(void* memory);
    // Up to count objects under one hold of the lock; how many were given. Never cached.
    int AllocateBatch(void** objects, int count);
    void ReleaseBatch(void* const* objects, int count);

    // From now on Allocate and Release go through a list per thread, refilled and flushed in
    // batches under the lock. False (and uncached) when the process has no cache place left.
    bool EnableThreadCache() { return m_cache.Enable(); }

    size_t GetObjectSize() const { return m_objectSize; }
    uint32_t GetObjectsPerChunk() const { return m_objectsPerChunk; }
    // The counts below give every thread's cached objects back first, so they are exact.
    uint32_t GetChunkCount() const
    {
        DrainCaches();
        return m_chunkCount;
    }
    // Objects handed out and not yet released.
    size_t GetUsedCount() const
    {
        DrainCaches();
        return m_usedCount;
    }
    bool HasReserve() const
    {
        DrainCaches();
        return m_reserve != kNone;
    }

private:
    struct Chunk
    {
        uint8_t* m_data;
        uint8_t m_firstFree;
        uint8_t m_freeCount;
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    void* AllocateLocked();
    void ReleaseLocked(void* memory);
    bool AddChunk();
    void FreeChunkMemory(Chunk& chunk);
    uint32_t FindChunk(const uint8_t* address) const;
    bool Contains(const Chunk& chunk, const uint8_t* address) const;
    void DrainCaches() const
    {
        if (m_cache.IsEnabled())
        {
            m_cache.DrainAll();
        }
    }
    static int RefillCache(void* pool, int sizeClass, void** objects, int count);
    static void ReturnToPool(void* pool, int sizeClass, void* const* objects, int count);

    size_t m_objectSize;
    size_t m_stride;
    uint32_t m_objectsPerChunk;
    Chunk* m_chunks = nullptr;
    uint32_t m_chunkCount = 0;
    uint32_t m_chunkCapacity = 0;
    uint32_t m_current = kNone;
    uint32_t m_lastFreed = kNone;
    uint32_t m_reserve = kNone;
    size_t m_usedCount = 0;
    NiCriticalSection m_lock;
    // One class: this pool's objects. Caches nothing until enabled.
    mutable QN::Allocator::ThreadBlockCache m_cache{this, 1, &RefillCache, &ReturnToPool};
};
