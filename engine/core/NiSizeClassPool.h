// One size class of the default engine allocator: fixed-size objects carved from chunks, with a
// free list threaded through the objects' first bytes and one empty chunk kept in reserve. The
// default allocator's own per-thread caches sit in front of it and use the batch calls.
#pragma once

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
    // The address must have come from this pool; an address outside every chunk is ignored.
    void Release(void* memory);
    // Up to count objects under one hold of the lock; how many were given.
    int AllocateBatch(void** objects, int count);
    void ReleaseBatch(void* const* objects, int count);

    size_t GetObjectSize() const { return m_objectSize; }
    uint32_t GetObjectsPerChunk() const { return m_objectsPerChunk; }
    uint32_t GetChunkCount() const { return m_chunkCount; }
    // Objects handed out and not yet released.
    size_t GetUsedCount() const { return m_usedCount; }
    bool HasReserve() const { return m_reserve != kNone; }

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
};
