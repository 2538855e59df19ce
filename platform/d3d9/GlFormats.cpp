// The format table of the OpenGL device. Rows stay in Direct3D's memory order: packed formats use
// the reversed GL packings (GL_BGRA with *_REV types) so the bytes a lock writes upload unchanged.
#include "platform/d3d9/GlFormats.h"

#include "platform/d3d9/GlHeaders.h"

#include <algorithm>
#include <iterator>

namespace plat::d3d9
{
namespace
{

struct Row
{
    Format d3d;
    GlFormat gl;
};

constexpr int32_t kR = GL_RED;
constexpr int32_t kG = GL_GREEN;
constexpr int32_t kB = GL_BLUE;
constexpr int32_t kA = GL_ALPHA;
constexpr int32_t k0 = GL_ZERO;
constexpr int32_t k1 = GL_ONE;

constexpr GlFormat Colour(uint32_t internal, uint32_t format, uint32_t type, int32_t r, int32_t g, int32_t b,
                          int32_t a, bool target)
{
    GlFormat f;
    f.internalFormat = internal;
    f.format = format;
    f.type = type;
    f.swizzle[0] = r;
    f.swizzle[1] = g;
    f.swizzle[2] = b;
    f.swizzle[3] = a;
    f.renderTarget = target;
    f.blendable = target;
    return f;
}

constexpr GlFormat Compressed(uint32_t internal)
{
    GlFormat f = Colour(internal, GL_RGBA, GL_UNSIGNED_BYTE, kR, kG, kB, kA, false);
    f.compressed = true;
    return f;
}

constexpr GlFormat Depth(uint32_t internal, uint32_t format, uint32_t type, bool stencil)
{
    GlFormat f = Colour(internal, format, type, kR, kR, kR, k1, false);
    f.depth = true;
    f.stencil = stencil;
    return f;
}

constexpr uint32_t kDxt1 = 0x83F1; // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr uint32_t kDxt3 = 0x83F2;
constexpr uint32_t kDxt5 = 0x83F3;

constexpr Row kRows[] = {
    {FMT_A8R8G8B8, Colour(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, kR, kG, kB, kA, true)},
    {FMT_X8R8G8B8, Colour(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, kR, kG, kB, k1, true)},
    {FMT_A8B8G8R8, Colour(GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, kR, kG, kB, kA, true)},
    {FMT_R8G8B8, Colour(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, kR, kG, kB, k1, false)},
    {FMT_R5G6B5, Colour(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kR, kG, kB, k1, true)},
    {FMT_X1R5G5B5, Colour(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kR, kG, kB, k1, true)},
    {FMT_A1R5G5B5, Colour(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kR, kG, kB, kA, true)},
    {FMT_A4R4G4B4, Colour(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kR, kG, kB, kA, true)},
    {FMT_X4R4G4B4, Colour(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kR, kG, kB, k1, false)},
    {FMT_A8, Colour(GL_R8, GL_RED, GL_UNSIGNED_BYTE, k0, k0, k0, kR, false)},
    {FMT_L8, Colour(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kR, kR, kR, k1, false)},
    {FMT_A8L8, Colour(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, kR, kR, kR, kG, false)},
    {FMT_G16R16, Colour(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, kR, kG, k1, k1, true)},
    {FMT_A16B16G16R16, Colour(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, kR, kG, kB, kA, true)},
    {FMT_V8U8, Colour(GL_RG8_SNORM, GL_RG, GL_BYTE, kR, kG, k1, k1, false)},
    {FMT_R16F, Colour(GL_R16F, GL_RED, GL_HALF_FLOAT, kR, k1, k1, k1, true)},
    {FMT_G16R16F, Colour(GL_RG16F, GL_RG, GL_HALF_FLOAT, kR, kG, k1, k1, true)},
    {FMT_A16B16G16R16F, Colour(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, kR, kG, kB, kA, true)},
    {FMT_R32F, Colour(GL_R32F, GL_RED, GL_FLOAT, kR, k1, k1, k1, true)},
    {FMT_G32R32F, Colour(GL_RG32F, GL_RG, GL_FLOAT, kR, kG, k1, k1, true)},
    {FMT_A32B32G32R32F, Colour(GL_RGBA32F, GL_RGBA, GL_FLOAT, kR, kG, kB, kA, true)},
    {FMT_DXT1, Compressed(kDxt1)},
    {FMT_DXT3, Compressed(kDxt3)},
    {FMT_DXT5, Compressed(kDxt5)},
    {FMT_D16, Depth(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false)},
    {FMT_D24X8, Depth(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false)},
    {FMT_D24S8, Depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true)},
    {FMT_D32, Depth(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false)},
};

} // namespace

const GlFormat* FindGlFormat(Format format)
{
    const auto it = std::find_if(std::begin(kRows), std::end(kRows),
                                 [format](const Row& row) { return row.d3d == format; });
    return it != std::end(kRows) ? &it->gl : nullptr;
}

uint32_t GetRowPitch(Format format, uint32_t width)
{
    if (IsCompressedFormat(format))
    {
        const uint32_t blockBytes = format == FMT_DXT1 ? 8 : 16;
        return std::max(1u, (width + 3) / 4) * blockBytes;
    }
    return width * std::max(8u, GetBitsPerPixel(format)) / 8;
}

uint32_t GetRowCount(Format format, uint32_t height)
{
    return IsCompressedFormat(format) ? std::max(1u, (height + 3) / 4) : height;
}

uint32_t GetImageSize(Format format, uint32_t width, uint32_t height)
{
    return GetRowPitch(format, width) * GetRowCount(format, height);
}

} // namespace plat::d3d9
