// A small engine texture made from a function of the texel position, for frames drawn in tests.
#pragma once

#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qm::test
{
// BGRA texels given as 0xAARRGGBB, top row first; 32-bit, no mipmaps.
inline NiPointer<NiSourceTexture> MakeTexture(uint32_t width, uint32_t height,
                                              const std::function<uint32_t(uint32_t, uint32_t)>& texel)
{
    NiPixelDataPtr pixels = new NiPixelData(width, height, NiPixelFormat::BGRA32, 1, 1);
    uint8_t* out = pixels->GetPixels();
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t argb = texel(x, y);
            uint8_t* p = out + (size_t{y} * width + x) * 4;
            p[0] = static_cast<uint8_t>(argb);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb >> 16);
            p[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiPointer<NiSourceTexture> texture = NiSourceTexture::Create(pixels, prefs);
    texture->SetDestroyAppDataFlag(false);
    return texture;
}
} // namespace qm::test
