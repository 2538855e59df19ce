// Three generated 128 x 128 A8R8G8B8 images for the DXT encoder's quality tests and benchmark:
// 0 smooth ramps, 1 hard-edged shapes, 2 noise over ramps; and the fields of a DXT1 block.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace dxttest
{

// A DXT1 block of the two 5:6:5 colours and sixteen 2-bit indices.
inline std::vector<uint8_t> Dxt1(uint16_t c0, uint16_t c1, uint32_t indices)
{
    return {static_cast<uint8_t>(c0),
            static_cast<uint8_t>(c0 >> 8),
            static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8),
            static_cast<uint8_t>(indices),
            static_cast<uint8_t>(indices >> 8),
            static_cast<uint8_t>(indices >> 16),
            static_cast<uint8_t>(indices >> 24)};
}

inline uint16_t C0(const uint8_t* block)
{
    return static_cast<uint16_t>(block[0] | (block[1] << 8));
}

inline uint16_t C1(const uint8_t* block)
{
    return static_cast<uint16_t>(block[2] | (block[3] << 8));
}

inline uint32_t Indices(const uint8_t* block)
{
    return block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
}

inline std::vector<uint32_t> TestImage(int kind)
{
    std::vector<uint32_t> image(128 * 128);
    std::mt19937 random(static_cast<uint32_t>(kind + 100));
    for (int y = 0; y < 128; ++y)
    {
        for (int x = 0; x < 128; ++x)
        {
            uint32_t r = static_cast<uint32_t>(2 * x);
            uint32_t g = static_cast<uint32_t>(2 * y);
            uint32_t b = static_cast<uint32_t>((x + y) & 0xFF);
            if (kind == 1)
            {
                const bool disc = (x - 40) * (x - 40) + (y - 50) * (y - 50) < 900;
                const bool box = x > 70 && x < 115 && y > 20 && y < 100;
                const bool stripe = ((x + 2 * y) / 9) % 2 == 0;
                r = disc ? 230 : (box ? 30 : (stripe ? 200 : 60));
                g = disc ? 40 : (box ? 180 : (stripe ? 200 : 70));
                b = disc ? 60 : (box ? 220 : (stripe ? 40 : 150));
            }
            else if (kind == 2)
            {
                auto noisy = [&](uint32_t v)
                {
                    const int n = static_cast<int>(v) + static_cast<int>(random() % 41) - 20;
                    return static_cast<uint32_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
                };
                r = noisy(r);
                g = noisy(g);
                b = noisy(b);
            }
            image[y * 128 + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return image;
}

// The 16 pixels of the block at (bx, by) of a 128 x 128 image.
inline void BlockOf(const std::vector<uint32_t>& image, int bx, int by, uint32_t* pixels)
{
    for (int i = 0; i < 16; ++i)
    {
        pixels[i] = image[(4 * by + i / 4) * 128 + 4 * bx + i % 4];
    }
}

} // namespace dxttest
