// An ordered queue of shared byte buffers with a read offset into the first one: what a
// connection sends from and receives into, and what the stream transforms take and return.
#pragma once

#include "net/buffers/BasicNetBuffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

struct SocketBuffer;

class BufferContainer
{
public:
    BufferContainer() = default;
    virtual ~BufferContainer() = default;

    // Queues the buffer itself (shared, not copied); a null buffer is ignored. Inline: a decoder
    // appends every unit it completes, by the thousand per read.
    void Append(const NetBufferPtr& buffer)
    {
        if (buffer)
        {
            m_total += buffer->GetSize();
            m_buffers.push_back(buffer);
        }
    }
    void Append(NetBufferPtr&& buffer)
    {
        if (buffer)
        {
            m_total += buffer->GetSize();
            m_buffers.push_back(std::move(buffer));
        }
    }
    // Appends every buffer of another container, oldest first; its read offset is not looked at.
    void AppendAll(const BufferContainer& other);

    uint32_t GetAvailable() const { return m_total - m_readOffset; }
    uint32_t GetBufferCount() const { return static_cast<uint32_t>(m_buffers.size() - m_head); }
    uint32_t GetTotal() const { return m_total; }
    uint32_t GetReadOffset() const { return m_readOffset; }

    // The byte i places after the read offset; the address of a zero byte beyond the data.
    const uint8_t* PeekByte(uint32_t index) const;
    // The next n bytes as one buffer, not consumed: the first buffer itself when it is exactly
    // those bytes, else a new buffer. Null when n is 0 or more than is available.
    NetBufferPtr Take(uint32_t count) const;
    void Consume(uint32_t count);
    // One entry per queued buffer covering its unread bytes; returns the entries filled.
    uint32_t FillScatterList(SocketBuffer* list, uint32_t count) const;
    void Clear();

    // Calls visit(data, size) for each run of unread bytes in order, so transforms can work on
    // the bytes in place however they are spread over buffers.
    template <typename Visit> void ForEachUnreadSpan(Visit&& visit)
    {
        uint32_t skip = m_readOffset;
        for (const NetBufferPtr& buffer : Buffers())
        {
            const uint32_t size = buffer->GetSize();
            if (skip < size)
            {
                visit(buffer->GetDataAt(skip), size - skip);
            }
            skip = 0;
        }
    }

    // The queued buffers, oldest first.
    std::span<const NetBufferPtr> Buffers() const
    {
        return std::span<const NetBufferPtr>(m_buffers).subspan(m_head);
    }

private:
    // A queue in one array: buffers are appended at the end, and the front moves on past the
    // dropped ones, which are released at once; their slots are reclaimed when the queue empties
    // or when they make up most of it. A decoder's result queues thousands of units per read.
    static constexpr size_t kKeptSlots = 4096;
    std::vector<NetBufferPtr> m_buffers;
    size_t m_head = 0;
    uint32_t m_total = 0;
    uint32_t m_readOffset = 0;
    uint8_t m_zero = 0;
};

using BufferContainerPtr = std::shared_ptr<BufferContainer>;
