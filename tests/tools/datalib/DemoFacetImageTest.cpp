// The demonstration facet image: a whole DXT1 image of the demo facet with its smaller levels,
// with the town and the land around (1000, 1000) and the sea elsewhere on every level.
#include "tools/datalib/DemoFacetImage.h"

#include "core/geometry/Dxt1Block.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
constexpr uint32_t kWidth = 7168;
constexpr uint32_t kHeight = 4096;

size_t LevelBytes(uint32_t level)
{
    return size_t{(kWidth >> level) / 4} * ((kHeight >> level) / 4) * 8;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The decoded colour of the block of a level that holds cell (x, y).
std::vector<int> CellColour(const std::vector<uint8_t>& file, uint32_t level, int32_t x, int32_t y)
{
    size_t at = 128;
    for (uint32_t before = 0; before < level; ++before)
        at += LevelBytes(before);
    at += (static_cast<size_t>((y >> level) / 4) * ((kWidth >> level) / 4) +
           static_cast<size_t>((x >> level) / 4)) *
          8;
    uint8_t pixels[64];
    DecodeDxt1Block(file.data() + at, pixels);
    return {pixels[0], pixels[1], pixels[2], pixels[3]};
}

bool Near(const std::vector<int>& colour, int red, int green, int blue)
{
    return std::abs(colour[0] - red) <= 8 && std::abs(colour[1] - green) <= 8 &&
           std::abs(colour[2] - blue) <= 8 && colour[3] == 255;
}

TEST(DemoFacetImage, IsAWholeImageWithTheTownTheLandAndTheSea)
{
    ScopedTempFolder folder;
    const std::string path = folder / "facet00.dds";
    ASSERT_TRUE(WriteDemoFacetImage(path));
    const std::vector<uint8_t> file = ReadAll(path);
    size_t size = 128;
    for (uint32_t level = 0; level < kDemoFacetImageLevels; ++level)
        size += LevelBytes(level);
    ASSERT_EQ(file.size(), size);
    EXPECT_EQ(std::memcmp(file.data(), "DDS ", 4), 0);
    EXPECT_EQ(std::memcmp(file.data() + 84, "DXT1", 4), 0);
    EXPECT_EQ(file[28], kDemoFacetImageLevels);

    const struct
    {
        uint32_t level;
        int32_t x, y;
        int red, green, blue;
    } cases[] = {
        {0, 1000, 1000, 150, 120, 90},
        {0, 1000 + kDemoTownHalfSide + 8, 1000, 70, 130, 50},
        {0, 1000, 1000 + kDemoLandRadius + 8, 24, 60, 140},
        {0, 0, 0, 24, 60, 140},
        {0, 7167, 4095, 24, 60, 140},
        // A block of level 2 covers 16 cells each way.
        {2, 1000, 1000, 150, 120, 90},
        {2, 1000 + kDemoTownHalfSide + 16, 1000, 70, 130, 50},
        {4, 1000 + kDemoLandRadius + 64, 1000, 24, 60, 140},
        {4, 7167, 4095, 24, 60, 140},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(CellColour(file, c.level, c.x, c.y), c.red, c.green, c.blue))
            << c.level << ": " << c.x << "," << c.y;
}
} // namespace
