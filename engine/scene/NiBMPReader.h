// Reader of Windows bitmap files: 4- and 8-bit palettized, 24- and 32-bit, uncompressed.
#pragma once

#include "engine/core/NiImageReader.h"

class NiBMPReader : public NiImageReader
{
public:
    NiBMPReader() = default;

    bool CanReadFile(const char* extension) const override;
    NiPixelDataPtr ReadFile(NiBinaryStream& stream, NiPixelData* existing) override;
    bool ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, uint32_t& faces) override;

private:
    NiPixelFormat m_kFormat = NiPixelFormat::RGB24;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiBitsOffset = 0;
    uint32_t m_uiBitsPerPixel = 0;
    uint32_t m_uiColorsUsed = 0;
    bool m_bBottomUp = true;
};
