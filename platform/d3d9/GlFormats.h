// How each Direct3D 9 format is stored in OpenGL: internal format, upload format and type, the
// swizzle that gives missing channels their Direct3D values, and what the format may be used for.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

namespace plat::d3d9
{

// Formats OpenGL cannot take as they are stored, converted from the locked bytes at upload.
enum class GlConversion : uint8_t
{
    None = 0,
    // Mixed signed and unsigned channels, to floats (u, v, luminance, 1).
    L6V5U5,
    X8L8V8U8,
    // Block-compressed images of a volume (OpenGL compresses only 2-D images), to 8-bit RGBA.
    Decompress,
};

struct GlFormat
{
    uint32_t internalFormat = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    // GL_RED.. GL_ALPHA, GL_ZERO or GL_ONE per sampled channel r, g, b, a.
    int32_t swizzle[4] = {};
    bool compressed = false;
    bool renderTarget = false;
    bool depth = false;
    bool stencil = false;
    // Whether blending into a target of this format is allowed.
    bool blendable = false;
    GlConversion conversion = GlConversion::None;
};

// The storage of a format; null for formats the OpenGL device does not offer.
const GlFormat* FindGlFormat(Format format);
// The storage of a format in a volume texture (compressed formats are decompressed there).
const GlFormat* FindGlVolumeFormat(Format format);

// The upload bytes of an image of `depth` slices stored in `format`, for a storage that converts;
// false when the bytes are too few for the image.
bool ConvertTexels(Format format, const GlFormat& storage, const uint8_t* bytes, size_t size, uint32_t width,
                   uint32_t height, uint32_t depth, std::vector<uint8_t>& out);

// Bytes of one row (or one row of 4x4 blocks for compressed formats) and of a whole image.
uint32_t GetRowPitch(Format format, uint32_t width);
uint32_t GetRowCount(Format format, uint32_t height);
uint32_t GetImageSize(Format format, uint32_t width, uint32_t height);

} // namespace plat::d3d9
