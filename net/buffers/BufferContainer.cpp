// Buffer queue operations: peeking and taking across buffer boundaries, consuming from the front.
#include "net/buffers/BufferContainer.h"

#include "platform/Socket.h"

#include <algorithm>
#include <cstring>

void BufferContainer::AppendAll(const BufferContainer& other)
{
    for (const NetBufferPtr& buffer : other.Buffers())
    {
        Append(buffer);
    }
}

const uint8_t* BufferContainer::PeekByte(uint32_t index) const
{
    if (index >= GetAvailable())
    {
        return &m_zero;
    }
    uint32_t position = m_readOffset + index;
    for (const NetBufferPtr& buffer : Buffers())
    {
        const uint32_t size = buffer->GetSize();
        if (position < size)
        {
            return buffer->GetDataAt(position);
        }
        position -= size;
    }
    return &m_zero;
}

NetBufferPtr BufferContainer::Take(uint32_t count) const
{
    if (count == 0 || count > GetAvailable())
    {
        return nullptr;
    }
    const NetBufferPtr& first = m_buffers[m_head];
    if (m_readOffset == 0 && first->GetSize() == count)
    {
        return first;
    }
    auto result = std::make_shared<BasicNetBuffer>(count);
    uint8_t* out = result->GetData();
    uint32_t needed = count;
    uint32_t skip = m_readOffset;
    for (const NetBufferPtr& buffer : Buffers())
    {
        const uint32_t piece = std::min(buffer->GetSize() - skip, needed);
        // An empty buffer has no data address to copy from.
        if (piece > 0)
        {
            std::memcpy(out, buffer->GetDataAt(skip), piece);
        }
        out += piece;
        needed -= piece;
        skip = 0;
        if (needed == 0)
        {
            break;
        }
    }
    return result;
}

void BufferContainer::Consume(uint32_t count)
{
    m_readOffset += std::min(count, GetAvailable());
    while (m_head < m_buffers.size() && m_readOffset >= m_buffers[m_head]->GetSize())
    {
        const uint32_t size = m_buffers[m_head]->GetSize();
        m_total -= size;
        m_readOffset -= size;
        m_buffers[m_head].reset();
        ++m_head;
    }
    if (m_head == m_buffers.size())
    {
        m_buffers.clear();
        m_head = 0;
        // A burst's worth of slots is not kept for the life of the queue.
        if (m_buffers.capacity() > kKeptSlots)
        {
            m_buffers.shrink_to_fit();
        }
    }
    else if (m_head >= kKeptSlots && m_head * 2 >= m_buffers.size())
    {
        m_buffers.erase(m_buffers.begin(), m_buffers.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
}

uint32_t BufferContainer::FillScatterList(SocketBuffer* list, uint32_t count) const
{
    uint32_t filled = 0;
    uint32_t skip = m_readOffset;
    for (const NetBufferPtr& buffer : Buffers())
    {
        if (filled == count)
        {
            break;
        }
        list[filled].data = buffer->GetDataAt(skip);
        list[filled].length = buffer->GetSize() - skip;
        ++filled;
        skip = 0;
    }
    return filled;
}

void BufferContainer::Clear()
{
    m_buffers.clear();
    m_head = 0;
    m_total = 0;
    m_readOffset = 0;
}
