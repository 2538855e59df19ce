// The hue texture "Build/Hues/Hues.dds": 1024 x 1024 A8R8G8B8 (uncompressed DDS). Hue id h's
// 256-entry ramp fills row h mod 1024 from column 256 x floor(h / 1024); a sprite texel picks
// entry floor(red x 255 + 0.5) of its hue's ramp.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct HueRamp
{
    uint32_t hue = 0;
    // 0xAARRGGBB per entry.
    std::array<uint32_t, 256> entries{};
};

constexpr uint32_t kHueTextureSize = 1024;
constexpr const char* kHueTexturePath = "Build/Hues/Hues.dds";

// A ramp from black (entry 0) to the colour (entry 255), opaque.
HueRamp MakeHueRamp(uint32_t hue, uint8_t red, uint8_t green, uint8_t blue);
// The DDS file; hues of 4096 or more are left out, texels no ramp covers are opaque black.
std::vector<uint8_t> WriteHueTexture(const std::vector<HueRamp>& ramps);
// The texture's texels, row by row (0xAARRGGBB).
std::vector<uint32_t> HueTexels(const std::vector<HueRamp>& ramps);
// An uncompressed A8R8G8B8 DDS file of texels given row by row as 0xAARRGGBB.
std::vector<uint8_t> WriteArgbDds(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels);
