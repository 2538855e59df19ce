// The demonstration facet image: a whole one-level DXT1 image of the demo facet, with the town
// and the land around (1000, 1000) and the sea elsewhere.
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
constexpr uint32_t kBlocksAcross = 7168 / 4;

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The decoded colour of the block holding cell (x, y).
std::vector<int> CellColour(const std::vector<uint8_t>& file, int32_t x, int32_t y)
{
    const size_t at = 128 + (static_cast<size_t>(y / 4) * kBlocksAcross + static_cast<size_t>(x / 4)) * 8;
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
    ASSERT_EQ(file.size(), 128u + size_t{kBlocksAcross} * (4096 / 4) * 8);
    EXPECT_EQ(std::memcmp(file.data(), "DDS ", 4), 0);
    EXPECT_EQ(std::memcmp(file.data() + 84, "DXT1", 4), 0);
    EXPECT_EQ(file[28], 1) << "one level";

    const struct
    {
        int32_t x, y;
        int red, green, blue;
    } cases[] = {
        {1000, 1000, 150, 120, 90},
        {1000 + kDemoTownHalfSide + 8, 1000, 70, 130, 50},
        {1000, 1000 + kDemoLandRadius + 8, 24, 60, 140},
        {0, 0, 24, 60, 140},
        {7167, 4095, 24, 60, 140},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(CellColour(file, c.x, c.y), c.red, c.green, c.blue)) << c.x << "," << c.y;
}
} // namespace
