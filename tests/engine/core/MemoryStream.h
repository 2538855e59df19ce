// A binary stream over a byte vector, for feeding engine objects scene-file bytes in tests.
#pragma once

#include "engine/core/NiBinaryStream.h"

#include <cstring>
#include <vector>

class MemoryStream : public NiBinaryStream
{
public:
    explicit MemoryStream(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes))
    {
        m_read = &ReadBytes;
        m_write = &WriteBytes;
    }
    explicit operator bool() const override { return true; }
    void Seek(int32_t offset) override
    {
        m_cursor += offset;
        m_absolutePosition += offset;
    }
    void SetEndianSwap(bool) override {}
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    static uint32_t ReadBytes(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t*, uint32_t)
    {
        MemoryStream* self = static_cast<MemoryStream*>(stream);
        const size_t left = self->m_bytes.size() - self->m_cursor;
        const uint32_t count = bytes < left ? bytes : static_cast<uint32_t>(left);
        if (count != 0)
        {
            std::memcpy(buffer, self->m_bytes.data() + self->m_cursor, count);
        }
        self->m_cursor += count;
        return count;
    }
    static uint32_t WriteBytes(NiBinaryStream* stream, const void* buffer, uint32_t bytes, const uint32_t*,
                               uint32_t)
    {
        MemoryStream* self = static_cast<MemoryStream*>(stream);
        const unsigned char* in = static_cast<const unsigned char*>(buffer);
        self->m_bytes.insert(self->m_bytes.end(), in, in + bytes);
        return bytes;
    }

    std::vector<unsigned char> m_bytes;
    size_t m_cursor = 0;
};
