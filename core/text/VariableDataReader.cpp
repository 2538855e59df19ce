// Bounded big-endian reader for server-supplied data blocks.
#include "core/text/VariableDataReader.h"

#include "core/text/SafeString.h"
#include "core/text/TextConvert.h"

#include <bit>
#include <cstring>

VariableDataReader::VariableDataReader(const void* data, uint32_t size, const char* description)
    : m_position(static_cast<const uint8_t*>(data)), m_size(data ? size : 0), m_remaining(data ? size : 0),
      m_description(description)
{
}

void VariableDataReader::Fail(const char* message)
{
    char text[256];
    SafeFormat(text, sizeof text, "%s : (%s)", message,
               m_description ? m_description : "No Data Description Provided");
    m_lastFailure = text;
    m_remaining = 0;
}

bool VariableDataReader::EnsureAvailable(uint32_t n)
{
    if (m_remaining >= n)
        return true;
    Fail("VariableDataReader: Packet underflow!");
    return false;
}

void VariableDataReader::Advance(uint32_t n)
{
    if (n > m_remaining)
    {
        m_position += m_remaining;
        m_consumed += m_remaining;
        Fail("VariableDataReader: Attempted to advance past end of data!");
        return;
    }
    m_position += n;
    m_consumed += n;
    m_remaining -= n;
}

uint64_t VariableDataReader::ReadBigEndian(uint32_t bytes)
{
    if (!EnsureAvailable(bytes))
        return 0;
    uint64_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        v = (v << 8) | m_position[i];
    Advance(bytes);
    return v;
}

uint8_t VariableDataReader::ReadU8()
{
    return static_cast<uint8_t>(ReadBigEndian(1));
}

uint16_t VariableDataReader::ReadU16()
{
    return static_cast<uint16_t>(ReadBigEndian(2));
}

uint32_t VariableDataReader::ReadU32()
{
    return static_cast<uint32_t>(ReadBigEndian(4));
}

uint64_t VariableDataReader::ReadU64()
{
    return ReadBigEndian(8);
}

float VariableDataReader::ReadFloat()
{
    if (!EnsureAvailable(4))
        return 0.0f;
    const uint32_t bits = uint32_t{m_position[0]} | (uint32_t{m_position[1]} << 8) |
                          (uint32_t{m_position[2]} << 16) | (uint32_t{m_position[3]} << 24);
    Advance(4);
    return std::bit_cast<float>(bits);
}

uint32_t VariableDataReader::ReadLength(int kind)
{
    if (kind == 1)
        return ReadU8();
    if (kind == 2)
        return ReadU16();
    return ReadU32();
}

bool VariableDataReader::ReadBytes(int kind, const uint8_t*& bytes, uint32_t& length)
{
    bytes = nullptr;
    length = 0;
    const uint32_t prefix = kind == 1 ? 1 : (kind == 2 ? 2 : 4);
    if (!EnsureAvailable(prefix))
        return false;
    const uint32_t n = ReadLength(kind);
    if (n == 0 || !EnsureAvailable(n))
        return false;
    bytes = m_position;
    length = n;
    Advance(n);
    return true;
}

namespace
{
uint32_t WithoutTrailingZeros(const uint8_t* bytes, uint32_t length)
{
    while (length > 0 && bytes[length - 1] == 0)
        --length;
    return length;
}
} // namespace

bool VariableDataReader::ReadString(std::string& target)
{
    const uint8_t* bytes;
    uint32_t length;
    if (!ReadBytes(2, bytes, length))
    {
        target.clear();
        return false;
    }
    length = WithoutTrailingZeros(bytes, length);
    target.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

bool VariableDataReader::ReadUtf8String(std::u16string& target)
{
    target.clear();
    const uint8_t* bytes;
    uint32_t length;
    if (!ReadBytes(2, bytes, length))
        return false;
    length = WithoutTrailingZeros(bytes, length);
    // Converted straight into the target: no shared buffer, so any thread may read.
    const auto* text = reinterpret_cast<const char*>(bytes);
    const int units = Utf8ToWideN(nullptr, 0, text, static_cast<int>(length));
    if (units > 0)
    {
        target.resize(static_cast<size_t>(units));
        Utf8ToWideN(target.data(), units, text, static_cast<int>(length));
    }
    return true;
}

bool VariableDataReader::ReadUtf8StringToBuffer(int kind, char16_t* dst, int dstCount)
{
    if (!dst || dstCount <= 0)
        return false;
    dst[0] = 0;
    const uint8_t* bytes;
    uint32_t length;
    if (!ReadBytes(kind, bytes, length))
        return false;
    const auto* text = reinterpret_cast<const char*>(bytes);
    const int units = Utf8ToWideN(nullptr, 0, text, static_cast<int>(length));
    if (units + 1 > dstCount)
    {
        Fail("VariableDataReader: Server String is larger than client buffer");
        return false;
    }
    Utf8ToWideN(dst, dstCount, text, static_cast<int>(length));
    dst[units] = 0;
    return true;
}

bool VariableDataReader::ReadCString(char* dst, size_t dstSize)
{
    if (!dst || dstSize == 0)
        return false;
    dst[0] = 0;
    if (m_remaining == 0)
        return false;
    const void* zero = std::memchr(m_position, 0, m_remaining);
    const uint32_t taken =
        zero ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - m_position) + 1 : m_remaining;
    const size_t textLength = zero ? taken - 1 : taken;
    const size_t kept = textLength < dstSize - 1 ? textLength : dstSize - 1;
    std::memcpy(dst, m_position, kept);
    dst[kept] = 0;
    Advance(taken);
    return true;
}
