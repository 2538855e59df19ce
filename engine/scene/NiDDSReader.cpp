// DDS reading: the 128-byte header with its capability checks, then every level of every face,
// read directly or widened from the file's channel masks.
#include "engine/scene/NiDDSReader.h"

#include "engine/core/NiBinaryStream.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace
{
constexpr uint32_t kMagic = 0x20534444; // "DDS "
constexpr uint32_t kMagicSwapped = 0x44445320;
constexpr uint32_t kRequiredFlags = 0x1007;
constexpr uint32_t kDepthFlag = 0x800000;
constexpr uint32_t kFourCCFlag = 0x4;
constexpr uint32_t kRGBFlag = 0x40;
constexpr uint32_t kAlphaPixelsFlag = 0x1;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsMipmap = 0x400000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
           static_cast<uint32_t>(d) << 24;
}

// A channel widened to 8 bits by repeating its bits; absent channels give the fallback.
struct Channel
{
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t bits = 0;

    explicit Channel(uint32_t m) : mask(m)
    {
        if (m != 0)
        {
            shift = static_cast<uint32_t>(std::countr_zero(m));
            bits = static_cast<uint32_t>(std::popcount(m));
        }
    }
    uint8_t Get(uint32_t pixel, uint8_t fallback) const
    {
        if (bits == 0)
        {
            return fallback;
        }
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
        {
            return static_cast<uint8_t>(v >> (bits - 8));
        }
        uint32_t result = 0;
        uint32_t filled = 0;
        while (filled < 8)
        {
            result = (result << bits) | v;
            filled += bits;
        }
        return static_cast<uint8_t>(result >> (filled - 8));
    }
};
} // namespace

bool NiDDSReader::CanReadFile(const char* extension) const
{
    return ExtensionIs(extension, ".dds");
}

bool NiDDSReader::ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                             bool& mipmapped, uint32_t& faces)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    uint32_t magic = 0;
    if (!ReadValue(stream, magic))
    {
        return false;
    }
    if (magic == kMagicSwapped)
    {
        stream.SetEndianSwap(true);
    }
    else if (magic != kMagic)
    {
        return false;
    }
    uint32_t size = 0, flags = 0, h = 0, w = 0, pitch = 0, depth = 0, mipCount = 0;
    uint32_t pfSize = 0, pfFlags = 0, fourCC = 0, caps1 = 0, caps2 = 0;
    const bool read = ReadValue(stream, size) && ReadValue(stream, flags) && ReadValue(stream, h) &&
                      ReadValue(stream, w) && ReadValue(stream, pitch) && ReadValue(stream, depth) &&
                      ReadValue(stream, mipCount) && Skip(stream, 44) && ReadValue(stream, pfSize) &&
                      ReadValue(stream, pfFlags) && ReadValue(stream, fourCC) &&
                      ReadValue(stream, m_uiBitCount) && ReadValue(stream, m_auiMasks[0]) &&
                      ReadValue(stream, m_auiMasks[1]) && ReadValue(stream, m_auiMasks[2]) &&
                      ReadValue(stream, m_auiMasks[3]) && ReadValue(stream, caps1) &&
                      ReadValue(stream, caps2) && Skip(stream, 12);
    if (!read || size != 124 || (flags & kRequiredFlags) != kRequiredFlags ||
        ((flags & kDepthFlag) != 0 && depth > 0))
    {
        return false;
    }
    if (!IsUsableSize(w, h))
    {
        return false;
    }
    if ((pfFlags & kFourCCFlag) != 0)
    {
        switch (fourCC)
        {
        case FourCC('D', 'X', 'T', '1'):
            m_kFormat = NiPixelFormat::DXT1;
            break;
        case FourCC('D', 'X', 'T', '3'):
            m_kFormat = NiPixelFormat::DXT3;
            break;
        case FourCC('D', 'X', 'T', '5'):
            m_kFormat = NiPixelFormat::DXT5;
            break;
        case 111:
            m_kFormat = NiPixelFormat::R16F;
            break;
        case 112:
            m_kFormat = NiPixelFormat::G16R16F;
            break;
        case 113:
            m_kFormat = NiPixelFormat::RGBA64F;
            break;
        case 114:
            m_kFormat = NiPixelFormat::R32F;
            break;
        case 115:
            m_kFormat = NiPixelFormat::G32R32F;
            break;
        case 116:
            m_kFormat = NiPixelFormat::RGBA128F;
            break;
        default:
            return false;
        }
        m_kFileFormat = m_kFormat;
    }
    else
    {
        if ((pfFlags & kRGBFlag) == 0)
        {
            return false;
        }
        if ((pfFlags & kAlphaPixelsFlag) == 0)
        {
            m_auiMasks[3] = 0;
        }
        switch (m_uiBitCount)
        {
        case 16:
            m_kFormat = NiPixelFormat::RGBA16;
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
        m_kFileFormat = NiPixelFormat::FromMasks(static_cast<uint8_t>(m_uiBitCount), m_auiMasks[0],
                                                 m_auiMasks[1], m_auiMasks[2], m_auiMasks[3]);
    }
    if ((caps1 & (kCapsComplex | kCapsTexture | kCapsMipmap)) == 0 || (caps2 & kCaps2Volume) != 0)
    {
        return false;
    }
    m_uiFaces = 1;
    if ((caps2 & kCaps2CubeMap) != 0)
    {
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces)
        {
            return false;
        }
        m_uiFaces = 6;
    }
    m_uiLevels = 1;
    if ((caps1 & kCapsComplex) != 0 && (caps1 & kCapsMipmap) != 0 && mipCount != 1)
    {
        // A count of 0 or past the chain (or past 15) is brought into the range the layout allows.
        const uint32_t chain =
            std::min(NiPixelData::ComputeMipmapLevels(w, h), NiPixelData::kMaxMipmapLevels);
        m_uiLevels = std::clamp(mipCount, 1u, chain);
    }
    m_uiWidth = w;
    m_uiHeight = h;
    width = w;
    height = h;
    format = m_kFormat;
    mipmapped = m_uiLevels > 1;
    faces = m_uiFaces;
    return true;
}

bool NiDDSReader::ReadConvertedLevel(NiBinaryStream& stream, uint8_t* out, uint32_t width, uint32_t height)
{
    const size_t count = static_cast<size_t>(width) * height;
    const Channel red(m_auiMasks[0]);
    const Channel green(m_auiMasks[1]);
    const Channel blue(m_auiMasks[2]);
    const Channel alpha(m_auiMasks[3]);
    if (m_uiBitCount == 24)
    {
        if (!ReadBytes(stream, out, count * 3))
        {
            return false;
        }
        if (m_auiMasks[0] == 0xFF0000)
        {
            for (size_t i = 0; i < count; ++i)
            {
                std::swap(out[i * 3], out[i * 3 + 2]);
            }
        }
        return true;
    }
    const uint32_t bytes = m_uiBitCount / 8;
    uint8_t chunk[512];
    const size_t perChunk = sizeof(chunk) / bytes;
    for (size_t done = 0; done < count;)
    {
        const size_t n = std::min(perChunk, count - done);
        if (!ReadBytes(stream, chunk, n * bytes))
        {
            return false;
        }
        for (size_t i = 0; i < n; ++i, ++done)
        {
            uint32_t pixel = 0;
            for (uint32_t b = 0; b < bytes; ++b)
            {
                pixel |= static_cast<uint32_t>(chunk[i * bytes + b]) << (8 * b);
            }
            const uint8_t r = red.Get(pixel, 0);
            const uint8_t g = green.Get(pixel, 0);
            const uint8_t bl = blue.Get(pixel, 0);
            const uint8_t a = alpha.Get(pixel, 255);
            if (bytes == 2)
            {
                const uint16_t packed =
                    static_cast<uint16_t>((r >> 3) | (g >> 3) << 5 | (bl >> 3) << 10 | (a >> 7) << 15);
                out[done * 2] = static_cast<uint8_t>(packed);
                out[done * 2 + 1] = static_cast<uint8_t>(packed >> 8);
            }
            else
            {
                uint8_t* p = out + done * 4;
                p[0] = r;
                p[1] = g;
                p[2] = bl;
                p[3] = a;
            }
        }
    }
    return true;
}

bool NiDDSReader::CheckLevels(NiBinaryStream& stream, bool& direct)
{
    direct = m_kFileFormat == m_kFormat;
    // The file must hold every level of every face before anything is allocated.
    uint64_t fileBytes = 0;
    uint64_t pixelBytes = 0;
    for (uint32_t level = 0, w = m_uiWidth, h = m_uiHeight; level < m_uiLevels; ++level)
    {
        const uint64_t levelBytes = NiPixelData::ComputeLevelSize(w, h, m_kFormat);
        fileBytes += direct ? levelBytes : uint64_t{w} * h * (m_uiBitCount / 8);
        pixelBytes += levelBytes;
        w = std::max(1u, w >> 1);
        h = std::max(1u, h >> 1);
    }
    return fileBytes * m_uiFaces <= GetRemainingBytes(stream) &&
           pixelBytes * m_uiFaces <= NiPixelData::kMaxTotalBytes;
}

bool NiDDSReader::FindStoredLevels(NiBinaryStream& stream, NiPixelFormat& format, uint32_t& faces,
                                   uint32_t& levels, std::vector<StoredLevel>& stored)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    uint32_t width = 0;
    uint32_t height = 0;
    bool mipmapped = false;
    bool direct = false;
    if (!ReadHeader(stream, width, height, format, mipmapped, faces) || !CheckLevels(stream, direct) ||
        !direct)
    {
        return false;
    }
    levels = m_uiLevels;
    stored.clear();
    stored.reserve(static_cast<size_t>(m_uiFaces) * m_uiLevels);
    uint64_t offset = stream.GetPosition();
    for (uint32_t face = 0; face < m_uiFaces; ++face)
    {
        for (uint32_t level = 0, w = width, h = height; level < m_uiLevels; ++level)
        {
            const uint64_t size = NiPixelData::ComputeLevelSize(w, h, m_kFormat);
            stored.push_back(StoredLevel{offset, size, w, h});
            offset += size;
            w = std::max(1u, w >> 1);
            h = std::max(1u, h >> 1);
        }
    }
    return true;
}

NiPixelDataPtr NiDDSReader::ReadFile(NiBinaryStream& stream, NiPixelData* existing)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadFileHeader(stream, width, height))
    {
        return nullptr;
    }
    bool direct = false;
    if (!CheckLevels(stream, direct))
    {
        return nullptr;
    }
    NiPixelDataPtr pixels;
    if (existing != nullptr && existing->IsValid() && existing->GetWidth() == width &&
        existing->GetHeight() == height && existing->GetPixelFormat() == m_kFormat &&
        existing->GetNumMipmapLevels() == m_uiLevels && existing->GetNumFaces() == m_uiFaces)
    {
        pixels = existing;
    }
    else
    {
        pixels = new NiPixelData(width, height, m_kFormat, m_uiLevels, m_uiFaces);
        if (!pixels->IsValid())
        {
            return nullptr;
        }
    }
    for (uint32_t face = 0; face < m_uiFaces; ++face)
    {
        for (uint32_t level = 0; level < m_uiLevels; ++level)
        {
            uint8_t* out = pixels->GetPixels(level, face);
            const bool ok =
                direct ? ReadBytes(stream, out, pixels->GetSizeInBytes(level))
                       : ReadConvertedLevel(stream, out, pixels->GetWidth(level), pixels->GetHeight(level));
            if (!ok)
            {
                return nullptr;
            }
        }
    }
    pixels->SetPalette(nullptr);
    pixels->MarkAsChanged();
    return pixels;
}
