// Abstract byte stream of the engine: reads and writes go through replaceable functions that
// know the element layout, so that byte swapping can be applied per component.
#pragma once

#include <cstdint>
#include <type_traits>

class NiBinaryStream
{
public:
    // (stream, buffer, total bytes, component sizes of one element, component count) -> bytes moved
    using ReadFunction = uint32_t (*)(NiBinaryStream*, void*, uint32_t, const uint32_t*, uint32_t);
    using WriteFunction = uint32_t (*)(NiBinaryStream*, const void*, uint32_t, const uint32_t*, uint32_t);

    NiBinaryStream() = default;
    virtual ~NiBinaryStream() = default;
    NiBinaryStream(const NiBinaryStream&) = delete;
    NiBinaryStream& operator=(const NiBinaryStream&) = delete;

    virtual explicit operator bool() const = 0;
    // Moves relative to the current position.
    virtual void Seek(int32_t offset) = 0;
    virtual uint32_t GetPosition() const { return m_absolutePosition; }
    virtual void SetEndianSwap(bool swap) = 0;

    uint32_t Read(void* buffer, uint32_t bytes);
    uint32_t Read(void* buffer, uint32_t bytes, const uint32_t* componentSizes, uint32_t componentCount);
    uint32_t Write(const void* buffer, uint32_t bytes);
    uint32_t Write(const void* buffer, uint32_t bytes, const uint32_t* componentSizes,
                   uint32_t componentCount);

    // One line up to a line feed (consumed, not stored), skipping carriage returns, at most
    // capacity - 1 characters, terminated; returns the bytes consumed.
    uint32_t GetLine(char* buffer, uint32_t capacity);
    // The characters of text, without the terminator; returns how many were written.
    uint32_t PutS(const char* text);

protected:
    ReadFunction m_read = nullptr;
    WriteFunction m_write = nullptr;
    uint32_t m_absolutePosition = 0;
};

// One value of 1, 2, 4 or 8 bytes, read or written as a single component.
template <class T> inline bool NiStreamLoadBinary(NiBinaryStream& stream, T& value)
{
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    const uint32_t size = sizeof(T);
    return stream.Read(&value, sizeof(T), &size, 1) == sizeof(T);
}

template <class T> inline bool NiStreamSaveBinary(NiBinaryStream& stream, const T& value)
{
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    const uint32_t size = sizeof(T);
    return stream.Write(&value, sizeof(T), &size, 1) == sizeof(T);
}
