// Byte buffer growth rules.
#include "net/buffers/BasicNetBuffer.h"

#include <algorithm>
#include <cstring>

void BasicNetBuffer::Grow(uint32_t needed)
{
    const uint32_t capacity = std::max(m_size * 2, needed);
    auto heap = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (m_size > 0)
    {
        std::memcpy(heap.get(), m_data, m_size);
    }
    m_heap = std::move(heap);
    m_data = m_heap.get();
    m_capacity = capacity;
}

void BasicNetBuffer::Reserve(uint32_t capacity)
{
    if (capacity > m_capacity)
    {
        Grow(capacity);
    }
}

void BasicNetBuffer::Resize(uint32_t size)
{
    if (size > m_capacity)
    {
        Grow(size);
    }
    if (size > m_size)
    {
        std::memset(m_data + m_size, 0, size - m_size);
    }
    m_size = size;
}

void BasicNetBuffer::Append(const uint8_t* data, uint32_t size)
{
    if (size == 0)
    {
        return;
    }
    if (m_size + size > m_capacity)
    {
        Grow(m_size + size);
    }
    std::memcpy(m_data + m_size, data, size);
    m_size += size;
}
