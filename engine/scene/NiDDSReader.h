// Reader of DirectDraw surface files: DXT1/3/5, float formats and uncompressed mask layouts,
// with mipmap chains and cube maps.
#pragma once

#include "engine/core/NiImageReader.h"

class NiDDSReader : public NiImageReader
{
public:
    NiDDSReader() = default;

    bool CanReadFile(const char* extension) const override;
    NiPixelDataPtr ReadFile(NiBinaryStream& stream, NiPixelData* existing) override;
    bool ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, uint32_t& faces) override;

private:
    // Converts one level read in the file's mask layout into the format given to the caller.
    bool ReadConvertedLevel(NiBinaryStream& stream, uint8_t* out, uint32_t width, uint32_t height);

    NiPixelFormat m_kFormat = NiPixelFormat::DXT1;
    NiPixelFormat m_kFileFormat = NiPixelFormat::DXT1;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiLevels = 1;
    uint32_t m_uiFaces = 1;
    uint32_t m_uiBitCount = 0;
    uint32_t m_auiMasks[4] = {};
};
