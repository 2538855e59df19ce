// The motion blur's radial mask texture for the demonstration data.
#include "tools/datalib/BlurMaskWriter.h"

#include "tools/datalib/HueTextureWriter.h"

#include <algorithm>
#include <cmath>

std::vector<uint32_t> BlurMaskTexels(uint32_t size)
{
    std::vector<uint32_t> texels(size_t{size} * size);
    const float half = static_cast<float>(size) * 0.5f;
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float amount = std::min(1.0f, dx * dx + dy * dy);
            const auto grey = static_cast<uint32_t>(std::lround(amount * 255.0f));
            texels[size_t{y} * size + x] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
        }
    }
    return texels;
}

std::vector<uint8_t> WriteBlurMask(uint32_t size)
{
    return WriteArgbDds(size, size, BlurMaskTexels(size));
}
