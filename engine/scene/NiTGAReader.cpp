// Targa reading: header and colour map, then rows decoded one by one from raw data or from
// run-length packets that may continue across rows; indices are checked against the map and
// the decoder stops at the image's last pixel.
#include "engine/scene/NiTGAReader.h"

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiPalette.h"

#include <algorithm>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr uint8_t kTopDownBit = 0x20;

bool IsColorMapped(uint8_t type)
{
    return type == 1 || type == 9;
}

bool IsGrey(uint8_t type)
{
    return type == 3 || type == 11;
}

NiPalette::PaletteEntry From16(uint16_t v)
{
    return {static_cast<uint8_t>(((v >> 10) & 0x1F) << 3), static_cast<uint8_t>(((v >> 5) & 0x1F) << 3),
            static_cast<uint8_t>((v & 0x1F) << 3), 255};
}

// Pixels of a row from raw data or run-length packets; packet state carries into the next row.
// Run-length data is read in large chunks, so that short packets cost no stream call each.
class UnitDecoder
{
public:
    UnitDecoder(NiBinaryStream& stream, uint32_t unitSize, bool runLength)
        : m_stream(stream), m_unitSize(unitSize), m_runLength(runLength), m_buffer(runLength ? kChunk : 0)
    {
    }

    bool ReadUnits(uint8_t* out, uint32_t count)
    {
        if (!m_runLength)
        {
            return Take(out, static_cast<size_t>(count) * m_unitSize);
        }
        while (count != 0)
        {
            if (m_left == 0)
            {
                uint8_t header = 0;
                if (!Take(&header, 1))
                {
                    return false;
                }
                m_left = (header & 0x7Fu) + 1;
                m_repeat = (header & 0x80) != 0;
                if (m_repeat && !Take(m_value, m_unitSize))
                {
                    return false;
                }
            }
            const uint32_t take = std::min(m_left, count);
            if (m_repeat)
            {
                uint8_t* end = out + take * m_unitSize;
                for (uint8_t* p = out; p != end; p += m_unitSize)
                {
                    for (uint32_t b = 0; b < m_unitSize; ++b)
                    {
                        p[b] = m_value[b];
                    }
                }
            }
            else if (!Take(out, static_cast<size_t>(take) * m_unitSize))
            {
                return false;
            }
            out += take * m_unitSize;
            count -= take;
            m_left -= take;
        }
        return true;
    }

private:
    static constexpr size_t kChunk = 65536;

    bool Take(uint8_t* out, size_t bytes)
    {
        // Raw pixels come in whole rows, read straight from the stream.
        while (m_buffer.empty() && bytes != 0)
        {
            const uint32_t read = m_stream.Read(out, static_cast<uint32_t>(bytes));
            if (read == 0)
            {
                return false;
            }
            out += read;
            bytes -= read;
        }
        while (bytes != 0)
        {
            if (m_pos == m_end)
            {
                m_pos = 0;
                m_end = m_stream.Read(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
                if (m_end == 0)
                {
                    return false;
                }
            }
            const size_t n = std::min(bytes, m_end - m_pos);
            std::memcpy(out, m_buffer.data() + m_pos, n);
            m_pos += n;
            out += n;
            bytes -= n;
        }
        return true;
    }

    NiBinaryStream& m_stream;
    uint32_t m_unitSize;
    bool m_runLength;
    std::vector<uint8_t> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    uint32_t m_left = 0;
    bool m_repeat = false;
    uint8_t m_value[4] = {};
};
} // namespace

bool NiTGAReader::CanReadFile(const char* extension) const
{
    return ExtensionIs(extension, ".tga") || ExtensionIs(extension, ".targa");
}

bool NiTGAReader::ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                             bool& mipmapped, uint32_t& faces)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    stream.SetEndianSwap(false);
    uint8_t idLength = 0;
    uint16_t origin[2] = {};
    uint16_t w = 0;
    uint16_t h = 0;
    if (!ReadValue(stream, idLength) || !ReadValue(stream, m_ucColorMapType) ||
        !ReadValue(stream, m_ucImageType) || !ReadValue(stream, m_usColorMapFirst) ||
        !ReadValue(stream, m_usColorMapLength) || !ReadValue(stream, m_ucColorMapEntrySize) ||
        !ReadValue(stream, origin[0]) || !ReadValue(stream, origin[1]) || !ReadValue(stream, w) ||
        !ReadValue(stream, h) || !ReadValue(stream, m_ucDepth) || !ReadValue(stream, m_ucDescriptor) ||
        !Skip(stream, idLength))
    {
        return false;
    }
    const uint8_t type = m_ucImageType;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
    {
        return false;
    }
    if (w == 0 || h == 0)
    {
        return false;
    }
    m_uiWidth = w;
    m_uiHeight = h;
    if (IsColorMapped(type))
    {
        m_bAlpha = m_ucColorMapEntrySize == 32;
        // The level layout follows the index size, so that 8-bit indices never land in a
        // half-byte level.
        switch (m_ucDepth)
        {
        case 4:
            m_kFormat = m_bAlpha ? NiPixelFormat::PALA4 : NiPixelFormat::PAL4;
            break;
        case 8:
            m_kFormat = m_bAlpha ? NiPixelFormat::PALA8 : NiPixelFormat::PAL8;
            break;
        case 15:
        case 16:
            m_kFormat = m_bAlpha ? NiPixelFormat::RGBA32 : NiPixelFormat::RGB24;
            break;
        default:
            return false;
        }
    }
    else if (IsGrey(type))
    {
        m_bAlpha = false;
        if (m_ucDepth != 8)
        {
            return false;
        }
        m_kFormat = NiPixelFormat::RGB24;
    }
    else
    {
        m_bAlpha = m_ucDepth == 32;
        if (m_ucDepth != 15 && m_ucDepth != 16 && m_ucDepth != 24 && m_ucDepth != 32)
        {
            return false;
        }
        m_kFormat = m_bAlpha ? NiPixelFormat::RGBA32 : NiPixelFormat::RGB24;
    }
    width = m_uiWidth;
    height = m_uiHeight;
    format = m_kFormat;
    mipmapped = false;
    faces = 1;
    return true;
}

bool NiTGAReader::ReadColorMap(NiBinaryStream& stream, std::vector<NiPalette::PaletteEntry>& map)
{
    map.clear();
    if (m_ucColorMapType != 0)
    {
        if (uint32_t{m_usColorMapFirst} + m_usColorMapLength >= 0x3FFF)
        {
            return false;
        }
        const uint32_t entryBytes = (m_ucColorMapEntrySize + 7u) / 8u;
        if (m_ucColorMapEntrySize != 8 && m_ucColorMapEntrySize != 15 && m_ucColorMapEntrySize != 16 &&
            m_ucColorMapEntrySize != 24 && m_ucColorMapEntrySize != 32)
        {
            return false;
        }
        std::vector<uint8_t> raw(static_cast<size_t>(entryBytes) * m_usColorMapLength);
        if (!ReadBytes(stream, raw.data(), raw.size()))
        {
            return false;
        }
        map.resize(m_usColorMapLength);
        for (uint32_t i = 0; i < m_usColorMapLength; ++i)
        {
            const uint8_t* e = raw.data() + static_cast<size_t>(i) * entryBytes;
            switch (entryBytes)
            {
            case 1:
                map[i] = {e[0], e[0], e[0], 255};
                break;
            case 2:
                map[i] = From16(static_cast<uint16_t>(e[0] | e[1] << 8));
                break;
            case 3:
                map[i] = {e[2], e[1], e[0], 255};
                break;
            default:
                map[i] = {e[2], e[1], e[0], e[3]};
                break;
            }
        }
    }
    return !IsColorMapped(m_ucImageType) || !map.empty();
}

bool NiTGAReader::HasPixelBytes(const NiBinaryStream& stream) const
{
    const bool runLength = m_ucImageType >= 9;
    const uint32_t unitSize = m_ucDepth == 4 ? 1u : (m_ucDepth + 7u) / 8u;
    const uint32_t unitsPerRow = m_ucDepth == 4 ? (m_uiWidth + 1) / 2 : m_uiWidth;
    const uint64_t totalUnits = uint64_t{unitsPerRow} * m_uiHeight;
    // A run packet of a few bytes expands to at most 128 pixels.
    const uint64_t remaining = GetRemainingBytes(stream);
    return runLength ? totalUnits <= remaining * 128 : totalUnits * unitSize <= remaining;
}

bool NiTGAReader::ReadUpToPixels(NiBinaryStream& stream, uint32_t& width, uint32_t& height,
                                 std::vector<NiPalette::PaletteEntry>& map)
{
    NiPixelFormat format;
    bool mipmapped = false;
    uint32_t faces = 0;
    return ReadHeader(stream, width, height, format, mipmapped, faces) && ReadColorMap(stream, map) &&
           HasPixelBytes(stream);
}

NiPixelDataPtr NiTGAReader::ReadFile(NiBinaryStream& stream, NiPixelData* existing)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<NiPalette::PaletteEntry> map;
    if (!ReadUpToPixels(stream, width, height, map))
    {
        return nullptr;
    }
    NiPixelDataPtr pixels = MakeTarget(existing, width, height, m_kFormat);
    if (pixels == nullptr ||
        !DecodeRows(stream, map, pixels->GetPixels(), static_cast<size_t>(width) * pixels->GetPixelStride(),
                    pixels->GetSizeInBytes(), false))
    {
        return nullptr;
    }
    if (IsColorMapped(m_ucImageType) && m_kFormat.IsPalettized())
    {
        pixels->SetPalette(new NiPalette(static_cast<uint32_t>(map.size()), m_bAlpha, map.data()));
    }
    else
    {
        pixels->SetPalette(nullptr);
    }
    pixels->MarkAsChanged();
    return pixels;
}

bool NiTGAReader::ReadBGRA(NiBinaryStream& stream, const RowTarget& target)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<NiPalette::PaletteEntry> map;
    // The same checks as ReadFile's before its pixel data is made, the size limit included.
    if (!ReadUpToPixels(stream, width, height, map) || IsColorMapped(m_ucImageType) ||
        NiPixelData::ComputeLevelSize(width, height, m_kFormat) > NiPixelData::kMaxTotalBytes)
    {
        return false;
    }
    uint32_t pitch = 0;
    uint8_t* rows = target(width, height, m_kFormat, pitch);
    if (rows == nullptr || pitch < width * 4)
    {
        return false;
    }
    return DecodeRows(stream, map, rows, pitch, static_cast<size_t>(pitch) * (height - 1) + width * 4, true);
}

bool NiTGAReader::DecodeRows(NiBinaryStream& stream, const std::vector<NiPalette::PaletteEntry>& map,
                             uint8_t* level, size_t pitch, size_t levelSize, bool bgra)
{
    const uint32_t width = m_uiWidth;
    const uint32_t height = m_uiHeight;
    const bool mapped = IsColorMapped(m_ucImageType);
    const bool runLength = m_ucImageType >= 9;
    const uint32_t unitSize = m_ucDepth == 4 ? 1u : (m_ucDepth + 7u) / 8u;
    const uint32_t unitsPerRow = m_ucDepth == 4 ? (width + 1) / 2 : width;
    if (m_ucDepth == 4)
    {
        std::memset(level, 0, levelSize);
    }
    const uint32_t stride = bgra ? 4u : m_kFormat.GetBitsPerPixel() / 8u;
    const uint32_t first = m_usColorMapFirst;
    const uint32_t mapSize = static_cast<uint32_t>(map.size());
    // Blue-green-red-alpha rows of a 32-bit file are its own bytes: the units go straight in.
    const bool unitsAsTexels = bgra && !mapped && unitSize == 4;
    std::vector<uint8_t> row(unitsAsTexels ? 0 : static_cast<size_t>(unitsPerRow) * unitSize);
    UnitDecoder decoder(stream, unitSize, runLength);
    for (uint32_t r = 0; r < height; ++r)
    {
        const uint32_t y = (m_ucDescriptor & kTopDownBit) != 0 ? r : height - 1 - r;
        uint8_t* out = level + static_cast<size_t>(y) * pitch;
        if (unitsAsTexels)
        {
            if (!decoder.ReadUnits(out, unitsPerRow))
            {
                return false;
            }
            continue;
        }
        if (!decoder.ReadUnits(row.data(), unitsPerRow))
        {
            return false;
        }
        const uint8_t* in = row.data();
        if (m_ucDepth == 4)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint8_t packed = in[x / 2];
                const uint32_t index = (x & 1) == 0 ? packed >> 4 : packed & 0x0F;
                if (index < first || index - first >= mapSize)
                {
                    return false;
                }
                const uint64_t p = uint64_t{y} * width + x;
                if (p / 2 >= levelSize)
                {
                    continue;
                }
                const uint8_t nibble = static_cast<uint8_t>(index - first);
                level[p / 2] |= (p & 1) == 0 ? static_cast<uint8_t>(nibble << 4) : nibble;
            }
            continue;
        }
        // The common true-colour rows, blue first in the file, without a per-pixel switch.
        if (!mapped && unitSize == 3)
        {
            if (bgra)
            {
                for (uint32_t x = 0; x < width; ++x, in += 3, out += 4)
                {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = 255;
                }
                continue;
            }
            for (uint32_t x = 0; x < width; ++x, in += 3, out += 3)
            {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            continue;
        }
        if (!mapped && unitSize == 4)
        {
            // Blue and red trade places, four texels at a time where the vector unit allows.
            uint32_t x = 0;
#if defined(__SSE2__)
            const __m128i kept = _mm_set1_epi32(static_cast<int32_t>(0xFF00FF00u));
            const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
            for (; x + 4 <= width; x += 4, in += 16, out += 16)
            {
                const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
                // Masked, red and blue are each texel's two 16-bit halves: swap the halves.
                __m128i swapped = _mm_and_si128(texels, redBlue);
                swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(swapped, _MM_SHUFFLE(2, 3, 0, 1)),
                                              _MM_SHUFFLE(2, 3, 0, 1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                 _mm_or_si128(_mm_and_si128(texels, kept), swapped));
            }
#endif
            for (; x < width; ++x, in += 4, out += 4)
            {
                uint32_t texel = 0;
                std::memcpy(&texel, in, 4);
                texel = (texel & 0xFF00FF00u) | ((texel >> 16) & 0xFFu) | ((texel & 0xFFu) << 16);
                std::memcpy(out, &texel, 4);
            }
            continue;
        }
        for (uint32_t x = 0; x < width; ++x, in += unitSize)
        {
            NiPalette::PaletteEntry e{};
            if (mapped)
            {
                const uint32_t index = unitSize == 1 ? in[0] : static_cast<uint32_t>(in[0] | in[1] << 8);
                if (index < first || index - first >= mapSize)
                {
                    return false;
                }
                if (unitSize == 1)
                {
                    out[x] = static_cast<uint8_t>(index - first);
                    continue;
                }
                e = map[index - first];
            }
            else
            {
                switch (unitSize)
                {
                case 1:
                    e = {in[0], in[0], in[0], 255};
                    break;
                case 2:
                    e = From16(static_cast<uint16_t>(in[0] | in[1] << 8));
                    break;
                case 3:
                    e = {in[2], in[1], in[0], 255};
                    break;
                default:
                    e = {in[2], in[1], in[0], in[3]};
                    break;
                }
            }
            uint8_t* p = out + static_cast<size_t>(x) * stride;
            p[0] = bgra ? e.m_ucBlue : e.m_ucRed;
            p[1] = e.m_ucGreen;
            p[2] = bgra ? e.m_ucRed : e.m_ucBlue;
            if (stride == 4)
            {
                p[3] = e.m_ucAlpha;
            }
        }
    }
    return true;
}
