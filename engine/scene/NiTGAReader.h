// Reader of Targa files: colour-mapped, true-colour and grey images, raw or run-length, stored
// bottom-up or top-down.
#pragma once

#include "engine/core/NiImageReader.h"

class NiTGAReader : public NiImageReader
{
public:
    NiTGAReader() = default;

    bool CanReadFile(const char* extension) const override;
    NiPixelDataPtr ReadFile(NiBinaryStream& stream, NiPixelData* existing) override;
    bool ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, uint32_t& faces) override;

private:
    NiPixelFormat m_kFormat = NiPixelFormat::RGB24;
    uint8_t m_ucColorMapType = 0;
    uint8_t m_ucImageType = 0;
    uint16_t m_usColorMapFirst = 0;
    uint16_t m_usColorMapLength = 0;
    uint8_t m_ucColorMapEntrySize = 0;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint8_t m_ucDepth = 0;
    uint8_t m_ucDescriptor = 0;
    bool m_bAlpha = false;
};
