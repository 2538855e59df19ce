// The graphics component base: alpha clamping and the pixel-accurate hit test over the sprite's texture,
// compressed or not.
#include "render/components/QMObjectComponentGraphics.h"

#include "engine/core/NiPalette.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiSourceTexture.h"
#include "world/objects/IQMObject.h"

#include <cstring>

namespace
{
constexpr uint64_t kDxt1BlockBytes = 8;
constexpr uint64_t kDxt5BlockBytes = 16;

uint64_t ReadLittle64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
    {
        value = (value << 8) | bytes[i];
    }
    return value;
}

uint8_t Dxt5Alpha(uint8_t a0, uint8_t a1, uint32_t index)
{
    if (index == 0)
    {
        return a0;
    }
    if (index == 1)
    {
        return a1;
    }
    if (a0 > a1)
    {
        return static_cast<uint8_t>(((8 - index) * a0 + (index - 1) * a1) / 7);
    }
    if (index == 6)
    {
        return 0;
    }
    if (index == 7)
    {
        return 255;
    }
    return static_cast<uint8_t>(((6 - index) * a0 + (index - 1) * a1) / 5);
}

enum class Texel
{
    Hit,
    Miss,
    Unreadable,
};

// The block of a texel in a block-compressed level: rows of ceil(W / 4) blocks; null when the
// block does not lie wholly inside the level.
const uint8_t* FindBlock(const uint8_t* level, uint64_t levelSize, int64_t width, int64_t i, int64_t j,
                         uint64_t blockBytes)
{
    const auto blocksPerRow = static_cast<uint64_t>((width + 3) / 4);
    const uint64_t offset =
        (static_cast<uint64_t>(j / 4) * blocksPerRow + static_cast<uint64_t>(i / 4)) * blockBytes;
    if (offset + blockBytes > levelSize)
    {
        return nullptr;
    }
    return level + offset;
}

Texel TestTexel(const NiPixelData& pixels, const uint8_t* level, uint64_t levelSize, int64_t width, int64_t i,
                int64_t j, uint64_t offset)
{
    const NiPixelFormat& format = pixels.GetPixelFormat();
    const uint32_t texelInBlock = static_cast<uint32_t>((j % 4) * 4 + (i % 4));
    switch (format.GetFormat())
    {
    case NiPixelFormat::FORMAT_RGBA:
        if (format.GetBitsPerPixel() != 32 || offset + 4 > levelSize)
        {
            return Texel::Unreadable;
        }
        return level[offset + 3] != 0 ? Texel::Hit : Texel::Miss;
    case NiPixelFormat::FORMAT_PALALPHA:
    {
        const NiPalette* const palette = pixels.GetPalette();
        if (format.GetBitsPerPixel() != 8 || palette == nullptr || palette->GetEntries() == nullptr)
        {
            return Texel::Unreadable;
        }
        const uint8_t entry = level[offset];
        if (entry >= palette->GetNumEntries())
        {
            return Texel::Miss;
        }
        return palette->GetEntries()[entry].m_ucAlpha != 0 ? Texel::Hit : Texel::Miss;
    }
    case NiPixelFormat::FORMAT_DXT1:
    {
        const uint8_t* const block = FindBlock(level, levelSize, width, i, j, kDxt1BlockBytes);
        if (block == nullptr)
        {
            return Texel::Miss;
        }
        const auto colour0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
        const auto colour1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
        if (colour0 > colour1)
        {
            return Texel::Hit;
        }
        const auto index = static_cast<uint32_t>((ReadLittle64(block) >> (32 + 2 * texelInBlock)) & 0x3);
        return index != 3 ? Texel::Hit : Texel::Miss;
    }
    case NiPixelFormat::FORMAT_DXT5:
    {
        const uint8_t* const block = FindBlock(level, levelSize, width, i, j, kDxt5BlockBytes);
        if (block == nullptr)
        {
            return Texel::Miss;
        }
        const auto index = static_cast<uint32_t>((ReadLittle64(block) >> (16 + 3 * texelInBlock)) & 0x7);
        return Dxt5Alpha(block[0], block[1], index) > QMObjectComponentGraphics::kDxt5AlphaThreshold
                   ? Texel::Hit
                   : Texel::Miss;
    }
    default:
        return Texel::Unreadable;
    }
}
} // namespace

float QMObjectComponentGraphics::ClampAlpha(float alpha)
{
    // NaN fails every comparison: it counts as fully transparent.
    if (!(alpha > 0.0f))
    {
        return 0.0f;
    }
    if (alpha >= 1.0f)
    {
        return 1.0f;
    }
    return alpha;
}

bool QMObjectComponentGraphics::HitTestTexel(float u, float v, bool flipV, NiSourceTexture* texture,
                                             bool& decided) const
{
    const std::shared_ptr<IQMObject> owner = GetOwner();
    const int64_t radius = owner != nullptr && owner->IsMobile() ? kMobileHitRadius : 0;
    if (texture == nullptr)
    {
        decided = false;
        return true;
    }
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
    {
        return false;
    }
    const NiPixelData* const pixels = texture->GetSourcePixelData();
    if (pixels == nullptr || pixels->GetPixels(0) == nullptr)
    {
        decided = false;
        return false;
    }
    if (flipV)
    {
        v = 1.0f - v;
    }
    const int64_t width = pixels->GetWidth(0);
    const int64_t height = pixels->GetHeight(0);
    const auto x = static_cast<int64_t>(u * static_cast<float>(width));
    const auto y = static_cast<int64_t>(v * static_cast<float>(height));
    const uint8_t* const level = pixels->GetPixels(0);
    const uint64_t levelSize = pixels->GetSizeInBytes(0);
    const uint64_t bytesPerTexel = pixels->GetPixelStride();
    for (int64_t i = x - radius; i <= x + radius; ++i)
    {
        for (int64_t j = y - radius; j <= y + radius; ++j)
        {
            if (i < 0 || i >= width || j < 0 || j >= height)
            {
                continue;
            }
            const uint64_t offset = static_cast<uint64_t>(i + j * width) * bytesPerTexel;
            if (offset >= levelSize)
            {
                continue;
            }
            switch (TestTexel(*pixels, level, levelSize, width, i, j, offset))
            {
            case Texel::Hit:
                return true;
            case Texel::Unreadable:
                decided = false;
                break;
            case Texel::Miss:
                break;
            }
        }
    }
    return false;
}
