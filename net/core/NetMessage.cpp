// Readers never move past the end of the buffer; writers grow it to fit each field exactly.
#include "net/core/NetMessage.h"

#include <cstring>

NetMessage::NetMessage(NetBufferPtr buffer, uint32_t position)
    : m_buffer(std::move(buffer)), m_position(position)
{
}

NetMessageReceive::NetMessageReceive(NetBufferPtr buffer, uint32_t position)
    : NetMessage(std::move(buffer), position)
{
}

uint32_t NetMessageReceive::GetRemaining() const
{
    const uint32_t size = m_buffer ? m_buffer->GetSize() : 0;
    return m_position < size ? size - m_position : 0;
}

bool NetMessageReceive::ReadBytes(uint32_t count, void* destination)
{
    if (count == 0)
    {
        return true;
    }
    if (destination == nullptr || GetRemaining() < count)
    {
        return false;
    }
    std::memcpy(destination, m_buffer->GetDataAt(m_position), count);
    m_position += count;
    return true;
}

void NetMessageReceive::ReadString(uint32_t count, std::string& out)
{
    out.clear();
    if (count == 0 || GetRemaining() < count)
    {
        return;
    }
    const char* start = reinterpret_cast<const char*>(m_buffer->GetDataAt(m_position));
    out.assign(start, strnlen(start, count));
    m_position += count;
}

void NetMessageReceive::ReadWideString(uint32_t maxCount, std::u16string& out)
{
    for (uint32_t read = 0; read < maxCount && GetRemaining() >= 2; ++read)
    {
        uint64_t value = 0;
        ReadInteger(2, value);
        if (value == 0)
        {
            break;
        }
        out.push_back(static_cast<char16_t>(value));
    }
}

void NetMessageReceive::ReadBlock(uint32_t count, std::vector<uint8_t>& out)
{
    out.assign(count, 0);
    const uint32_t available = count < GetRemaining() ? count : GetRemaining();
    if (available > 0)
    {
        std::memcpy(out.data(), m_buffer->GetDataAt(m_position), available);
        m_position += available;
    }
}

bool NetMessageReceive::ReadInteger(uint32_t width, uint64_t& out)
{
    if (GetRemaining() < width)
    {
        return false;
    }
    const uint8_t* bytes = m_buffer->GetDataAt(m_position);
    uint64_t value = 0;
    if (IsNetworkOrder())
    {
        for (uint32_t i = 0; i < width; ++i)
        {
            value = (value << 8) | bytes[i];
        }
    }
    else
    {
        for (uint32_t i = width; i > 0; --i)
        {
            value = (value << 8) | bytes[i - 1];
        }
    }
    m_position += width;
    out = value;
    return true;
}

NetMessageSend::NetMessageSend() : NetMessage(std::make_shared<BasicNetBuffer>()) {}

void NetMessageSend::WriteBytes(uint32_t width, const void* source, uint32_t length)
{
    if (width == 0)
    {
        return;
    }
    if (m_buffer->GetSize() < m_position + width)
    {
        m_buffer->Resize(m_position + width);
    }
    uint8_t* out = m_buffer->GetDataAt(m_position);
    const uint32_t copied = (source == nullptr) ? 0 : (length < width ? length : width);
    if (copied > 0)
    {
        std::memcpy(out, source, copied);
    }
    std::memset(out + copied, 0, width - copied);
    m_position += width;
}

void NetMessageSend::WriteInteger(uint32_t width, uint64_t value)
{
    uint8_t bytes[8];
    for (uint32_t i = 0; i < width; ++i)
    {
        const uint32_t shift = IsNetworkOrder() ? (width - 1 - i) * 8 : i * 8;
        bytes[i] = static_cast<uint8_t>(value >> shift);
    }
    WriteBytes(width, bytes, width);
}

void NetMessageSend::WriteUInt8(uint8_t value)
{
    WriteInteger(1, value);
}

void NetMessageSend::WriteUInt16(uint16_t value)
{
    WriteInteger(2, value);
}

void NetMessageSend::WriteUInt32(uint32_t value)
{
    WriteInteger(4, value);
}

void NetMessageSend::WriteUInt64(uint64_t value)
{
    WriteInteger(8, value);
}

void NetMessageSend::WriteCString(const std::string& text)
{
    const uint32_t length = static_cast<uint32_t>(text.size());
    WriteBytes(length + 1, text.data(), length);
}

void NetMessageSend::WriteWideString(const std::u16string& text, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        WriteInteger(2, i < text.size() ? static_cast<uint16_t>(text[i]) : 0);
    }
}
