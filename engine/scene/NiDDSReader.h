// Reader of DirectDraw surface files: DXT1/3/5, float formats and uncompressed mask layouts,
// with mipmap chains and cube maps.
#pragma once

#include "engine/core/NiImageReader.h"

#include <cstdint>
#include <vector>

class NiDDSReader : public NiImageReader
{
public:
    NiDDSReader() = default;

    bool CanReadFile(const char* extension) const override;
    NiPixelDataPtr ReadFile(NiBinaryStream& stream, NiPixelData* existing) override;
    bool ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, uint32_t& faces) override;

    // Where a level's bytes lie in the stream, `offset` counted from the stream's start.
    struct StoredLevel
    {
        uint64_t offset = 0;
        uint64_t size = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };
    // For a file whose levels are stored as ReadFile gives them (nothing widened or reordered),
    // after the same checks as ReadFile's: the format and where each level of each face lies, face
    // by face, with nothing read or copied. False for a file ReadFile refuses or converts.
    bool FindStoredLevels(NiBinaryStream& stream, NiPixelFormat& format, uint32_t& faces, uint32_t& levels,
                          std::vector<StoredLevel>& stored);

private:
    // After the header: whether the levels are stored as given, and that the stream holds every
    // level of every face and the pixel data would fit; what ReadFile checks before it allocates.
    bool CheckLevels(NiBinaryStream& stream, bool& direct);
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
