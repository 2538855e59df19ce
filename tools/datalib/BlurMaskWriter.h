// The motion blur's mask "art/textures/effects/ppfx_blur_effect.dds": a square A8R8G8B8 texture,
// black at the centre and brightening towards the edges, so that the previous frames show
// through most where the eye looks least.
#pragma once

#include <cstdint>
#include <vector>

constexpr const char* kBlurMaskPath = "art/textures/effects/ppfx_blur_effect.dds";
constexpr uint32_t kBlurMaskSize = 64;

// Row by row (0xAARRGGBB), opaque grey: the distance of the texel's centre from the texture's
// centre over half the side, squared and clamped to 1.
std::vector<uint32_t> BlurMaskTexels(uint32_t size = kBlurMaskSize);
// The DDS file.
std::vector<uint8_t> WriteBlurMask(uint32_t size = kBlurMaskSize);
