// Size-class pool of the default engine allocator.
#include "engine/core/NiSizeClassPool.h"

#include "engine/core/NiAllocator.h"

#include <algorithm>
#include <cstdlib>

NiSizeClassPool::NiSizeClassPool(size_t objectSize)
    : m_objectSize(objectSize),
      // Every object keeps the engine's default alignment, so objects sit on aligned strides.
      m_stride((objectSize + kNiMemDefaultAlignment - 1) / kNiMemDefaultAlignment * kNiMemDefaultAlignment),
      m_objectsPerChunk(static_cast<uint32_t>(std::min<size_t>(25600 / objectSize, 255)))
{
}

NiSizeClassPool::~NiSizeClassPool()
{
    for (uint32_t i = 0; i < m_chunkCount; ++i)
    {
        FreeChunkMemory(m_chunks[i]);
    }
    std::free(m_chunks);
}

void NiSizeClassPool::FreeChunkMemory(Chunk& chunk)
{
    std::free(chunk.m_data);
    chunk.m_data = nullptr;
}

bool NiSizeClassPool::AddChunk()
{
    uint8_t* data =
        static_cast<uint8_t*>(std::aligned_alloc(kNiMemDefaultAlignment, m_stride * m_objectsPerChunk));
    if (data == nullptr)
    {
        return false;
    }
    if (m_chunkCount == m_chunkCapacity)
    {
        // The chunk array grows by exactly one entry.
        Chunk* grown = static_cast<Chunk*>(std::realloc(m_chunks, sizeof(Chunk) * (m_chunkCapacity + 1)));
        if (grown == nullptr)
        {
            std::free(data);
            return false;
        }
        m_chunks = grown;
        ++m_chunkCapacity;
    }
    for (uint32_t i = 0; i < m_objectsPerChunk; ++i)
    {
        data[i * m_stride] = static_cast<uint8_t>(i + 1);
    }
    m_chunks[m_chunkCount] = Chunk{data, 0, static_cast<uint8_t>(m_objectsPerChunk)};
    m_current = m_chunkCount;
    ++m_chunkCount;
    m_lastFreed = 0;
    return true;
}

void* NiSizeClassPool::Allocate()
{
    NiCriticalSectionGuard guard(m_lock);
    return AllocateLocked();
}

int NiSizeClassPool::AllocateBatch(void** objects, int count)
{
    NiCriticalSectionGuard guard(m_lock);
    int n = 0;
    while (n < count)
    {
        void* object = AllocateLocked();
        if (object == nullptr)
        {
            break;
        }
        objects[n++] = object;
    }
    return n;
}

void NiSizeClassPool::ReleaseBatch(void* const* objects, int count)
{
    NiCriticalSectionGuard guard(m_lock);
    for (int i = 0; i < count; ++i)
    {
        ReleaseLocked(objects[i]);
    }
}

void* NiSizeClassPool::AllocateLocked()
{
    if (m_current != kNone && m_chunks[m_current].m_freeCount == 0)
    {
        m_current = kNone;
    }
    if (m_current == kNone)
    {
        if (m_reserve != kNone)
        {
            m_current = m_reserve;
        }
        else
        {
            for (uint32_t i = 0; i < m_chunkCount; ++i)
            {
                if (m_chunks[i].m_freeCount != 0)
                {
                    m_current = i;
                    break;
                }
            }
        }
        if (m_current == kNone && !AddChunk())
        {
            return nullptr;
        }
    }
    // A chunk that is being allocated from is no longer empty, so it cannot stay the reserve.
    if (m_current == m_reserve)
    {
        m_reserve = kNone;
    }
    Chunk& chunk = m_chunks[m_current];
    uint8_t* object = chunk.m_data + chunk.m_firstFree * m_stride;
    chunk.m_firstFree = object[0];
    --chunk.m_freeCount;
    ++m_usedCount;
    return object;
}

bool NiSizeClassPool::Contains(const Chunk& chunk, const uint8_t* address) const
{
    return address >= chunk.m_data && address < chunk.m_data + m_stride * m_objectsPerChunk;
}

uint32_t NiSizeClassPool::FindChunk(const uint8_t* address) const
{
    if (m_chunkCount == 0)
    {
        return kNone;
    }
    // Search outward from the chunk last freed into, one step back, then one step forward.
    const int64_t start = m_lastFreed < m_chunkCount ? m_lastFreed : 0;
    for (int64_t distance = 0; distance < static_cast<int64_t>(m_chunkCount); ++distance)
    {
        const int64_t back = start - distance;
        if (back >= 0 && Contains(m_chunks[back], address))
        {
            return static_cast<uint32_t>(back);
        }
        const int64_t forward = start + distance + 1;
        if (forward < static_cast<int64_t>(m_chunkCount) && Contains(m_chunks[forward], address))
        {
            return static_cast<uint32_t>(forward);
        }
    }
    return kNone;
}

void NiSizeClassPool::Release(void* memory)
{
    NiCriticalSectionGuard guard(m_lock);
    ReleaseLocked(memory);
}

void NiSizeClassPool::ReleaseLocked(void* memory)
{
    uint8_t* object = static_cast<uint8_t*>(memory);
    const uint32_t index = FindChunk(object);
    if (index == kNone)
    {
        return;
    }
    m_lastFreed = index;
    Chunk& chunk = m_chunks[index];
    object[0] = chunk.m_firstFree;
    chunk.m_firstFree = static_cast<uint8_t>((object - chunk.m_data) / m_stride);
    ++chunk.m_freeCount;
    --m_usedCount;
    if (chunk.m_freeCount != m_objectsPerChunk)
    {
        return;
    }
    if (m_reserve == kNone)
    {
        m_reserve = index;
        return;
    }
    if (m_reserve == index)
    {
        return;
    }
    // Two empty chunks: give one back so that only one stays in reserve.
    const uint32_t last = m_chunkCount - 1;
    uint32_t remaining;
    if (index == last)
    {
        FreeChunkMemory(m_chunks[last]);
        remaining = m_reserve;
    }
    else
    {
        FreeChunkMemory(m_chunks[m_reserve]);
        m_chunks[m_reserve] = m_chunks[last];
        remaining = index;
    }
    --m_chunkCount;
    m_current = remaining;
    m_reserve = remaining;
    m_lastFreed = remaining;
}
