// Image files for the D3DX substitute through the engine's readers. Volume DDS files, which the
// DDS reader does not take, are cut into one two-dimensional DDS per slice and level, each read by
// that same reader, so no second decoder exists.
#include "engine/dx9/NiDX9ImageDecoders.h"

#include "core/image/DxtBlockCodec.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiImageReader.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiPixelData.h"
#include "engine/scene/NiBMPReader.h"
#include "engine/scene/NiDDSReader.h"
#include "engine/scene/NiTGAReader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace d3d = plat::d3d9;
namespace dx = plat::d3dx;

namespace
{

constexpr size_t kDdsHeaderBytes = 128;
constexpr uint32_t kDdsDepthFlag = 0x800000;
constexpr uint32_t kDdsMipCountFlag = 0x20000;
constexpr uint32_t kDdsFourCCFlag = 0x4;
constexpr uint32_t kDdsAlphaPixelsFlag = 0x1;
constexpr uint32_t kDdsCapsComplex = 0x8;
constexpr uint32_t kDdsCapsMipmap = 0x400000;
constexpr uint32_t kDdsCaps2CubeMap = 0x200;
constexpr uint32_t kDdsCaps2Volume = 0x200000;

uint32_t Word(const uint8_t* bytes, size_t offset)
{
    return bytes[offset] | (bytes[offset + 1] << 8) | (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

void PutWord(uint8_t* bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t FullChain(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t levels = 1;
    for (uint32_t largest = std::max({width, height, depth}); largest > 1; largest /= 2)
    {
        ++levels;
    }
    return levels;
}

// The fields of a DDS header D3DX reports and the volume path needs.
struct DdsHeader
{
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t depth = 0;
    uint32_t mipCount = 0;
    uint32_t pixelFlags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t masks[4] = {};
    uint32_t caps1 = 0;
    uint32_t caps2 = 0;

    bool IsVolume() const
    {
        return (caps2 & kDdsCaps2Volume) != 0 && (flags & kDdsDepthFlag) != 0 && depth > 0;
    }
    bool IsCube() const { return (caps2 & kDdsCaps2CubeMap) != 0; }
    uint32_t Levels() const
    {
        if ((caps1 & kDdsCapsComplex) == 0 || (caps1 & kDdsCapsMipmap) == 0 || mipCount <= 1)
        {
            return 1;
        }
        const uint32_t chain = FullChain(width, height, IsVolume() ? depth : 1);
        return std::clamp(mipCount, 1u, std::min(chain, NiPixelData::kMaxMipmapLevels));
    }
};

bool ReadDdsHeader(const uint8_t* bytes, size_t size, DdsHeader& header)
{
    if (size < kDdsHeaderBytes || std::memcmp(bytes, "DDS ", 4) != 0 || Word(bytes, 4) != 124)
    {
        return false;
    }
    header.flags = Word(bytes, 8);
    header.height = Word(bytes, 12);
    header.width = Word(bytes, 16);
    header.depth = Word(bytes, 24);
    header.mipCount = Word(bytes, 28);
    header.pixelFlags = Word(bytes, 80);
    header.fourCC = Word(bytes, 84);
    header.bitCount = Word(bytes, 88);
    for (int i = 0; i < 4; ++i)
    {
        header.masks[i] = Word(bytes, 92 + 4 * i);
    }
    header.caps1 = Word(bytes, 108);
    header.caps2 = Word(bytes, 112);
    return NiImageReader::IsUsableSize(header.width, header.height);
}

// The file's own format, as D3DX names it.
d3d::Format DdsFileFormat(const DdsHeader& header)
{
    if ((header.pixelFlags & kDdsFourCCFlag) != 0)
    {
        switch (header.fourCC)
        {
        case d3d::FMT_DXT1:
        case d3d::FMT_DXT3:
        case d3d::FMT_DXT5:
        case d3d::FMT_R16F:
        case d3d::FMT_G16R16F:
        case d3d::FMT_A16B16G16R16F:
        case d3d::FMT_R32F:
        case d3d::FMT_G32R32F:
        case d3d::FMT_A32B32G32R32F:
            return static_cast<d3d::Format>(header.fourCC);
        default:
            return d3d::FMT_UNKNOWN;
        }
    }
    const uint32_t alpha = (header.pixelFlags & kDdsAlphaPixelsFlag) != 0 ? header.masks[3] : 0;
    const uint32_t red = header.masks[0];
    switch (header.bitCount)
    {
    case 32:
        if (red == 0xFF)
        {
            return d3d::FMT_A8B8G8R8;
        }
        return alpha != 0 ? d3d::FMT_A8R8G8B8 : d3d::FMT_X8R8G8B8;
    case 24:
        return d3d::FMT_R8G8B8;
    case 16:
        if (red == 0xF800)
        {
            return d3d::FMT_R5G6B5;
        }
        if (red == 0xF00)
        {
            return alpha != 0 ? d3d::FMT_A4R4G4B4 : d3d::FMT_X4R4G4B4;
        }
        return alpha != 0 ? d3d::FMT_A1R5G5B5 : d3d::FMT_X1R5G5B5;
    default:
        return d3d::FMT_UNKNOWN;
    }
}

// Bytes of one slice of one level as the file stores it.
uint64_t DdsSliceBytes(const DdsHeader& header, uint32_t width, uint32_t height)
{
    const d3d::Format format = DdsFileFormat(header);
    if (d3d::IsCompressedFormat(format))
    {
        return uint64_t{(width + 3) / 4} * ((height + 3) / 4) * (format == d3d::FMT_DXT1 ? 8 : 16);
    }
    const uint32_t bits =
        (header.pixelFlags & kDdsFourCCFlag) != 0 ? d3d::GetBitsPerPixel(format) : header.bitCount;
    return uint64_t{width} * height * (bits / 8);
}

d3d::Format InfoFormatOf(const NiPixelFormat& format)
{
    if (format == NiPixelFormat::RGBA32)
    {
        return d3d::FMT_A8R8G8B8;
    }
    if (format == NiPixelFormat::RGB24)
    {
        return d3d::FMT_R8G8B8;
    }
    if (format.IsPalettized())
    {
        return d3d::FMT_P8;
    }
    return d3d::FMT_UNKNOWN;
}

enum class Conversion
{
    Copy,
    SwapRedBlue,       // RGBA bytes to BGRA
    SwapRedBlueOpaque, // the same with alpha 255
    WidenRGB,          // RGB bytes to BGRA with alpha 255
    ToBGRA,            // palettes, through the engine's converter, alpha kept
    ToBGRX,            // the same with alpha 255
    Swap16,            // the reader's 5-5-5-1 with red lowest to Direct3D's with blue lowest
    Swap16Opaque,      // the same with the alpha bit set
};

// How the reader's pixels become the texture's format.
bool ChooseTextureFormat(const NiPixelFormat& pixels, d3d::Format fileFormat, d3d::Format& texture,
                         Conversion& conversion)
{
    struct Direct
    {
        const NiPixelFormat& format;
        d3d::Format texture;
    };
    const Direct direct[] = {
        {NiPixelFormat::DXT1, d3d::FMT_DXT1},
        {NiPixelFormat::DXT3, d3d::FMT_DXT3},
        {NiPixelFormat::DXT5, d3d::FMT_DXT5},
        {NiPixelFormat::R16F, d3d::FMT_R16F},
        {NiPixelFormat::G16R16F, d3d::FMT_G16R16F},
        {NiPixelFormat::RGBA64F, d3d::FMT_A16B16G16R16F},
        {NiPixelFormat::R32F, d3d::FMT_R32F},
        {NiPixelFormat::G32R32F, d3d::FMT_G32R32F},
        {NiPixelFormat::RGBA128F, d3d::FMT_A32B32G32R32F},
    };
    for (const Direct& entry : direct)
    {
        if (pixels == entry.format)
        {
            texture = entry.texture;
            conversion = Conversion::Copy;
            return true;
        }
    }
    if (pixels == NiPixelFormat::RGBA16)
    {
        const bool alpha = fileFormat == d3d::FMT_A1R5G5B5 || fileFormat == d3d::FMT_A4R4G4B4;
        texture = alpha ? d3d::FMT_A1R5G5B5 : d3d::FMT_X1R5G5B5;
        conversion = alpha ? Conversion::Swap16 : Conversion::Swap16Opaque;
        return true;
    }
    if (pixels == NiPixelFormat::RGBA32 && fileFormat == d3d::FMT_A8B8G8R8)
    {
        texture = d3d::FMT_A8B8G8R8;
        conversion = Conversion::Copy;
        return true;
    }
    if (pixels == NiPixelFormat::RGBA32)
    {
        const bool alpha = fileFormat != d3d::FMT_X8R8G8B8;
        texture = alpha ? d3d::FMT_A8R8G8B8 : d3d::FMT_X8R8G8B8;
        conversion = alpha ? Conversion::SwapRedBlue : Conversion::SwapRedBlueOpaque;
        return true;
    }
    if (pixels == NiPixelFormat::RGB24)
    {
        texture = d3d::FMT_X8R8G8B8;
        conversion = Conversion::WidenRGB;
        return true;
    }
    if (pixels.IsPalettized())
    {
        const bool alpha = pixels.GetFormat() == NiPixelFormat::FORMAT_PALALPHA;
        texture = alpha ? d3d::FMT_A8R8G8B8 : d3d::FMT_X8R8G8B8;
        conversion = alpha ? Conversion::ToBGRA : Conversion::ToBGRX;
        return true;
    }
    return false;
}

// Whether the loaders can take the reader's pixels as they are: the texture's own layout, or
// RGBA bytes they reorder while copying.
bool ReadInPlace(Conversion conversion)
{
    return conversion == Conversion::Copy || conversion == Conversion::SwapRedBlue ||
           conversion == Conversion::SwapRedBlueOpaque;
}

// Appends every level of one face of the pixels to `levels`. With `owner`, levels ReadInPlace
// takes stay in the reader's pixels, which `owner` then holds; otherwise every level is made in
// the texture format.
bool AppendLevels(NiPixelData& pixels, uint32_t face, d3d::Format texture, Conversion conversion,
                  std::vector<dx::DecodedLevel>& levels, std::shared_ptr<const void>* owner = nullptr)
{
    NiPixelDataPtr converted = &pixels;
    if (conversion == Conversion::ToBGRA || conversion == Conversion::ToBGRX)
    {
        NiImageConverter converter;
        converted = converter.ConvertPixelData(pixels, NiPixelFormat::BGRA32, nullptr, false);
        if (converted == nullptr || !converted->IsValid())
        {
            return false;
        }
    }
    for (uint32_t level = 0; level < converted->GetNumMipmapLevels(); ++level)
    {
        dx::DecodedLevel out;
        out.width = converted->GetWidth(level, face);
        out.height = converted->GetHeight(level, face);
        uint32_t rowBytes = 0;
        uint32_t rows = 0;
        if (!dx::GetRowLayout(texture, out.width, out.height, rowBytes, rows) ||
            (conversion != Conversion::WidenRGB &&
             uint64_t{rowBytes} * rows != converted->GetSizeInBytes(level, face)))
        {
            return false;
        }
        out.rowPitch = rowBytes;
        out.slicePitch = rowBytes * rows;
        const uint8_t* source = converted->GetPixels(level, face);
        if (owner != nullptr && ReadInPlace(conversion))
        {
            if (*owner == nullptr)
            {
                *owner = std::make_shared<const NiPixelDataPtr>(converted);
            }
            out.view = source;
            out.viewSize = out.slicePitch;
            levels.push_back(std::move(out));
            continue;
        }
        if (conversion == Conversion::WidenRGB)
        {
            const size_t texels = static_cast<size_t>(out.width) * out.height;
            if (converted->GetSizeInBytes(level, face) != texels * 3)
            {
                return false;
            }
            out.bytes.resize(texels * 4);
            uint8_t* target = out.bytes.data();
            for (size_t i = 0; i < texels; ++i, source += 3, target += 4)
            {
                target[0] = source[2];
                target[1] = source[1];
                target[2] = source[0];
                target[3] = 0xFF;
            }
            levels.push_back(std::move(out));
            continue;
        }
        out.bytes.assign(source, source + out.slicePitch);
        if (conversion == Conversion::SwapRedBlue || conversion == Conversion::SwapRedBlueOpaque)
        {
            const bool opaque = conversion == Conversion::SwapRedBlueOpaque;
            for (size_t i = 0; i + 3 < out.bytes.size(); i += 4)
            {
                std::swap(out.bytes[i], out.bytes[i + 2]);
                if (opaque)
                {
                    out.bytes[i + 3] = 0xFF;
                }
            }
        }
        else if (conversion == Conversion::ToBGRX)
        {
            for (size_t i = 3; i < out.bytes.size(); i += 4)
            {
                out.bytes[i] = 0xFF;
            }
        }
        else if (conversion == Conversion::Swap16 || conversion == Conversion::Swap16Opaque)
        {
            for (size_t i = 0; i + 1 < out.bytes.size(); i += 2)
            {
                uint16_t value = static_cast<uint16_t>(out.bytes[i] | (out.bytes[i + 1] << 8));
                value = static_cast<uint16_t>((value & 0x83E0u) | ((value & 0x1Fu) << 10) |
                                              ((value >> 10) & 0x1Fu));
                if (conversion == Conversion::Swap16Opaque)
                {
                    value |= 0x8000u;
                }
                out.bytes[i] = static_cast<uint8_t>(value);
                out.bytes[i + 1] = static_cast<uint8_t>(value >> 8);
            }
        }
        levels.push_back(std::move(out));
    }
    return true;
}

bool IsBmp(const uint8_t* bytes, size_t size)
{
    return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool IsDds(const uint8_t* bytes, size_t size)
{
    return size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0;
}

// A BMP, TGA or two-dimensional or cube DDS through its reader.
NiPixelDataPtr ReadWithReader(const uint8_t* bytes, size_t size, NiPixelFormat* headerFormat)
{
    std::unique_ptr<NiImageReader> reader;
    if (IsDds(bytes, size))
    {
        reader = std::make_unique<NiDDSReader>();
    }
    else if (IsBmp(bytes, size))
    {
        reader = std::make_unique<NiBMPReader>();
    }
    else
    {
        reader = std::make_unique<NiTGAReader>();
    }
    if (headerFormat != nullptr)
    {
        NiMemStream stream(bytes, static_cast<uint32_t>(size));
        uint32_t width = 0;
        uint32_t height = 0;
        bool mipmapped = false;
        uint32_t faces = 0;
        if (!reader->ReadHeader(stream, width, height, *headerFormat, mipmapped, faces))
        {
            return nullptr;
        }
    }
    NiMemStream stream(bytes, static_cast<uint32_t>(size));
    NiPixelDataPtr pixels = reader->ReadFile(stream, nullptr);
    return pixels != nullptr && pixels->IsValid() ? pixels : nullptr;
}

// One slice of one level of a volume file as a two-dimensional DDS of its own.
std::vector<uint8_t> SliceFile(const uint8_t* file, uint32_t width, uint32_t height, const uint8_t* slice,
                               uint64_t sliceBytes)
{
    std::vector<uint8_t> bytes(file, file + kDdsHeaderBytes);
    PutWord(bytes.data(), 8, (Word(file, 8) & ~(kDdsDepthFlag | kDdsMipCountFlag)) | 0x1007);
    PutWord(bytes.data(), 12, height);
    PutWord(bytes.data(), 16, width);
    PutWord(bytes.data(), 24, 0);
    PutWord(bytes.data(), 28, 1);
    PutWord(bytes.data(), 108, 0x1000);
    PutWord(bytes.data(), 112, 0);
    bytes.insert(bytes.end(), slice, slice + sliceBytes);
    return bytes;
}

bool DecodeVolume(const uint8_t* bytes, size_t size, const DdsHeader& header, dx::DecodedImage& image)
{
    if (header.depth > NiImageReader::kMaxDimension)
    {
        return false;
    }
    const uint32_t levels = header.Levels();
    // The file must hold every slice of every level before anything is read.
    uint64_t needed = 0;
    for (uint32_t level = 0; level < levels; ++level)
    {
        needed +=
            DdsSliceBytes(header, std::max(1u, header.width >> level), std::max(1u, header.height >> level)) *
            std::max(1u, header.depth >> level);
    }
    if (needed == 0 || needed > size - kDdsHeaderBytes || needed > NiPixelData::kMaxTotalBytes)
    {
        return false;
    }
    const d3d::Format fileFormat = DdsFileFormat(header);
    image.info.width = header.width;
    image.info.height = header.height;
    image.info.depth = header.depth;
    image.info.mipLevels = levels;
    image.info.format = fileFormat;
    image.info.resourceType = d3d::RTYPE_VOLUMETEXTURE;
    image.info.imageFileFormat = dx::ImageFileFormat::Dds;
    image.faces = 1;
    image.levels.clear();

    size_t offset = kDdsHeaderBytes;
    for (uint32_t level = 0; level < levels; ++level)
    {
        const uint32_t width = std::max(1u, header.width >> level);
        const uint32_t height = std::max(1u, header.height >> level);
        const uint32_t depth = std::max(1u, header.depth >> level);
        const uint64_t sliceBytes = DdsSliceBytes(header, width, height);
        dx::DecodedLevel volume;
        volume.width = width;
        volume.height = height;
        volume.depth = depth;
        for (uint32_t z = 0; z < depth; ++z)
        {
            const std::vector<uint8_t> file = SliceFile(bytes, width, height, bytes + offset, sliceBytes);
            offset += static_cast<size_t>(sliceBytes);
            const NiPixelDataPtr pixels = ReadWithReader(file.data(), file.size(), nullptr);
            d3d::Format texture = d3d::FMT_UNKNOWN;
            Conversion conversion = Conversion::Copy;
            std::vector<dx::DecodedLevel> slice;
            if (pixels == nullptr ||
                !ChooseTextureFormat(pixels->GetPixelFormat(), fileFormat, texture, conversion) ||
                (image.textureFormat != d3d::FMT_UNKNOWN && texture != image.textureFormat) ||
                !AppendLevels(*pixels, 0, texture, conversion, slice) || slice.size() != 1)
            {
                return false;
            }
            image.textureFormat = texture;
            volume.rowPitch = slice[0].rowPitch;
            volume.slicePitch = slice[0].slicePitch;
            volume.bytes.insert(volume.bytes.end(), slice[0].bytes.begin(), slice[0].bytes.end());
        }
        image.levels.push_back(std::move(volume));
    }
    return true;
}

// A two-dimensional or cube DDS whose levels are stored in the texture's format: the reader checks
// the file and says where its levels lie, and the levels are views of the file's own bytes, which
// the loaders copy once into the texture. False for any other file, which then goes through the
// reader's pixels.
bool DecodeStoredDds(const uint8_t* bytes, size_t size, d3d::Format fileFormat, dx::DecodedImage& image)
{
    NiDDSReader reader;
    NiMemStream stream(bytes, static_cast<uint32_t>(size));
    NiPixelFormat format;
    uint32_t faces = 0;
    uint32_t levels = 0;
    std::vector<NiDDSReader::StoredLevel> stored;
    d3d::Format texture = d3d::FMT_UNKNOWN;
    Conversion conversion = Conversion::Copy;
    if (!reader.FindStoredLevels(stream, format, faces, levels, stored) ||
        !ChooseTextureFormat(format, fileFormat, texture, conversion) || conversion != Conversion::Copy ||
        stored.size() != static_cast<size_t>(faces) * levels || stored.empty())
    {
        return false;
    }
    dx::DecodedImage found;
    found.info.width = stored[0].width;
    found.info.height = stored[0].height;
    found.info.depth = 1;
    found.info.mipLevels = levels;
    found.info.format = fileFormat;
    found.info.imageFileFormat = dx::ImageFileFormat::Dds;
    found.info.resourceType = faces == 6 ? d3d::RTYPE_CUBETEXTURE : d3d::RTYPE_TEXTURE;
    found.faces = faces;
    found.textureFormat = texture;
    found.levels.reserve(stored.size());
    for (const NiDDSReader::StoredLevel& level : stored)
    {
        dx::DecodedLevel out;
        out.width = level.width;
        out.height = level.height;
        uint32_t rowBytes = 0;
        uint32_t rows = 0;
        if (!dx::GetRowLayout(texture, out.width, out.height, rowBytes, rows) ||
            uint64_t{rowBytes} * rows != level.size || level.offset + level.size > size)
        {
            return false;
        }
        out.rowPitch = rowBytes;
        out.slicePitch = rowBytes * rows;
        out.view = bytes + level.offset;
        out.viewSize = static_cast<size_t>(level.size);
        found.levels.push_back(std::move(out));
    }
    image = std::move(found);
    return true;
}

bool DecodeAny(const uint8_t* bytes, size_t size, dx::DecodedImage& image, bool infoOnly)
{
    if (bytes == nullptr || size == 0 || size > UINT32_MAX)
    {
        return false;
    }
    image = dx::DecodedImage{};
    d3d::Format fileFormat = d3d::FMT_UNKNOWN;
    if (IsDds(bytes, size))
    {
        DdsHeader header;
        if (!ReadDdsHeader(bytes, size, header))
        {
            return false;
        }
        fileFormat = DdsFileFormat(header);
        if (fileFormat == d3d::FMT_UNKNOWN)
        {
            return false;
        }
        if (header.IsVolume())
        {
            return DecodeVolume(bytes, size, header, image);
        }
        if (!infoOnly && DecodeStoredDds(bytes, size, fileFormat, image))
        {
            return true;
        }
        image.info.imageFileFormat = dx::ImageFileFormat::Dds;
    }
    else
    {
        image.info.imageFileFormat = IsBmp(bytes, size) ? dx::ImageFileFormat::Bmp : dx::ImageFileFormat::Tga;
    }
    // A DDS header has already named the file's format; other files need their reader's header.
    NiPixelFormat headerFormat;
    const NiPixelDataPtr pixels =
        ReadWithReader(bytes, size, fileFormat == d3d::FMT_UNKNOWN ? &headerFormat : nullptr);
    if (pixels == nullptr)
    {
        return false;
    }
    if (fileFormat == d3d::FMT_UNKNOWN)
    {
        fileFormat = InfoFormatOf(headerFormat);
    }
    image.info.width = pixels->GetWidth();
    image.info.height = pixels->GetHeight();
    image.info.depth = 1;
    image.info.mipLevels = pixels->GetNumMipmapLevels();
    image.info.format = fileFormat;
    image.faces = pixels->GetNumFaces();
    image.info.resourceType = image.faces == 6 ? d3d::RTYPE_CUBETEXTURE : d3d::RTYPE_TEXTURE;
    Conversion conversion = Conversion::Copy;
    if (!ChooseTextureFormat(pixels->GetPixelFormat(), fileFormat, image.textureFormat, conversion))
    {
        return false;
    }
    if (infoOnly)
    {
        return true;
    }
    if (conversion == Conversion::SwapRedBlue || conversion == Conversion::SwapRedBlueOpaque)
    {
        image.levelFormat = d3d::FMT_A8B8G8R8;
    }
    image.levels.reserve(static_cast<size_t>(image.faces) * image.info.mipLevels);
    for (uint32_t face = 0; face < image.faces; ++face)
    {
        if (!AppendLevels(*pixels, face, image.textureFormat, conversion, image.levels, &image.owner))
        {
            return false;
        }
    }
    return image.levels.size() == static_cast<size_t>(image.faces) * image.info.mipLevels;
}

uint32_t DxtBlockBytes(d3d::Format format)
{
    return format == d3d::FMT_DXT1 ? 8u : 16u;
}

// A DXT level's pixels as A8R8G8B8 words, slice after slice of rows.
bool DecodeDxtLevel(d3d::Format format, const dx::DecodedLevel& level, std::vector<uint32_t>& pixels)
{
    const uint32_t blocksWide = (level.width + 3) / 4;
    const uint32_t blocksHigh = (level.height + 3) / 4;
    const uint32_t blockBytes = DxtBlockBytes(format);
    if (level.width == 0 || level.height == 0 || level.depth == 0 ||
        level.rowPitch < blocksWide * blockBytes ||
        uint64_t{level.slicePitch} * (level.depth - 1) + uint64_t{level.rowPitch} * blocksHigh > level.Size())
    {
        return false;
    }
    pixels.assign(static_cast<size_t>(level.width) * level.height * level.depth, 0);
    for (uint32_t z = 0; z < level.depth; ++z)
    {
        uint32_t* slice = pixels.data() + static_cast<size_t>(z) * level.width * level.height;
        for (uint32_t by = 0; by < blocksHigh; ++by)
        {
            const uint8_t* row = level.Data() + static_cast<size_t>(z) * level.slicePitch +
                                 static_cast<size_t>(by) * level.rowPitch;
            for (uint32_t bx = 0; bx < blocksWide; ++bx)
            {
                const uint8_t* block = row + static_cast<size_t>(bx) * blockBytes;
                uint32_t texels[16];
                switch (format)
                {
                case d3d::FMT_DXT1:
                    tessmor::DecodeDxt1Block(texels, block, true);
                    break;
                case d3d::FMT_DXT3:
                    tessmor::DecodeDxt3Block(texels, block, true);
                    break;
                default:
                    tessmor::DecodeDxt5Block(texels, block);
                    break;
                }
                // Blocks over the level's edge hold texels nobody sees.
                for (uint32_t i = 0; i < 16; ++i)
                {
                    const uint32_t x = 4 * bx + i % 4;
                    const uint32_t y = 4 * by + i / 4;
                    if (x < level.width && y < level.height)
                    {
                        slice[static_cast<size_t>(y) * level.width + x] = texels[i];
                    }
                }
            }
        }
    }
    return true;
}

// Each texel of the next level averages the 2x2 (2x2x2 through a volume) texels above it; a
// dimension already 1 repeats its one texel.
std::vector<uint32_t> HalveDxtPixels(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
                                     uint32_t depth, uint32_t& nextWidth, uint32_t& nextHeight,
                                     uint32_t& nextDepth)
{
    nextWidth = std::max(1u, width / 2);
    nextHeight = std::max(1u, height / 2);
    nextDepth = std::max(1u, depth / 2);
    const uint32_t stepX = width > 1 ? 2 : 1;
    const uint32_t stepY = height > 1 ? 2 : 1;
    const uint32_t stepZ = depth > 1 ? 2 : 1;
    const uint32_t taps = stepX * stepY * stepZ;
    std::vector<uint32_t> next(static_cast<size_t>(nextWidth) * nextHeight * nextDepth);
    for (uint32_t z = 0; z < nextDepth; ++z)
    {
        for (uint32_t y = 0; y < nextHeight; ++y)
        {
            for (uint32_t x = 0; x < nextWidth; ++x)
            {
                uint32_t sums[4] = {};
                for (uint32_t dz = 0; dz < stepZ; ++dz)
                {
                    for (uint32_t dy = 0; dy < stepY; ++dy)
                    {
                        for (uint32_t dx = 0; dx < stepX; ++dx)
                        {
                            const uint32_t texel =
                                pixels[(static_cast<size_t>(z * stepZ + dz) * height + y * stepY + dy) *
                                           width +
                                       x * stepX + dx];
                            for (uint32_t c = 0; c < 4; ++c)
                            {
                                sums[c] += (texel >> (8 * c)) & 0xFF;
                            }
                        }
                    }
                }
                uint32_t texel = 0;
                for (uint32_t c = 0; c < 4; ++c)
                {
                    texel |= ((sums[c] + taps / 2) / taps) << (8 * c);
                }
                next[(static_cast<size_t>(z) * nextHeight + y) * nextWidth + x] = texel;
            }
        }
    }
    return next;
}

// Encodes A8R8G8B8 words as a DXT level; a block over the edge repeats the edge texels.
void EncodeDxtLevel(d3d::Format format, const std::vector<uint32_t>& pixels, dx::DecodedLevel& level)
{
    const uint32_t blocksWide = (level.width + 3) / 4;
    const uint32_t blocksHigh = (level.height + 3) / 4;
    const uint32_t blockBytes = DxtBlockBytes(format);
    level.rowPitch = blocksWide * blockBytes;
    level.slicePitch = level.rowPitch * blocksHigh;
    level.bytes.assign(static_cast<size_t>(level.slicePitch) * level.depth, 0);
    for (uint32_t z = 0; z < level.depth; ++z)
    {
        const uint32_t* slice = pixels.data() + static_cast<size_t>(z) * level.width * level.height;
        for (uint32_t by = 0; by < blocksHigh; ++by)
        {
            for (uint32_t bx = 0; bx < blocksWide; ++bx)
            {
                uint32_t texels[16];
                bool punchedThrough = false;
                for (uint32_t i = 0; i < 16; ++i)
                {
                    const uint32_t x = std::min(level.width - 1, 4 * bx + i % 4);
                    const uint32_t y = std::min(level.height - 1, 4 * by + i / 4);
                    texels[i] = slice[static_cast<size_t>(y) * level.width + x];
                    punchedThrough = punchedThrough || (texels[i] >> 24) < 128;
                }
                uint8_t* block = level.bytes.data() + static_cast<size_t>(z) * level.slicePitch +
                                 static_cast<size_t>(by) * level.rowPitch +
                                 static_cast<size_t>(bx) * blockBytes;
                if (format == d3d::FMT_DXT1)
                {
                    // DXT1 keeps alpha only as the three-colour blocks' transparent index.
                    tessmor::EncodeColorBlock(punchedThrough ? 1 : 0, block, texels, 0);
                    continue;
                }
                if (format == d3d::FMT_DXT3)
                {
                    tessmor::EncodeDxt3AlphaBlock(block, texels);
                }
                else
                {
                    tessmor::EncodeDxt5AlphaBlock(block, texels);
                }
                tessmor::EncodeColorBlock(0, block + 8, texels, 0);
            }
        }
    }
}

} // namespace

bool NiDX9ImageDecoders::FilterNextLevel(d3d::Format format, const dx::DecodedLevel& source,
                                         dx::DecodedLevel& next)
{
    if (format != d3d::FMT_DXT1 && format != d3d::FMT_DXT3 && format != d3d::FMT_DXT5)
    {
        return false;
    }
    std::vector<uint32_t> pixels;
    if (!DecodeDxtLevel(format, source, pixels))
    {
        return false;
    }
    next = dx::DecodedLevel{};
    const std::vector<uint32_t> halved = HalveDxtPixels(pixels, source.width, source.height, source.depth,
                                                        next.width, next.height, next.depth);
    EncodeDxtLevel(format, halved, next);
    return true;
}

dx::DirectDecode NiDX9ImageDecoders::DecodeTopLevelInto(const void* data, size_t size,
                                                        const dx::TopLevelTarget& target)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size == 0 || size > UINT32_MAX || IsDds(bytes, size) || IsBmp(bytes, size))
    {
        return dx::DirectDecode::NotTaken;
    }
    bool asked = false;
    bool taken = true;
    const auto rows = [&](uint32_t width, uint32_t height, const NiPixelFormat& format,
                          uint32_t& pitch) -> uint8_t*
    {
        asked = true;
        dx::DecodedImage image;
        image.info.width = width;
        image.info.height = height;
        image.info.format = InfoFormatOf(format);
        image.info.imageFileFormat = dx::ImageFileFormat::Tga;
        Conversion conversion = Conversion::Copy;
        // The reader's rows come as blue-green-red-alpha: what these two conversions make.
        if (!ChooseTextureFormat(format, image.info.format, image.textureFormat, conversion) ||
            (conversion != Conversion::SwapRedBlue && conversion != Conversion::WidenRGB))
        {
            taken = false;
            return nullptr;
        }
        return target(image, pitch);
    };
    NiTGAReader reader;
    NiMemStream stream(bytes, static_cast<uint32_t>(size));
    const bool read = reader.ReadBGRA(stream, rows);
    if (!asked || !taken)
    {
        return dx::DirectDecode::NotTaken;
    }
    return read ? dx::DirectDecode::Written : dx::DirectDecode::Failed;
}

bool NiDX9ImageDecoders::ReadInfo(const void* data, size_t size, dx::ImageInfo& info)
{
    dx::DecodedImage image;
    // The whole file is read so that the answer promises a texture can be made of it.
    if (!DecodeAny(static_cast<const uint8_t*>(data), size, image, true))
    {
        return false;
    }
    info = image.info;
    return true;
}

bool NiDX9ImageDecoders::Decode(const void* data, size_t size, dx::DecodedImage& image)
{
    return DecodeAny(static_cast<const uint8_t*>(data), size, image, false);
}

void NiDX9ImageDecoders::Install()
{
    dx::SetImageDecoder(std::make_shared<NiDX9ImageDecoders>());
}
