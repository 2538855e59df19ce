// Shared body of the image-reader fuzz targets: header and pixels read from memory, and a
// decoded image converted to 32-bit RGBA with mipmaps.
#pragma once

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemStream.h"

#include <cstddef>
#include <cstdint>

template <class Reader> int FuzzImageReader(const uint8_t* data, size_t size)
{
    static NiImageConverter* converter = []
    {
        NiInit(nullptr);
        NiImageConverter* created = new NiImageConverter;
        created->IncRefCount();
        return created;
    }();
    if (size > 0x7FFFFFFF)
    {
        return 0;
    }
    Reader reader;
    {
        NiMemStream header(data, static_cast<uint32_t>(size));
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t faces = 0;
        bool mipmapped = false;
        NiPixelFormat format;
        reader.ReadHeader(header, width, height, format, mipmapped, faces);
    }
    NiMemStream stream(data, static_cast<uint32_t>(size));
    NiPixelDataPtr pixels = reader.ReadFile(stream, nullptr);
    if (pixels != nullptr && pixels->GetTotalSizeInBytes() <= (1u << 20))
    {
        converter->ConvertPixelData(*pixels, NiPixelFormat::RGBA32, nullptr, true);
    }
    return 0;
}
