// Byte buffer growth rules.
#include "net/core/BasicNetBuffer.h"

#include <algorithm>

void BasicNetBuffer::Resize(uint32_t size)
{
    if (size > m_bytes.capacity())
    {
        m_bytes.reserve(std::max<size_t>(m_bytes.size() * 2, size));
    }
    m_bytes.resize(size, 0);
}

void BasicNetBuffer::Append(const uint8_t* data, uint32_t size)
{
    const size_t newSize = m_bytes.size() + size;
    if (newSize > m_bytes.capacity())
    {
        m_bytes.reserve(std::max(m_bytes.size() * 2, newSize));
    }
    m_bytes.insert(m_bytes.end(), data, data + size);
}
