// Reader of Targa files: colour-mapped, true-colour and grey images, raw or run-length, stored
// bottom-up or top-down.
#pragma once

#include "engine/core/NiImageReader.h"
#include "engine/core/NiPalette.h"

#include <cstddef>
#include <functional>
#include <vector>

class NiTGAReader : public NiImageReader
{
public:
    NiTGAReader() = default;

    bool CanReadFile(const char* extension) const override;
    NiPixelDataPtr ReadFile(NiBinaryStream& stream, NiPixelData* existing) override;
    bool ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, uint32_t& faces) override;

    // Where ReadBGRA writes: called once the header, colour map and sizes have passed their checks,
    // with the image's size and the format ReadFile would give it (RGB24 or RGBA32), it gives the
    // first of the image's rows and their pitch in bytes (at least width * 4), or null to stop.
    using RowTarget = std::function<uint8_t*(uint32_t width, uint32_t height, const NiPixelFormat& format,
                                             uint32_t& pitch)>;
    // A true-colour or grey file's pixels (not a colour-mapped one's) as blue, green, red, alpha
    // bytes, alpha 255 where the file has none, top row first, straight into the target's rows.
    // False for a colour-mapped or malformed file, or when the target gives no rows.
    bool ReadBGRA(NiBinaryStream& stream, const RowTarget& target);

private:
    // The header, the colour map and the check that the pixels the header promises are there:
    // what both reads do before any pixel is written.
    bool ReadUpToPixels(NiBinaryStream& stream, uint32_t& width, uint32_t& height,
                        std::vector<NiPalette::PaletteEntry>& map);
    // The colour map after the header, checked and expanded; false for a malformed one.
    bool ReadColorMap(NiBinaryStream& stream, std::vector<NiPalette::PaletteEntry>& map);
    // Whether the bytes left can hold the pixels the header promises.
    bool HasPixelBytes(const NiBinaryStream& stream) const;
    // The pixels into rows `pitch` bytes apart at `target` (`targetBytes` in all), in the reader's
    // format or, with `bgra`, as blue-green-red-alpha texels.
    bool DecodeRows(NiBinaryStream& stream, const std::vector<NiPalette::PaletteEntry>& map, uint8_t* target,
                    size_t pitch, size_t targetBytes, bool bgra);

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
