// Synthetic facet overview images: DXT1 DDS files whose every block names its own level, row and
// column, so a copied block can be traced back to where it came from.
#pragma once

#include "tests/support/ImageWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace facetimage
{
// The block at (column, row) of a level: level, row (2 bytes), column (2 bytes) and a marker.
inline std::array<uint8_t, 8> TracedBlock(uint32_t level, uint32_t row, uint32_t column)
{
    return {static_cast<uint8_t>(level),        static_cast<uint8_t>(row),
            static_cast<uint8_t>(row >> 8),     static_cast<uint8_t>(column),
            static_cast<uint8_t>(column >> 8),  0xA5,
            static_cast<uint8_t>(0x5A ^ level), 0x3C};
}

inline uint32_t BlocksAcross(uint32_t pixels)
{
    return pixels < 4 ? 1 : (pixels + 3) / 4;
}

// The level sizes of a facet of width x height cells, halved with the fraction counted up.
inline std::vector<uint8_t> TracedLevels(uint32_t width, uint32_t height, uint32_t levels)
{
    std::vector<uint8_t> payload;
    for (uint32_t level = 0; level < levels; ++level)
    {
        const uint32_t across = BlocksAcross(width);
        const uint32_t down = BlocksAcross(height);
        payload.reserve(payload.size() + size_t{across} * down * 8);
        for (uint32_t row = 0; row < down; ++row)
        {
            for (uint32_t column = 0; column < across; ++column)
            {
                const auto block = TracedBlock(level, row, column);
                payload.insert(payload.end(), block.begin(), block.end());
            }
        }
        width = width / 2 + (width & 1u);
        height = height / 2 + (height & 1u);
    }
    return payload;
}

// A whole DDS file: header (with `headerLevels` in it) and the traced levels.
inline std::vector<uint8_t> TracedFacetImage(uint32_t width, uint32_t height, uint32_t levels,
                                             uint32_t headerLevels)
{
    imagetest::DdsOptions options;
    options.width = width;
    options.height = height;
    options.fourCC = imagetest::FourCC("DXT1");
    options.mipCount = headerLevels;
    options.mipmapCaps = headerLevels > 1;
    return imagetest::WriteDds(options, TracedLevels(width, height, levels));
}
} // namespace facetimage
