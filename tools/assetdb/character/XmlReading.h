// What the character readers share to read their XML sources: a bounded parse of a text
// buffer and the C library's number readings, made safe for any text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TiXmlDocument;
class TiXmlElement;

namespace tessmor
{
// Deeper element nesting than this is refused before parsing: the parser recurses per level.
constexpr int kMaxXmlNesting = 256;

// Parses `length` bytes (they need no terminating NUL; the text ends at a NUL) through the XML
// gate; null for a null or shorter than 5-byte buffer, a parse error or nesting beyond
// kMaxXmlNesting.
std::unique_ptr<TiXmlDocument> ParseXmlBuffer(const char* text, size_t length);

// Decimal as atoi reads it, kept within the 32-bit range.
int32_t ReadXmlInt(const char* text);
// Hexadecimal as strtol base 16 reads it, low 24 bits.
uint32_t ReadXmlColour(const char* text);
float ReadXmlFloat(const char* text);
// A 0..1 intensity as a byte: times 255, truncated, clamped to 0..255 (NaN gives 0).
uint8_t IntensityByte(float value);
// The named attribute's intensity byte, 255 when absent.
uint8_t ReadIntensityAttribute(const TiXmlElement* element, const char* name);

// Little-endian field writes into a record being built.
inline void PutInt32(uint8_t* at, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}
inline void PutInt16(uint8_t* at, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
inline int32_t GetInt32(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}
inline int16_t GetInt16(const uint8_t* at)
{
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}
inline void PutFloat(uint8_t* at, float value)
{
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    __builtin_memcpy(&bits, &value, sizeof bits);
    PutInt32(at, static_cast<int32_t>(bits));
}
inline float GetFloat(const uint8_t* at)
{
    const auto bits = static_cast<uint32_t>(GetInt32(at));
    float value;
    __builtin_memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace tessmor
