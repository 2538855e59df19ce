// The hue texture.
#include "tools/datalib/HueTextureWriter.h"

#include <cstring>

namespace
{
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
    out[at + 2] = static_cast<uint8_t>(value >> 16);
    out[at + 3] = static_cast<uint8_t>(value >> 24);
}
} // namespace

HueRamp MakeHueRamp(uint32_t hue, uint8_t red, uint8_t green, uint8_t blue)
{
    HueRamp ramp;
    ramp.hue = hue;
    for (uint32_t i = 0; i < 256; ++i)
    {
        const auto scale = [i](uint8_t c) { return static_cast<uint32_t>((c * i + 127) / 255); };
        ramp.entries[i] = 0xFF000000u | scale(red) << 16 | scale(green) << 8 | scale(blue);
    }
    return ramp;
}

std::vector<uint8_t> WriteArgbDds(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels)
{
    constexpr size_t kHeader = 128;
    const size_t count = size_t{width} * height;
    std::vector<uint8_t> out(kHeader + count * 4, 0);
    std::memcpy(out.data(), "DDS ", 4);
    Put32(out, 4, 124);
    Put32(out, 8, 0x1007 | 0x8); // caps, height, width, pixel format, pitch
    Put32(out, 12, height);
    Put32(out, 16, width);
    Put32(out, 20, width * 4);
    Put32(out, 28, 1);
    Put32(out, 76, 32);   // pixel format size
    Put32(out, 80, 0x41); // RGB with alpha
    Put32(out, 88, 32);   // bits per pixel
    Put32(out, 92, 0x00FF0000u);
    Put32(out, 96, 0x0000FF00u);
    Put32(out, 100, 0x000000FFu);
    Put32(out, 104, 0xFF000000u);
    Put32(out, 108, 0x1000); // texture
    for (size_t i = 0; i < count && i < texels.size(); ++i)
    {
        Put32(out, kHeader + i * 4, texels[i]);
    }
    return out;
}

std::vector<uint32_t> HueTexels(const std::vector<HueRamp>& ramps)
{
    std::vector<uint32_t> texels(size_t{kHueTextureSize} * kHueTextureSize, 0xFF000000u);
    for (const HueRamp& ramp : ramps)
    {
        const uint32_t block = ramp.hue / kHueTextureSize;
        if (block >= 4)
        {
            continue;
        }
        const size_t row = ramp.hue % kHueTextureSize;
        for (uint32_t i = 0; i < 256; ++i)
        {
            texels[row * kHueTextureSize + block * 256 + i] = ramp.entries[i];
        }
    }
    return texels;
}

std::vector<uint8_t> WriteHueTexture(const std::vector<HueRamp>& ramps)
{
    return WriteArgbDds(kHueTextureSize, kHueTextureSize, HueTexels(ramps));
}
