// Growable byte buffer; grows at least by doubling so that many small appends stay linear.
#include "core/text/VariableDataWriter.h"

#include <bit>
#include <cstring>

VariableDataWriter::~VariableDataWriter()
{
    m_buffer.reset();
    m_capacity = 0;
    m_size = 0;
}

void VariableDataWriter::Reserve(uint32_t n)
{
    if (m_buffer || n < m_capacity || n == 0)
        return;
    m_buffer = std::make_unique<uint8_t[]>(n);
    m_capacity = n;
}

bool VariableDataWriter::AppendBytes(const void* data, uint32_t n)
{
    if (!data || n == 0)
        return true;
    const uint64_t needed = uint64_t{m_size} + n;
    if (needed > UINT32_MAX)
        return false;
    if (m_capacity < needed)
    {
        uint64_t capacity = uint64_t{m_capacity} + n;
        if (capacity < uint64_t{m_capacity} * 2)
            capacity = uint64_t{m_capacity} * 2;
        if (capacity > UINT32_MAX)
            capacity = UINT32_MAX;
        auto grown = std::make_unique<uint8_t[]>(capacity);
        if (m_size)
            std::memcpy(grown.get(), m_buffer.get(), m_size);
        m_buffer = std::move(grown);
        m_capacity = static_cast<uint32_t>(capacity);
    }
    std::memcpy(m_buffer.get() + m_size, data, n);
    m_size += n;
    return true;
}

bool VariableDataWriter::AppendWide(const char16_t* units, uint32_t count)
{
    if (count > UINT32_MAX / 2)
        return false;
    // Stored as UTF-16LE whatever the host order; this host is little-endian.
    static_assert(std::endian::native == std::endian::little);
    return AppendBytes(units, count * 2);
}
