// Reader of pixel data stored as the single top-level object of a scene file.
#pragma once

#include "engine/core/NiImageReader.h"

class NiNIFImageReader : public NiImageReader
{
public:
    NiNIFImageReader() = default;

    bool CanReadFile(const char* extension) const override;
    // The existing pixel data is not used.
    NiPixelDataPtr ReadFile(NiBinaryStream& stream, NiPixelData* existing) override;
    bool ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, uint32_t& faces) override;
};
