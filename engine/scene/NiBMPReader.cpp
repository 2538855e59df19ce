// Bitmap reading: the 54-byte header, the colour table and the padded rows, bottom-up or
// top-down, with every count checked against the bytes present.
#include "engine/scene/NiBMPReader.h"

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiPalette.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{
constexpr uint32_t kHeaderBytes = 54;
}

bool NiBMPReader::CanReadFile(const char* extension) const
{
    return ExtensionIs(extension, ".bmp");
}

bool NiBMPReader::ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                             bool& mipmapped, uint32_t& faces)
{
    stream.SetEndianSwap(false);
    char magic[2] = {};
    if (!ReadBytes(stream, magic, 2) || magic[0] != 'B' || magic[1] != 'M')
    {
        return false;
    }
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    uint32_t fileSize = 0;
    uint16_t reserved[2] = {};
    uint32_t infoSize = 0;
    int32_t fileWidth = 0;
    int32_t fileHeight = 0;
    uint16_t planes = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t resolution[2] = {};
    uint32_t important = 0;
    if (!ReadValue(stream, fileSize) || !ReadValue(stream, reserved[0]) || !ReadValue(stream, reserved[1]) ||
        !ReadValue(stream, m_uiBitsOffset) || !ReadValue(stream, infoSize) || !ReadValue(stream, fileWidth) ||
        !ReadValue(stream, fileHeight) || !ReadValue(stream, planes) || !ReadValue(stream, bits) ||
        !ReadValue(stream, compression) || !ReadValue(stream, imageSize) ||
        !ReadValue(stream, resolution[0]) || !ReadValue(stream, resolution[1]) ||
        !ReadValue(stream, m_uiColorsUsed) || !ReadValue(stream, important))
    {
        return false;
    }
    switch (bits)
    {
    case 4:
    case 8:
        m_kFormat = NiPixelFormat::PAL8;
        break;
    case 24:
        m_kFormat = NiPixelFormat::RGB24;
        break;
    case 32:
        m_kFormat = NiPixelFormat::RGBA32;
        break;
    default:
        return false;
    }
    if (compression == 1 || compression == 2 || fileHeight == INT_MIN || fileHeight == 0 || fileWidth <= 0)
    {
        return false;
    }
    m_bBottomUp = fileHeight > 0;
    const uint32_t rows = static_cast<uint32_t>(fileHeight > 0 ? fileHeight : -fileHeight);
    if (!IsUsableSize(static_cast<uint32_t>(fileWidth), rows))
    {
        return false;
    }
    m_uiWidth = static_cast<uint32_t>(fileWidth);
    m_uiHeight = rows;
    m_uiBitsPerPixel = bits;
    if (m_uiColorsUsed == 0 && bits <= 8)
    {
        m_uiColorsUsed = 1u << bits;
    }
    width = m_uiWidth;
    height = m_uiHeight;
    format = m_kFormat;
    mipmapped = false;
    faces = 1;
    return true;
}

NiPixelDataPtr NiBMPReader::ReadFile(NiBinaryStream& stream, NiPixelData* existing)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadFileHeader(stream, width, height))
    {
        return nullptr;
    }
    NiPointer<NiPalette> palette;
    if (m_kFormat == NiPixelFormat::PAL8)
    {
        // The table never holds more than 256 entries, whatever the file declares.
        const uint32_t stored = std::min({m_uiColorsUsed, 1u << m_uiBitsPerPixel, 256u});
        palette = new NiPalette(256, false);
        NiPalette::PaletteEntry* entries = palette->GetEntries();
        for (uint32_t i = 0; i < 256; ++i)
        {
            entries[i].m_ucAlpha = 255;
        }
        for (uint32_t i = 0; i < stored; ++i)
        {
            uint8_t bgrx[4];
            if (!ReadBytes(stream, bgrx, 4))
            {
                return nullptr;
            }
            entries[i] = {bgrx[2], bgrx[1], bgrx[0], 255};
        }
        if (!Skip(stream, (uint64_t{m_uiColorsUsed} - stored) * 4))
        {
            return nullptr;
        }
    }
    else if (!Skip(stream, uint64_t{m_uiColorsUsed} * 4))
    {
        return nullptr;
    }
    const int64_t gap = int64_t{m_uiBitsOffset} - int64_t{m_uiColorsUsed} * 4 - int64_t{kHeaderBytes};
    if (gap > 0 && !Skip(stream, static_cast<uint64_t>(gap)))
    {
        return nullptr;
    }
    const uint64_t rowData =
        m_uiBitsPerPixel == 4 ? (uint64_t{width} + 1) / 2 : uint64_t{width} * (m_uiBitsPerPixel / 8);
    const uint64_t rowBytes = (rowData + 3) & ~uint64_t{3};
    if (rowBytes * height > GetRemainingBytes(stream))
    {
        return nullptr;
    }
    NiPixelDataPtr pixels = MakeTarget(existing, width, height, m_kFormat);
    if (pixels == nullptr)
    {
        return nullptr;
    }
    const uint32_t stride = pixels->GetPixelStride();
    uint8_t* level = pixels->GetPixels();
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (uint32_t r = 0; r < height; ++r)
    {
        if (!ReadBytes(stream, row.data(), rowBytes))
        {
            return nullptr;
        }
        const uint32_t y = m_bBottomUp ? height - 1 - r : r;
        uint8_t* out = level + static_cast<size_t>(y) * width * stride;
        if (m_uiBitsPerPixel == 4)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint8_t packed = row[x / 2];
                out[x] =
                    (x & 1) == 0 ? static_cast<uint8_t>(packed >> 4) : static_cast<uint8_t>(packed & 0x0F);
            }
        }
        else
        {
            std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(rowData), out);
        }
    }
    if (stride >= 3)
    {
        const size_t count = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < count; ++i)
        {
            std::swap(level[i * stride], level[i * stride + 2]);
        }
    }
    pixels->SetPalette(palette);
    pixels->MarkAsChanged();
    return pixels;
}
