// Shared bounded reading for the image readers.
#include "engine/core/NiImageReader.h"

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiMemStream.h"

#include <algorithm>
#include <strings.h>

bool NiImageReader::ExtensionIs(const char* extension, const char* wanted)
{
    return extension != nullptr && strcasecmp(extension, wanted) == 0;
}

bool NiImageReader::ReadFileHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height)
{
    NiPixelFormat format;
    bool mipmapped = false;
    uint32_t faces = 0;
    return ReadHeader(stream, width, height, format, mipmapped, faces);
}

uint64_t NiImageReader::GetRemainingBytes(const NiBinaryStream& stream)
{
    const uint32_t position = stream.GetPosition();
    uint64_t size = UINT64_MAX;
    if (const auto* memory = dynamic_cast<const NiMemStream*>(&stream))
    {
        size = memory->GetSize();
    }
    else if (const auto* file = dynamic_cast<const NiFile*>(&stream))
    {
        if (file->GetOpenMode() == NiFile::READ_ONLY)
        {
            size = file->GetFileSize();
        }
    }
    if (size == UINT64_MAX)
    {
        return size;
    }
    return position < size ? size - position : 0;
}

bool NiImageReader::ReadBytes(NiBinaryStream& stream, void* buffer, uint64_t bytes)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (bytes != 0)
    {
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0x40000000));
        if (stream.Read(out, chunk) != chunk)
        {
            return false;
        }
        out += chunk;
        bytes -= chunk;
    }
    return true;
}

bool NiImageReader::Skip(NiBinaryStream& stream, uint64_t bytes)
{
    if (bytes > GetRemainingBytes(stream))
    {
        return false;
    }
    uint8_t scratch[512];
    while (bytes != 0)
    {
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(bytes, sizeof(scratch)));
        if (stream.Read(scratch, chunk) != chunk)
        {
            return false;
        }
        bytes -= chunk;
    }
    return true;
}

NiPixelDataPtr NiImageReader::MakeTarget(NiPixelData* existing, uint32_t width, uint32_t height,
                                         const NiPixelFormat& format)
{
    if (existing != nullptr && existing->IsValid() && existing->GetWidth() == width &&
        existing->GetHeight() == height && existing->GetPixelFormat() == format)
    {
        return existing;
    }
    NiPixelDataPtr pixels = new NiPixelData(width, height, format);
    return pixels->IsValid() ? pixels : nullptr;
}
