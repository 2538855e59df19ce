#include "tools/assetdb/image/BoxDownsample.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <zlib.h>

namespace
{

using tessmor::Adler32;
using tessmor::BlendAccumulator;
using tessmor::ColourAccumulator;
using tessmor::DownsampleBlend;
using tessmor::DownsampleColour;
using tessmor::DownsampleGrey;
using tessmor::GreyAccumulator;
using tessmor::MipLevelCount;

TEST(BoxDownsample, GreyAveragesWholeBlocks)
{
    const std::vector<uint8_t> source = {0, 0, 255, 255, 0, 0, 255, 255, 10, 10, 10, 10, 20, 20, 20, 20};
    std::vector<uint8_t> destination(4, 99);
    GreyAccumulator grey;
    grey.Init(4, source.data(), 2, destination.data());
    ASSERT_TRUE(DownsampleGrey(grey, 4, 4, 2, 2));
    EXPECT_EQ(destination, (std::vector<uint8_t>{0, 255, 15, 15}));
}

TEST(BoxDownsample, GreyIgnoresRowsAndColumnsPastTheLastWholeBlock)
{
    std::vector<uint8_t> source(25, 0);
    for (int i = 0; i < 5; ++i)
    {
        source[4 * 5 + i] = 255; // fifth row
        source[i * 5 + 4] = 255; // fifth column
    }
    source[0] = 4;
    std::vector<uint8_t> destination(4, 99);
    GreyAccumulator grey;
    grey.Init(5, source.data(), 2, destination.data());
    ASSERT_TRUE(DownsampleGrey(grey, 5, 5, 2, 2));
    EXPECT_EQ(destination, (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(BoxDownsample, EmptyDestinationsAreRefusedAndLargerOnesGetZeros)
{
    const std::vector<uint8_t> source = {50, 60};
    std::vector<uint8_t> destination(16, 99);
    GreyAccumulator grey;
    grey.Init(2, source.data(), 4, destination.data());
    EXPECT_FALSE(DownsampleGrey(grey, 2, 1, 0, 1));
    EXPECT_FALSE(DownsampleGrey(grey, 2, 1, 1, 0));
    EXPECT_EQ(destination[0], 99);
    ASSERT_TRUE(DownsampleGrey(grey, 2, 1, 4, 4));
    EXPECT_EQ(destination, std::vector<uint8_t>(16, 0));

    std::vector<uint8_t> colourSource = {10, 20, 30, 255};
    std::vector<uint8_t> mask = {255};
    std::vector<uint8_t> colourOut(16, 99);
    ColourAccumulator colour;
    colour.Init(4, colourSource.data(), 1, mask.data(), 1, 8, colourOut.data(), 2.2f);
    ASSERT_TRUE(DownsampleColour(colour, 1, 1, 2, 2));
    EXPECT_EQ(colourOut, std::vector<uint8_t>(16, 0));
}

// One 2 x 1 colour block with the given pixels (r, g, b, a) and mask values, to one pixel.
std::vector<uint8_t> ColourBlock(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& mask,
                                 float gamma)
{
    std::vector<uint8_t> out(4, 99);
    ColourAccumulator colour;
    colour.Init(8, pixels.data(), 2, mask.data(), 1, 4, out.data(), gamma);
    EXPECT_TRUE(DownsampleColour(colour, 2, 1, 1, 1));
    return out;
}

TEST(BoxDownsample, ColourChoosesTheFirstGroupWithWeight)
{
    // Masked and visible pixels only: the masked transparent one is left out.
    EXPECT_EQ(ColourBlock({100, 100, 100, 255, 200, 0, 0, 0}, {255, 255}, 1.0f),
              (std::vector<uint8_t>{100, 100, 100, 128}));
    // No mask, alpha: averaged by alpha; the alpha is the average alpha.
    EXPECT_EQ(ColourBlock({200, 0, 50, 255, 0, 0, 0, 51}, {0, 0}, 1.0f),
              (std::vector<uint8_t>{167, 0, 42, 153}));
    // Mask, no alpha: the masked pixels, alpha 0.
    EXPECT_EQ(ColourBlock({40, 80, 120, 0, 200, 200, 200, 0}, {255, 0}, 1.0f),
              (std::vector<uint8_t>{40, 80, 120, 0}));
    // Neither: all pixels, alpha 0.
    EXPECT_EQ(ColourBlock({40, 80, 120, 0, 200, 200, 200, 0}, {0, 0}, 1.0f),
              (std::vector<uint8_t>{120, 140, 160, 0}));
}

TEST(BoxDownsample, ColourAveragesInLinearLight)
{
    // Black and white at gamma 2: the average of 0 and 1 is 0.5, which is sqrt(0.5) x 255 = 180.3.
    EXPECT_EQ(ColourBlock({0, 0, 0, 0, 255, 255, 255, 0}, {0, 0}, 2.0f),
              (std::vector<uint8_t>{180, 180, 180, 0}));
}

TEST(BoxDownsample, BlendWeightsAndAlpha)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> pixels; // two pixels: b0, w1, w2, alpha
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"weights above 255 are scaled", {0, 200, 100, 255, 0, 200, 100, 255}, {0, 170, 85, 255}},
        {"alpha weights the average", {0, 100, 0, 255, 0, 0, 100, 0}, {0, 100, 0, 128}},
        {"no alpha: plain average", {0, 100, 20, 0, 0, 50, 40, 0}, {0, 75, 30, 0}},
        {"sums above 255 give way to the second weight",
         {0, 101, 154, 255, 0, 100, 155, 255},
         {0, 100, 155, 255}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(4, 99);
        BlendAccumulator blend;
        blend.Init(8, c.pixels.data(), 4, out.data());
        ASSERT_TRUE(DownsampleBlend(blend, 2, 1, 1, 1));
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(BoxDownsample, MipLevelCounts)
{
    EXPECT_EQ(MipLevelCount(256, 64), 9);
    EXPECT_EQ(MipLevelCount(1, 1), 1);
    EXPECT_EQ(MipLevelCount(1, 2), 2);
    EXPECT_EQ(MipLevelCount(1000, 3), 10);
}

TEST(BoxDownsample, Adler32MatchesZlib)
{
    EXPECT_EQ(Adler32(nullptr, 0), 1u);
    std::mt19937 random(5);
    for (const int length : {1, 7, 5551, 5552, 5553, 20000, 100000})
    {
        std::vector<uint8_t> data(static_cast<size_t>(length));
        for (uint8_t& b : data)
        {
            b = static_cast<uint8_t>(random() | 0xF0);
        }
        const uLong expected = adler32(adler32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size()));
        EXPECT_EQ(Adler32(data.data(), length), static_cast<uint32_t>(expected)) << length;
    }
}

} // namespace
