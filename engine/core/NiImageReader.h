// Base of the image-file readers: each turns one kind of file into pixel data, keeps the last
// header it read, and serialises its own reads with a lock. Bounded helpers read through the
// engine's binary streams and refuse anything the bytes present cannot back.
#pragma once

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiMemObject.h"
#include "engine/core/NiPixelData.h"

#include <cstdint>

class NiImageReader : public NiMemObject
{
public:
    // Longest side a reader accepts.
    static constexpr uint32_t kMaxDimension = 32768;
    // The size limit every image file is held to: no side 0, none longer than kMaxDimension.
    static constexpr bool IsUsableSize(uint32_t width, uint32_t height)
    {
        return width != 0 && height != 0 && width <= kMaxDimension && height <= kMaxDimension;
    }

    NiImageReader() = default;
    virtual ~NiImageReader() = default;
    NiImageReader(const NiImageReader&) = delete;
    NiImageReader& operator=(const NiImageReader&) = delete;

    // The extension with its leading '.', compared ignoring letter case.
    virtual bool CanReadFile(const char* extension) const = 0;
    // New pixel data, or the existing one refilled when it matches; null for a malformed file.
    virtual NiPixelDataPtr ReadFile(NiBinaryStream& stream, NiPixelData* existing) = 0;
    virtual bool ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                            bool& mipmapped, uint32_t& faces) = 0;

protected:
    static bool ExtensionIs(const char* extension, const char* wanted);
    // The start of ReadFile: the header through the reader's own ReadHeader, giving its size;
    // false for a malformed one. The caller holds the read lock for the whole read.
    bool ReadFileHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height);
    // Bytes left in the stream when its kind tells; a very large number otherwise.
    static uint64_t GetRemainingBytes(const NiBinaryStream& stream);
    static bool ReadBytes(NiBinaryStream& stream, void* buffer, uint64_t bytes);
    static bool Skip(NiBinaryStream& stream, uint64_t bytes);
    template <class T> static bool ReadValue(NiBinaryStream& stream, T& value);
    // Pixel data of one level and face, reusing the existing one when it has that size and format.
    static NiPixelDataPtr MakeTarget(NiPixelData* existing, uint32_t width, uint32_t height,
                                     const NiPixelFormat& format);

    NiCriticalSection m_kReadCriticalSection;
};

template <class T> bool NiImageReader::ReadValue(NiBinaryStream& stream, T& value)
{
    value = T();
    const uint32_t size = sizeof(T);
    return stream.Read(&value, sizeof(T), &size, 1) == sizeof(T);
}
