// The image files behind D3DX's texture loaders are decoded by the engine's readers, which live
// above the platform layer: the engine installs an ImageDecoder here, and D3DX asks it for the
// file's description and its levels in a Direct3D format's memory layout.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat::d3dx
{

// D3DXIMAGE_FILEFORMAT values.
enum class ImageFileFormat : uint32_t
{
    Bmp = 0,
    Jpg = 1,
    Tga = 2,
    Png = 3,
    Dds = 4
};

// D3DXIMAGE_INFO: the file as it is, before any conversion.
struct ImageInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    // Levels the file holds (1 without a mip chain).
    uint32_t mipLevels = 1;
    d3d9::Format format = d3d9::FMT_UNKNOWN;
    d3d9::ResourceType resourceType = d3d9::RTYPE_TEXTURE;
    ImageFileFormat imageFileFormat = ImageFileFormat::Bmp;
};

// One level of one face in the image's level format: rows of pixels (rows of 4x4 blocks for
// compressed formats) `rowPitch` bytes apart, slices `slicePitch` apart, no padding beyond them.
struct DecodedLevel
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
    // The bytes the decoder made, or, when `view` is set, `viewSize` bytes read in place, so that
    // they are copied only into the texture: in what the image's owner holds, or in the file's
    // own bytes given to Decode, which must then outlive the image.
    std::vector<uint8_t> bytes;
    const uint8_t* view = nullptr;
    size_t viewSize = 0;

    const uint8_t* Data() const { return view != nullptr ? view : bytes.data(); }
    size_t Size() const { return view != nullptr ? viewSize : bytes.size(); }
};

struct DecodedImage
{
    ImageInfo info;
    // The format the pixels are given in: the file's format, or the nearest one a texture can
    // have (24-bit and palette images as X8R8G8B8 or A8R8G8B8).
    d3d9::Format textureFormat = d3d9::FMT_UNKNOWN;
    // The layout of the levels' bytes when it is not `textureFormat`: only FMT_A8B8G8R8 under an
    // A8R8G8B8 or X8R8G8B8 texture, which the loaders reorder (and make opaque for X8R8G8B8)
    // while they copy. FMT_UNKNOWN: the levels are in `textureFormat`.
    d3d9::Format levelFormat = d3d9::FMT_UNKNOWN;
    uint32_t faces = 1;
    // info.mipLevels levels per face, face by face.
    std::vector<DecodedLevel> levels;
    // Holds whatever the levels' views point into outside the file's bytes.
    std::shared_ptr<const void> owner;

    d3d9::Format LevelFormat() const
    {
        return levelFormat != d3d9::FMT_UNKNOWN ? levelFormat : textureFormat;
    }
};

// How a decoder answered DecodeTopLevelInto.
enum class DirectDecode
{
    NotTaken, // not a file the decoder writes straight; the rows were never asked for
    Written,
    Failed, // malformed past the checks made before the rows were asked for, or no rows given
};

// Gives the rows a one-level image's top level is written into: called with the image's
// description (no levels) once the file has passed every check made before its pixels are read;
// returns the first row and sets its pitch, or returns null.
using TopLevelTarget = std::function<uint8_t*(const DecodedImage& image, uint32_t& pitch)>;

class ImageDecoder
{
public:
    virtual ~ImageDecoder() = default;
    // False for a file no reader takes or a malformed one.
    virtual bool ReadInfo(const void* data, size_t size, ImageInfo& info) = 0;
    virtual bool Decode(const void* data, size_t size, DecodedImage& image) = 0;
    // The next level of a mip chain below `source` for a format the loaders do not filter
    // themselves (the block-compressed ones): half its size, box-filtered, in the same format.
    // False when the decoder cannot make it; the texture then keeps the levels it has.
    virtual bool FilterNextLevel(d3d9::Format format, const DecodedLevel& source, DecodedLevel& next)
    {
        (void)format, (void)source, (void)next;
        return false;
    }
    // For the files the decoder can, a one-level image in a 4-byte texture format of 8-bit
    // channels written straight into the target's rows, so that no image of it is made and copied
    // first; the rows are in the texture format (`levelFormat` FMT_UNKNOWN).
    virtual DirectDecode DecodeTopLevelInto(const void* data, size_t size, const TopLevelTarget& target)
    {
        (void)data, (void)size, (void)target;
        return DirectDecode::NotTaken;
    }
};

// The decoder D3DX uses; null (the default) makes every image entry point fail.
void SetImageDecoder(std::shared_ptr<ImageDecoder> decoder);
std::shared_ptr<ImageDecoder> GetImageDecoder();

// Bytes of one row of pixels (of 4x4 blocks for compressed formats) and the number of such rows;
// false for formats the loaders do not handle.
bool GetRowLayout(d3d9::Format format, uint32_t width, uint32_t height, uint32_t& rowBytes, uint32_t& rows);

} // namespace plat::d3dx
