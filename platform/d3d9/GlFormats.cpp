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

constexpr GlFormat Converted(GlConversion conversion)
{
    GlFormat f = Colour(GL_RGBA16F, GL_RGBA, GL_FLOAT, kR, kG, kB, k1, false);
    f.conversion = conversion;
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
    {FMT_Q8W8V8U8, Colour(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, kR, kG, kB, kA, false)},
    {FMT_L6V5U5, Converted(GlConversion::L6V5U5)},
    {FMT_X8L8V8U8, Converted(GlConversion::X8L8V8U8)},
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

constexpr GlFormat kDecompressed = []()
{
    GlFormat f = Colour(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kR, kG, kB, kA, false);
    f.conversion = GlConversion::Decompress;
    return f;
}();

// A signed channel of `bits` bits to -1..1 (the most negative value clamps to -1).
float Signed(uint32_t value, uint32_t bits)
{
    const uint32_t sign = 1u << (bits - 1);
    const int32_t v =
        static_cast<int32_t>(value & ((sign << 1) - 1)) - static_cast<int32_t>((value & sign) << 1);
    return std::max(static_cast<float>(v) / static_cast<float>(sign - 1), -1.0f);
}

void Rgb565(uint32_t c, uint8_t out[4])
{
    const uint32_t r = (c >> 11) & 31;
    const uint32_t g = (c >> 5) & 63;
    const uint32_t b = c & 31;
    out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    out[3] = 255;
}

// One 4x4 block into `texels` (16 RGBA texels, row by row).
void DecodeBlock(Format format, const uint8_t* block, uint8_t texels[16][4])
{
    const uint8_t* colour = format == FMT_DXT1 ? block : block + 8;
    const uint32_t c0 = colour[0] | (colour[1] << 8);
    const uint32_t c1 = colour[2] | (colour[3] << 8);
    uint8_t palette[4][4];
    Rgb565(c0, palette[0]);
    Rgb565(c1, palette[1]);
    const bool fourColours = format != FMT_DXT1 || c0 > c1;
    for (int ch = 0; ch < 3; ++ch)
    {
        const uint32_t a = palette[0][ch];
        const uint32_t b = palette[1][ch];
        if (fourColours)
        {
            palette[2][ch] = static_cast<uint8_t>((2 * a + b) / 3);
            palette[3][ch] = static_cast<uint8_t>((a + 2 * b) / 3);
        }
        else
        {
            palette[2][ch] = static_cast<uint8_t>((a + b) / 2);
            palette[3][ch] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = fourColours ? 255 : 0;
    const uint32_t indices =
        colour[4] | (colour[5] << 8) | (colour[6] << 16) | (static_cast<uint32_t>(colour[7]) << 24);
    for (int i = 0; i < 16; ++i)
    {
        std::copy(palette[(indices >> (2 * i)) & 3], palette[(indices >> (2 * i)) & 3] + 4, texels[i]);
    }
    if (format == FMT_DXT3)
    {
        for (int i = 0; i < 16; ++i)
        {
            const uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
            texels[i][3] = static_cast<uint8_t>(a * 17);
        }
    }
    else if (format == FMT_DXT5)
    {
        const uint32_t a0 = block[0];
        const uint32_t a1 = block[1];
        uint8_t alphas[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
        for (uint32_t k = 1; k < 7; ++k)
        {
            if (a0 > a1)
            {
                alphas[k + 1] = static_cast<uint8_t>(((7 - k) * a0 + k * a1) / 7);
            }
            else if (k < 5)
            {
                alphas[k + 1] = static_cast<uint8_t>(((5 - k) * a0 + k * a1) / 5);
            }
        }
        if (a0 <= a1)
        {
            alphas[6] = 0;
            alphas[7] = 255;
        }
        uint64_t bits = 0;
        for (int b = 0; b < 6; ++b)
        {
            bits |= static_cast<uint64_t>(block[2 + b]) << (8 * b);
        }
        for (int i = 0; i < 16; ++i)
        {
            texels[i][3] = alphas[(bits >> (3 * i)) & 7];
        }
    }
}

} // namespace

const GlFormat* FindGlFormat(Format format)
{
    const auto it = std::find_if(std::begin(kRows), std::end(kRows),
                                 [format](const Row& row) { return row.d3d == format; });
    return it != std::end(kRows) ? &it->gl : nullptr;
}

const GlFormat* FindGlVolumeFormat(Format format)
{
    const GlFormat* gl = FindGlFormat(format);
    return gl != nullptr && gl->compressed ? &kDecompressed : gl;
}

bool ConvertTexels(Format format, const GlFormat& storage, const uint8_t* bytes, size_t size, uint32_t width,
                   uint32_t height, uint32_t depth, std::vector<uint8_t>& out)
{
    const size_t slice = GetImageSize(format, width, height);
    if (bytes == nullptr || size < slice * depth)
    {
        return false;
    }
    const size_t texels = static_cast<size_t>(width) * height * depth;
    switch (storage.conversion)
    {
    case GlConversion::L6V5U5:
    case GlConversion::X8L8V8U8:
    {
        out.resize(texels * 4 * sizeof(float));
        auto* floats = reinterpret_cast<float*>(out.data());
        const bool small = storage.conversion == GlConversion::L6V5U5;
        const uint32_t pitch = GetRowPitch(format, width);
        size_t at = 0;
        for (uint32_t z = 0; z < depth; ++z)
        {
            for (uint32_t y = 0; y < height; ++y)
            {
                const uint8_t* row = bytes + z * slice + static_cast<size_t>(y) * pitch;
                for (uint32_t x = 0; x < width; ++x, at += 4)
                {
                    if (small)
                    {
                        const uint32_t t = row[x * 2] | (row[x * 2 + 1] << 8);
                        floats[at] = Signed(t, 5);
                        floats[at + 1] = Signed(t >> 5, 5);
                        floats[at + 2] = static_cast<float>(t >> 10) / 63.0f;
                    }
                    else
                    {
                        const uint8_t* t = row + x * 4;
                        floats[at] = Signed(t[0], 8);
                        floats[at + 1] = Signed(t[1], 8);
                        floats[at + 2] = static_cast<float>(t[2]) / 255.0f;
                    }
                    floats[at + 3] = 1.0f;
                }
            }
        }
        return true;
    }
    case GlConversion::Decompress:
    {
        out.assign(texels * 4, 0);
        const uint32_t pitch = GetRowPitch(format, width);
        for (uint32_t z = 0; z < depth; ++z)
        {
            for (uint32_t by = 0; by < GetRowCount(format, height); ++by)
            {
                for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx)
                {
                    const uint8_t* block = bytes + z * slice + static_cast<size_t>(by) * pitch +
                                           bx * (format == FMT_DXT1 ? 8 : 16);
                    uint8_t decoded[16][4];
                    DecodeBlock(format, block, decoded);
                    for (uint32_t i = 0; i < 16; ++i)
                    {
                        const uint32_t x = bx * 4 + i % 4;
                        const uint32_t y = by * 4 + i / 4;
                        if (x < width && y < height)
                        {
                            std::copy(decoded[i], decoded[i] + 4,
                                      out.begin() +
                                          static_cast<std::ptrdiff_t>(
                                              ((static_cast<size_t>(z) * height + y) * width + x) * 4));
                        }
                    }
                }
            }
        }
        return true;
    }
    case GlConversion::None:
        break;
    }
    return false;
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
