// The converter's format conversions: which pairs convert, the per-level routines (palette
// tables, channel masks, 24-bit byte orders), mipmap generation and height-to-bump conversion.
#include "engine/core/NiImageConverter.h"

#include "engine/core/NiPalette.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using PF = NiPixelFormat;

bool IsRGBType(const PF& f)
{
    return f.GetFormat() == PF::FORMAT_RGB || f.GetFormat() == PF::FORMAT_RGBA;
}

bool IsBumpType(const PF& f)
{
    return f.GetFormat() == PF::FORMAT_BUMP || f.GetFormat() == PF::FORMAT_BUMPLUMA;
}

bool Bits(const PF& f, std::initializer_list<uint32_t> allowed)
{
    return std::find(allowed.begin(), allowed.end(), f.GetBitsPerPixel()) != allowed.end();
}

bool Passes24BitMaskTest(const PF& f)
{
    if (f.GetBitsPerPixel() != 24)
    {
        return true;
    }
    const uint32_t red = f.GetMask(PF::COMP_RED);
    return f.GetMask(PF::COMP_GREEN) == 0xFF00 && (red == 0xFF || red == 0xFF0000);
}

// Masks, shifts and expansions of red, green, blue and alpha; bump formats put offset U, V and
// luma in the red, green and alpha places.
struct ChannelLayout
{
    uint32_t mask[4] = {};
    uint32_t shift[4] = {};
    uint32_t expand[4] = {8, 8, 8, 8};
    uint32_t bytes = 0;
    bool rgbOrder24 = true;

    explicit ChannelLayout(const PF& f)
    {
        const bool bump = IsBumpType(f);
        const uint32_t kinds[4] = {
            bump ? PF::COMP_OFFSET_U : PF::COMP_RED, bump ? PF::COMP_OFFSET_V : PF::COMP_GREEN,
            bump ? PF::COMP_EMPTY : PF::COMP_BLUE, bump ? PF::COMP_LUMA : PF::COMP_ALPHA};
        for (int c = 0; c < 4; ++c)
        {
            const uint32_t bits = kinds[c] == PF::COMP_EMPTY ? 0 : f.GetBits(kinds[c]);
            if (bits == 0 || bits > 8)
            {
                continue;
            }
            mask[c] = f.GetMask(kinds[c]);
            shift[c] = f.GetShift(kinds[c]);
            expand[c] = 8 - bits;
        }
        bytes = f.GetBitsPerPixel() / 8u;
        rgbOrder24 = f.GetMask(PF::COMP_RED) != 0xFF0000;
    }

    void Read(const uint8_t* p, uint8_t rgba[4], uint8_t fullAlpha) const
    {
        uint32_t v = 0;
        for (uint32_t b = 0; b < bytes; ++b)
        {
            v |= static_cast<uint32_t>(p[b]) << (8 * b);
        }
        for (int c = 0; c < 4; ++c)
        {
            rgba[c] = static_cast<uint8_t>(((v & mask[c]) >> shift[c]) << expand[c]);
        }
        if (mask[3] == 0)
        {
            rgba[3] = fullAlpha;
        }
    }

    uint32_t Pack(const uint8_t rgba[4]) const
    {
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c)
        {
            v |= ((static_cast<uint32_t>(rgba[c]) >> expand[c]) << shift[c]) & mask[c];
        }
        return v;
    }

    void Write(uint8_t* p, const uint8_t rgba[4]) const
    {
        if (bytes == 3)
        {
            p[0] = rgbOrder24 ? rgba[0] : rgba[2];
            p[1] = rgba[1];
            p[2] = rgbOrder24 ? rgba[2] : rgba[0];
            return;
        }
        const uint32_t v = Pack(rgba);
        for (uint32_t b = 0; b < bytes; ++b)
        {
            p[b] = static_cast<uint8_t>(v >> (8 * b));
        }
    }
};

// How a pair of formats is converted.
enum class Route
{
    None,
    CopyWithOpaquePalette, // PAL to PALA of the same size
    CopyWithPlainPalette,  // PALA to PAL of the same size
    PaletteTable,          // palette indices through a table of finished pixels
    Channels,              // pixel by pixel through both layouts
};

Route ChooseRoute(const PF& src, const PF& dst)
{
    const bool dstRGB = IsRGBType(dst);
    if (src == PF::PAL4 || src == PF::PALA4)
    {
        if (!dstRGB)
        {
            if (src == PF::PAL4 && dst == PF::PALA4)
                return Route::CopyWithOpaquePalette;
            if (src == PF::PALA4 && dst == PF::PAL4)
                return Route::CopyWithPlainPalette;
            return Route::None;
        }
        return Bits(dst, {24, 32}) ? Route::PaletteTable : Route::None;
    }
    if (src == PF::PAL8 || src == PF::PALA8)
    {
        if (!dstRGB)
        {
            if (src == PF::PAL8 && dst == PF::PALA8)
                return Route::CopyWithOpaquePalette;
            if (src == PF::PALA8 && dst == PF::PAL8)
                return Route::CopyWithPlainPalette;
            return Route::None;
        }
        return Bits(dst, {16, 24, 32}) ? Route::PaletteTable : Route::None;
    }
    const bool src32 = src == PF::BGRA32 || src == PF::ARGB32 || src == PF::RGBA32;
    const bool dst32 = dst == PF::BGRA32 || dst == PF::ARGB32 || dst == PF::RGBA32;
    if ((src == PF::RGB24 || src == PF::RGBA32) && dstRGB && Bits(dst, {16, 24, 32}))
        return Route::Channels;
    if (src32 && dst32)
        return Route::Channels;
    if ((src == PF::BUMP16 || src == PF::BUMPLUMA32) && IsBumpType(dst) && Bits(dst, {16, 32}))
        return Route::Channels;
    if ((src == PF::RGBA16 && dst == PF::BGRA16) || (src == PF::BGRA16 && dst == PF::RGBA16))
        return Route::Channels;
    if (IsRGBType(src) && Bits(src, {16, 24, 32}) && (dst == PF::RGBA32 || dst == PF::RGB24))
        return Route::Channels;
    return Route::None;
}

// The 4-bit indices of a level, one byte per pixel, high nibble first; pixels past the level's
// last byte get index 0.
void UnpackNibbles(const uint8_t* level, uint32_t levelBytes, uint32_t pixels, std::vector<uint8_t>& out)
{
    out.assign(pixels, 0);
    for (uint32_t p = 0; p < pixels && p / 2 < levelBytes; ++p)
    {
        const uint8_t packed = level[p / 2];
        out[p] = (p & 1) == 0 ? static_cast<uint8_t>(packed >> 4) : static_cast<uint8_t>(packed & 0x0F);
    }
}

void ConvertLevelThroughPalette(uint8_t* dst, const PF& dstFormat, const uint8_t* src, const PF& srcFormat,
                                uint32_t width, uint32_t height, uint32_t srcBytes, const NiPalette& palette)
{
    const ChannelLayout layout(dstFormat);
    const bool paletteAlpha = srcFormat.GetFormat() == PF::FORMAT_PALALPHA;
    const uint32_t entries = srcFormat.GetBitsPerPixel() == 4 ? 16 : 256;
    const uint32_t bytes = layout.bytes;
    uint8_t table[256][4] = {};
    for (uint32_t i = 0; i < entries; ++i)
    {
        // Indices past the palette's entries give zero pixels.
        if (i >= palette.GetNumEntries())
        {
            continue;
        }
        const NiPalette::PaletteEntry& e = palette.GetEntries()[i];
        const uint8_t rgba[4] = {e.m_ucRed, e.m_ucGreen, e.m_ucBlue,
                                 paletteAlpha ? e.m_ucAlpha : uint8_t{255}};
        layout.Write(table[i], rgba);
    }
    const uint32_t pixels = width * height;
    std::vector<uint8_t> indices;
    const uint8_t* index = src;
    if (srcFormat.GetBitsPerPixel() == 4)
    {
        UnpackNibbles(src, srcBytes, pixels, indices);
        index = indices.data();
    }
    for (uint32_t p = 0; p < pixels; ++p)
    {
        std::memcpy(dst + static_cast<size_t>(p) * bytes, table[index[p]], bytes);
    }
}

void ConvertLevelThroughChannels(uint8_t* dst, const PF& dstFormat, const uint8_t* src, const PF& srcFormat,
                                 uint32_t pixels)
{
    const ChannelLayout in(srcFormat);
    const ChannelLayout out(dstFormat);
    uint8_t rgba[4];
    if (in.bytes == 3)
    {
        for (uint32_t p = 0; p < pixels; ++p, src += 3, dst += out.bytes)
        {
            rgba[0] = in.rgbOrder24 ? src[0] : src[2];
            rgba[1] = src[1];
            rgba[2] = in.rgbOrder24 ? src[2] : src[0];
            rgba[3] = 255;
            out.Write(dst, rgba);
        }
        return;
    }
    if (in.bytes == 4 && out.bytes == 4)
    {
        // The common 32-bit reorderings (RGBA to BGRA and back) in one pass of whole words, with the
        // same per-channel arithmetic as Read and Pack.
        const uint32_t alpha = in.mask[3] == 0 ? ((255u >> out.expand[3]) << out.shift[3]) & out.mask[3] : 0;
        for (uint32_t p = 0; p < pixels; ++p, src += 4, dst += 4)
        {
            const uint32_t v = static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 |
                               static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[3]) << 24;
            uint32_t w = alpha;
            for (int c = 0; c < 4; ++c)
            {
                if (c == 3 && in.mask[3] == 0)
                {
                    continue;
                }
                const uint32_t channel = (((v & in.mask[c]) >> in.shift[c]) << in.expand[c]) & 0xFFu;
                w |= ((channel >> out.expand[c]) << out.shift[c]) & out.mask[c];
            }
            dst[0] = static_cast<uint8_t>(w);
            dst[1] = static_cast<uint8_t>(w >> 8);
            dst[2] = static_cast<uint8_t>(w >> 16);
            dst[3] = static_cast<uint8_t>(w >> 24);
        }
        return;
    }
    for (uint32_t p = 0; p < pixels; ++p, src += in.bytes, dst += out.bytes)
    {
        in.Read(src, rgba, 255);
        out.Write(dst, rgba);
    }
}
} // namespace

bool NiImageConverter::CanConvertPixelData(const NiPixelFormat& src, const NiPixelFormat& dst) const
{
    if (src == dst)
    {
        return true;
    }
    if (dst.IsCompressed())
    {
        return false;
    }
    if (src.GetLittleEndian() != dst.GetLittleEndian())
    {
        return src.IsEqualIgnoringByteOrder(dst);
    }
    if (!Passes24BitMaskTest(dst))
    {
        return false;
    }
    const bool dstRGB = IsRGBType(dst);
    if (src == PF::PAL4 || src == PF::PALA4)
    {
        return dstRGB ? Bits(dst, {24, 32}) : (dst == PF::PAL4 || dst == PF::PALA4);
    }
    if (src == PF::PAL8 || src == PF::PALA8)
    {
        return dstRGB ? Bits(dst, {16, 24, 32}) : (dst == PF::PAL8 || dst == PF::PALA8);
    }
    if (src == PF::RGB24 || src == PF::RGBA32 || src.IsCompressed())
    {
        return (dstRGB || IsBumpType(dst)) && Bits(dst, {16, 24, 32});
    }
    if (src == PF::BUMP16 || src == PF::BUMPLUMA32)
    {
        return IsBumpType(dst) && Bits(dst, {16, 24, 32});
    }
    if (src == PF::RGBA16 || src == PF::BGRA16)
    {
        const uint32_t r = dst.GetMask(PF::COMP_RED);
        const uint32_t b = dst.GetMask(PF::COMP_BLUE);
        return dst.GetBitsPerPixel() == 16 && dst.GetMask(PF::COMP_ALPHA) == 0x8000 &&
               dst.GetMask(PF::COMP_GREEN) == 0x3E0 &&
               ((r == 0x1F && b == 0x7C00) || (r == 0x7C00 && b == 0x1F));
    }
    const bool src32 = src == PF::BGRA32 || src == PF::ARGB32 || src == PF::RGBA32;
    const bool dst32 = dst == PF::BGRA32 || dst == PF::ARGB32 || dst == PF::RGBA32;
    return src32 && dst32;
}

bool NiImageConverter::ConvertPixelDataInto(NiPixelData& dest, const NiPixelData& source, int32_t level)
{
    if (!dest.IsValid() || !source.IsValid() || dest.GetWidth() != source.GetWidth() ||
        dest.GetHeight() != source.GetHeight() || dest.GetNumFaces() != source.GetNumFaces())
    {
        return false;
    }
    uint32_t firstLevel = 0;
    uint32_t endLevel = 0;
    if (level < 0)
    {
        if (source.GetNumMipmapLevels() < dest.GetNumMipmapLevels())
        {
            return false;
        }
        endLevel = dest.GetNumMipmapLevels();
    }
    else
    {
        if (static_cast<uint32_t>(level) >= dest.GetNumMipmapLevels() ||
            static_cast<uint32_t>(level) >= source.GetNumMipmapLevels())
        {
            return false;
        }
        firstLevel = static_cast<uint32_t>(level);
        endLevel = firstLevel + 1;
    }
    const PF& srcFormat = source.GetPixelFormat();
    const PF& dstFormat = dest.GetPixelFormat();
    const auto copyLevels = [&]
    {
        for (uint32_t face = 0; face < dest.GetNumFaces(); ++face)
        {
            for (uint32_t l = firstLevel; l < endLevel; ++l)
            {
                std::memcpy(dest.GetPixels(l, face), source.GetPixels(l, face),
                            std::min(dest.GetSizeInBytes(l), source.GetSizeInBytes(l)));
            }
        }
    };
    if (srcFormat == dstFormat)
    {
        copyLevels();
        if (NiPalette* palette = source.GetPalette())
        {
            if (dest.GetPalette() != nullptr)
                *dest.GetPalette() = *palette;
            else
                dest.SetPalette(new NiPalette(*palette));
        }
        return true;
    }
    if (dstFormat.IsCompressed() || !Passes24BitMaskTest(dstFormat))
    {
        return false;
    }
    const Route route = ChooseRoute(srcFormat, dstFormat);
    NiPalette* palette = source.GetPalette();
    if (route == Route::None || (srcFormat.IsPalettized() && palette == nullptr))
    {
        return false;
    }
    if (route == Route::CopyWithOpaquePalette || route == Route::CopyWithPlainPalette)
    {
        copyLevels();
        const uint32_t entries = srcFormat.GetBitsPerPixel() == 4 ? 16 : 256;
        NiPointer<NiPalette> copy =
            route == Route::CopyWithOpaquePalette ? new NiPalette(*palette) : new NiPalette(entries, false);
        if (route == Route::CopyWithOpaquePalette)
        {
            for (uint32_t i = 0; i < copy->GetNumEntries(); ++i)
                copy->GetEntries()[i].m_ucAlpha = 255;
        }
        else
        {
            std::memcpy(copy->GetEntries(), palette->GetEntries(),
                        sizeof(NiPalette::PaletteEntry) * std::min(entries, palette->GetNumEntries()));
        }
        dest.SetPalette(copy);
        return true;
    }
    for (uint32_t face = 0; face < dest.GetNumFaces(); ++face)
    {
        for (uint32_t l = firstLevel; l < endLevel; ++l)
        {
            const uint32_t width = dest.GetWidth(l);
            const uint32_t height = dest.GetHeight(l);
            if (route == Route::PaletteTable)
            {
                ConvertLevelThroughPalette(dest.GetPixels(l, face), dstFormat, source.GetPixels(l, face),
                                           srcFormat, width, height, source.GetSizeInBytes(l), *palette);
            }
            else
            {
                ConvertLevelThroughChannels(dest.GetPixels(l, face), dstFormat, source.GetPixels(l, face),
                                            srcFormat, width * height);
            }
        }
    }
    return true;
}

bool NiImageConverter::CanGenerateMipmaps(const NiPixelFormat& format) const
{
    return IsMipmapFormatRGBA32(format) || IsMipmapFormatRGB24(format);
}

bool NiImageConverter::IsMipmapFormatRGBA32(const NiPixelFormat& format) const
{
    return format == PF::PALA4 || format == PF::PALA8 || format == PF::RGBA32;
}

bool NiImageConverter::IsMipmapFormatRGB24(const NiPixelFormat& format) const
{
    return format == PF::PAL4 || format == PF::PAL8 || format == PF::RGB24;
}

NiPixelDataPtr NiImageConverter::GenerateMipmaps(NiPixelData& source, NiPixelData* existing)
{
    const PF* working = IsMipmapFormatRGB24(source.GetPixelFormat())    ? &PF::RGB24
                        : IsMipmapFormatRGBA32(source.GetPixelFormat()) ? &PF::RGBA32
                                                                        : nullptr;
    if (working == nullptr || !source.IsValid())
    {
        return nullptr;
    }
    NiPixelDataPtr result;
    if (existing != nullptr && existing->GetPixelFormat() == *working &&
        existing->GetNumMipmapLevels() >= 2 && existing->GetNumFaces() == source.GetNumFaces() &&
        existing->GetWidth() == source.GetWidth() && existing->GetHeight() == source.GetHeight())
    {
        result = existing;
    }
    else
    {
        result = new NiPixelData(source.GetWidth(), source.GetHeight(), *working, 0, source.GetNumFaces());
        if (!result->IsValid())
        {
            return nullptr;
        }
    }
    if (result != &source && !ConvertPixelDataInto(*result, source, 0))
    {
        return nullptr;
    }
    const uint32_t bytes = working->GetBitsPerPixel() / 8u;
    for (uint32_t face = 0; face < result->GetNumFaces(); ++face)
    {
        for (uint32_t l = 1; l < result->GetNumMipmapLevels(); ++l)
        {
            const uint32_t pw = result->GetWidth(l - 1);
            const uint32_t ph = result->GetHeight(l - 1);
            const uint32_t w = result->GetWidth(l);
            const uint32_t h = result->GetHeight(l);
            const uint8_t* prev = result->GetPixels(l - 1, face);
            uint8_t* out = result->GetPixels(l, face);
            for (uint32_t y = 0; y < h; ++y)
            {
                for (uint32_t x = 0; x < w; ++x)
                {
                    uint8_t* p = out + (static_cast<size_t>(y) * w + x) * bytes;
                    for (uint32_t c = 0; c < bytes; ++c)
                    {
                        const auto at = [&](uint32_t px, uint32_t py) -> uint32_t
                        { return prev[(static_cast<size_t>(py) * pw + px) * bytes + c]; };
                        if (pw >= 2 && ph >= 2)
                        {
                            p[c] = static_cast<uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) +
                                                         at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) >>
                                                        2);
                        }
                        else if (ph == 1)
                        {
                            p[c] = static_cast<uint8_t>((at(2 * x, 0) + at(std::min(2 * x + 1, pw - 1), 0)) >>
                                                        1);
                        }
                        else
                        {
                            p[c] = static_cast<uint8_t>((at(0, 2 * y) + at(0, std::min(2 * y + 1, ph - 1))) >>
                                                        1);
                        }
                    }
                }
            }
        }
    }
    return result;
}

NiPixelDataPtr NiImageConverter::ConvertHeightMapToBumpMap(const NiPixelData& source,
                                                           const NiPixelFormat& destination)
{
    const PF& srcFormat = source.GetPixelFormat();
    const PF* target = nullptr;
    if (srcFormat == PF::RGBA32)
        target = &PF::BUMPLUMA32;
    else if (srcFormat == PF::RGB24)
        target = destination == PF::BUMPLUMA32 ? &PF::BUMPLUMA32 : &PF::BUMP16;
    if (target == nullptr || !source.IsValid())
    {
        return nullptr;
    }
    NiPixelDataPtr result =
        new NiPixelData(source.GetWidth(), source.GetHeight(), *target, source.GetNumMipmapLevels(), 1);
    if (!result->IsValid())
    {
        return nullptr;
    }
    const uint32_t inBytes = source.GetPixelStride();
    const uint32_t outBytes = result->GetPixelStride();
    for (uint32_t l = 0; l < source.GetNumMipmapLevels(); ++l)
    {
        const uint32_t w = source.GetWidth(l);
        const uint32_t h = source.GetHeight(l);
        const uint8_t* in = source.GetPixels(l);
        uint8_t* out = result->GetPixels(l);
        const auto height = [&](uint32_t x, uint32_t y)
        { return in[(static_cast<size_t>(y) * w + x) * inBytes]; };
        for (uint32_t y = 0; y < h; ++y)
        {
            for (uint32_t x = 0; x < w; ++x)
            {
                const uint8_t here = height(x, y);
                uint8_t u = 0;
                uint8_t v = 0;
                if (w > 1)
                    u = x + 1 < w ? static_cast<uint8_t>(height(x + 1, y) - here)
                                  : static_cast<uint8_t>(here - height(x - 1, y));
                if (h > 1)
                    v = y + 1 < h ? static_cast<uint8_t>(height(x, y + 1) - here)
                                  : static_cast<uint8_t>(here - height(x, y - 1));
                uint8_t* p = out + (static_cast<size_t>(y) * w + x) * outBytes;
                p[0] = u;
                p[1] = v;
                if (outBytes == 4)
                {
                    p[2] = inBytes == 4 ? in[(static_cast<size_t>(y) * w + x) * 4 + 3] : uint8_t{255};
                    p[3] = here;
                }
            }
        }
    }
    return result;
}
