// Reader of SGI image files: big-endian, one to four channels stored as planes, verbatim or
// run-length.
#pragma once

#include "engine/core/NiImageReader.h"

class NiSGIReader : public NiImageReader
{
public:
    NiSGIReader() = default;

    bool CanReadFile(const char* extension) const override;
    NiPixelDataPtr ReadFile(NiBinaryStream& stream, NiPixelData* existing) override;
    bool ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, uint32_t& faces) override;

private:
    NiPixelFormat m_kFormat = NiPixelFormat::RGB24;
    uint8_t m_ucStorage = 0;
    uint8_t m_ucBytesPerChannel = 1;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiChannels = 0;
};
