// The motion blur's mask: an uncompressed square DDS, black at the centre, white in the corners,
// brightening outwards and the same in every quarter.
#include "tools/datalib/BlurMaskWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
uint32_t Grey(const std::vector<uint32_t>& texels, uint32_t x, uint32_t y)
{
    return texels[size_t{y} * kBlurMaskSize + x] & 0xFFu;
}

TEST(BlurMaskWriterTest, TheMaskBrightensFromTheCentreToTheCorners)
{
    const std::vector<uint32_t> texels = BlurMaskTexels();
    ASSERT_EQ(texels.size(), size_t{kBlurMaskSize} * kBlurMaskSize);
    constexpr uint32_t kCentre = kBlurMaskSize / 2;
    EXPECT_EQ(Grey(texels, kCentre, kCentre), 0u);
    EXPECT_EQ(Grey(texels, 0, 0), 255u);
    EXPECT_EQ(Grey(texels, kBlurMaskSize - 1, 0), 255u);
    // The middle of an edge: (31.5 / 32)^2 of the way.
    EXPECT_EQ(Grey(texels, 0, kCentre), 247u);
    for (uint32_t x = kCentre; x + 1 < kBlurMaskSize; ++x)
    {
        EXPECT_LE(Grey(texels, x, kCentre), Grey(texels, x + 1, kCentre)) << x;
    }
    for (uint32_t y = 0; y < kBlurMaskSize; ++y)
    {
        for (uint32_t x = 0; x < kBlurMaskSize; ++x)
        {
            const uint32_t texel = texels[size_t{y} * kBlurMaskSize + x];
            ASSERT_EQ(texel >> 24, 0xFFu);
            ASSERT_EQ(texel & 0xFFFFFFu, Grey(texels, x, y) * 0x010101u);
            ASSERT_EQ(Grey(texels, x, y), Grey(texels, kBlurMaskSize - 1 - x, y));
            ASSERT_EQ(Grey(texels, x, y), Grey(texels, y, x));
        }
    }
}

TEST(BlurMaskWriterTest, TheFileIsAnUncompressedDds)
{
    const std::vector<uint8_t> file = WriteBlurMask();
    ASSERT_EQ(file.size(), 128u + size_t{kBlurMaskSize} * kBlurMaskSize * 4);
    EXPECT_EQ(std::memcmp(file.data(), "DDS ", 4), 0);
    uint32_t width = 0;
    std::memcpy(&width, file.data() + 16, 4);
    EXPECT_EQ(width, kBlurMaskSize);
    // The first texel is the top-left corner, white and opaque.
    EXPECT_EQ(file[128], 0xFF);
    EXPECT_EQ(file[131], 0xFF);
}
} // namespace
