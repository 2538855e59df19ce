// A bounded cursor over a block of big-endian data received from the server. Every read checks
// first; after any failure nothing remains, so later reads fail at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class VariableDataReader
{
public:
    // Borrows data; the owner keeps it alive while reading. description names the data in
    // failure texts and may be null.
    VariableDataReader(const void* data, uint32_t size, const char* description = nullptr);

    bool EnsureAvailable(uint32_t n);
    void Advance(uint32_t n);

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    // Four bytes in little-endian order, unlike the integers.
    float ReadFloat();
    // kind 1: one byte, 2: 16 bits, anything else: 32 bits.
    uint32_t ReadLength(int kind);
    // A length prefix of the given kind, then that many borrowed bytes; false for a zero length.
    bool ReadBytes(int kind, const uint8_t*& bytes, uint32_t& length);
    // 16-bit-prefixed text with trailing 0 bytes dropped; empty on failure.
    bool ReadString(std::string& target);
    bool ReadUtf8String(std::u16string& target);
    bool ReadUtf8StringToBuffer(int kind, char16_t* dst, int dstCount);
    // Bytes up to and including a 0 byte (or the end); keeps the first dstSize - 1.
    bool ReadCString(char* dst, size_t dstSize);

    uint32_t GetSize() const { return m_size; }
    uint32_t GetRemaining() const { return m_remaining; }
    uint32_t GetConsumed() const { return m_consumed; }
    // The last composed failure text ("message : (description)"), empty when none.
    const std::string& GetLastFailure() const { return m_lastFailure; }

private:
    void Fail(const char* message);
    uint64_t ReadBigEndian(uint32_t bytes);

    const uint8_t* m_position;
    uint32_t m_size;
    uint32_t m_remaining;
    uint32_t m_consumed = 0;
    const char* m_description;
    std::string m_lastFailure;
};
