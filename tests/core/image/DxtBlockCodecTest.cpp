#include "core/image/DxtBlockCodec.h"
#include "tests/support/DxtTestImages.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

using tessmor::BlendPixel;
using tessmor::CompositeAlphaBlock;
using tessmor::DecodeDxt1Block;
using tessmor::DecodeDxt3Block;
using tessmor::EncodeColorBlock;

uint32_t Argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

using dxttest::C0;
using dxttest::C1;
using dxttest::Dxt1;
using dxttest::Indices;

TEST(DxtBlockCodec, FourColourThirdsAreTruncatedNotRounded)
{
    const std::vector<uint8_t> block = Dxt1(0xFFFF, 0x0000, 0xE4E4E4E4); // indices 0 1 2 3 per row
    uint32_t pixels[16] = {};
    DecodeDxt1Block(pixels, block.data(), true);
    EXPECT_EQ(pixels[0], Argb(255, 255, 255));
    EXPECT_EQ(pixels[1], Argb(0, 0, 0));
    EXPECT_EQ(pixels[2], Argb(169, 169, 169));
    EXPECT_EQ(pixels[3], Argb(84, 84, 84));
}

TEST(DxtBlockCodec, ThreeColourIndexThreeIsWrittenOnlyWithTheOverwriteFlag)
{
    const std::vector<uint8_t> block = Dxt1(0xFFFF, 0xFFFF, 0xE4E4E4E4);
    uint32_t pixels[16];
    for (uint32_t& p : pixels)
    {
        p = 0x12345678;
    }
    DecodeDxt1Block(pixels, block.data(), false);
    EXPECT_EQ(pixels[2], Argb(254, 252, 254));
    EXPECT_EQ(pixels[3], 0x12345678u);
    DecodeDxt1Block(pixels, block.data(), true);
    EXPECT_EQ(pixels[3], 0u);
    EXPECT_EQ(pixels[0], Argb(255, 255, 255));
}

TEST(DxtBlockCodec, Dxt3ThreeColourHalfGivesBlackWithItsOwnAlpha)
{
    std::vector<uint8_t> block(8, 0xFF);
    const std::vector<uint8_t> colour = Dxt1(0x001F, 0xF800, 0xFFFFFFFF);
    block.insert(block.end(), colour.begin(), colour.end());
    uint32_t pixels[16] = {};
    DecodeDxt3Block(pixels, block.data());
    for (uint32_t p : pixels)
    {
        EXPECT_EQ(p, 0xFF000000u);
    }
}

struct EncodeCase
{
    const char* name;
    uint32_t pixels[16];
    int row;
    std::vector<int> columns;
    std::vector<uint8_t> expected;
};

std::vector<EncodeCase> EncodeCases()
{
    std::vector<EncodeCase> cases;
    auto fill = [](EncodeCase& c, uint32_t first, uint32_t second)
    {
        for (int i = 0; i < 16; ++i)
        {
            c.pixels[i] = i < 8 ? first : second;
        }
    };
    EncodeCase red{"red", {}, 0, {0, 1, 2}, {0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0}};
    fill(red, Argb(255, 0, 0), Argb(255, 0, 0));
    cases.push_back(red);
    EncodeCase grey{"grey", {}, 0, {0, 1, 2}, {0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0}};
    fill(grey, Argb(128, 128, 128), Argb(128, 128, 128));
    cases.push_back(grey);
    EncodeCase whiteBlack{"white then black", {}, 0, {0, 1, 2}, {0xff, 0xff, 0, 0, 0, 0, 0x55, 0x55}};
    fill(whiteBlack, Argb(255, 255, 255), Argb(0, 0, 0));
    cases.push_back(whiteBlack);
    EncodeCase blackWhite{"black then white", {}, 0, {0, 1, 2}, {0xff, 0xff, 0, 0, 0x55, 0x55, 0, 0}};
    fill(blackWhite, Argb(0, 0, 0), Argb(255, 255, 255));
    cases.push_back(blackWhite);
    EncodeCase swap{"green then red swaps", {}, 0, {0, 1, 2}, {0x00, 0xf8, 0xe0, 0x07, 0x55, 0x55, 0, 0}};
    fill(swap, Argb(0, 255, 0), Argb(255, 0, 0));
    cases.push_back(swap);
    EncodeCase half{"half transparent", {}, 1, {0, 1}, {0x26, 0xc3, 0x26, 0xc3, 0, 0, 0xff, 0xff}};
    fill(half, Argb(200, 100, 50), Argb(0, 0, 0, 0));
    cases.push_back(half);
    EncodeCase clear{"all transparent", {}, 1, {0}, {0x26, 0xc3, 0x26, 0xc3, 0xff, 0xff, 0xff, 0xff}};
    fill(clear, Argb(200, 100, 50, 0), Argb(200, 100, 50, 0));
    cases.push_back(clear);
    EncodeCase opaque{"all opaque", {}, 1, {0}, {0x26, 0xc3, 0x26, 0xc3, 0, 0, 0, 0}};
    fill(opaque, Argb(200, 100, 50), Argb(200, 100, 50));
    cases.push_back(opaque);
    EncodeCase ramp{"ramp", {}, 0, {0, 1}, {0xff, 0xff, 0x00, 0x00, 0xd5, 0xff, 0xaa, 0x02}};
    for (uint32_t i = 0; i < 16; ++i)
    {
        ramp.pixels[i] = Argb(17 * i, 17 * i, 17 * i);
    }
    cases.push_back(ramp);
    EncodeCase ramp2 = ramp;
    ramp2.columns = {2};
    ramp2.expected = {0x3f, 0xd7, 0xc0, 0x28, 0x55, 0xff, 0xaa, 0x00};
    cases.push_back(ramp2);
    return cases;
}

TEST(DxtBlockCodec, EncodersGiveTheKnownBlocks)
{
    for (const EncodeCase& c : EncodeCases())
    {
        for (int column : c.columns)
        {
            uint8_t block[8] = {};
            EncodeColorBlock(c.row, block, c.pixels, column);
            EXPECT_EQ(std::vector<uint8_t>(block, block + 8), c.expected) << c.name << " column " << column;
        }
    }
}

void RandomBlock(std::mt19937& random, uint32_t* pixels, bool randomAlpha)
{
    for (int i = 0; i < 16; ++i)
    {
        pixels[i] = static_cast<uint32_t>(random());
        if (!randomAlpha)
        {
            pixels[i] |= 0xFF000000u;
        }
    }
}

TEST(DxtBlockCodec, ThreeColourRowFallsBackToFourColoursWhenEveryPixelIsOpaque)
{
    std::mt19937 random(7);
    for (int n = 0; n < 200; ++n)
    {
        uint32_t pixels[16];
        RandomBlock(random, pixels, false);
        for (int column = 0; column < 6; ++column)
        {
            uint8_t three[8];
            uint8_t four[8];
            EncodeColorBlock(1, three, pixels, column);
            EncodeColorBlock(0, four, pixels, column);
            ASSERT_EQ(std::memcmp(three, four, 8), 0) << column;
        }
    }
}

TEST(DxtBlockCodec, ThreeColourBlocksMarkTransparentPixelsWithIndexThree)
{
    std::mt19937 random(9);
    for (int n = 0; n < 300; ++n)
    {
        uint32_t pixels[16];
        RandomBlock(random, pixels, true);
        for (int column : {0, 1, 3, 4})
        {
            uint8_t block[8];
            EncodeColorBlock(1, block, pixels, column);
            uint32_t opaque = 0;
            for (int i = 0; i < 16; ++i)
            {
                opaque |= (pixels[i] >> 24) >= 128 ? 1u << i : 0u;
            }
            if (opaque == 0xFFFF)
            {
                continue;
            }
            ASSERT_LE(C0(block), C1(block));
            for (int i = 0; i < 16; ++i)
            {
                const uint32_t index = (Indices(block) >> (2 * i)) & 3;
                ASSERT_EQ(index == 3, (opaque & (1u << i)) == 0) << "pixel " << i << " column " << column;
            }
            // Decoding keeps the opaque pixels opaque and the others transparent.
            uint32_t decoded[16];
            DecodeDxt1Block(decoded, block, true);
            for (int i = 0; i < 16; ++i)
            {
                ASSERT_EQ(decoded[i] >> 24, (opaque & (1u << i)) != 0 ? 255u : 0u);
            }
        }
    }
}

TEST(DxtBlockCodec, WeightedEncodersWithoutWeightsActAsTheUnweightedOnes)
{
    std::mt19937 random(11);
    for (int n = 0; n < 100; ++n)
    {
        uint32_t pixels[16];
        RandomBlock(random, pixels, false);
        uint32_t clear[16];
        for (int i = 0; i < 16; ++i)
        {
            clear[i] = pixels[i] & 0x00FFFFFFu;
        }
        const uint8_t zeros[48] = {};
        for (int quality = 0; quality < 2; ++quality)
        {
            uint8_t plain[8];
            EncodeColorBlock(0, plain, clear, quality);
            uint8_t block[8];
            EncodeColorBlock(0, block, clear, 3 + quality);
            ASSERT_EQ(std::memcmp(block, plain, 8), 0) << "alpha-weighted, all alphas 0";
            EncodeColorBlock(0, block, clear, 6 + quality);
            ASSERT_EQ(std::memcmp(block, plain, 8), 0) << "map-weighted without a map";
            EncodeColorBlock(0, block, clear, 9 + quality, zeros);
            ASSERT_EQ(std::memcmp(block, plain, 8), 0) << "channel-weighted, all weights 0";
        }
    }
}

TEST(DxtBlockCodec, ChannelWeightsZeroForOneChannelStillEncode)
{
    uint32_t pixels[16];
    uint8_t weights[48];
    for (int i = 0; i < 16; ++i)
    {
        pixels[i] = Argb(16 * i, 255 - 16 * i, 100);
        weights[3 * i] = 0;       // blue
        weights[3 * i + 1] = 200; // green
        weights[3 * i + 2] = 200; // red
    }
    for (int column = 9; column < 12; ++column)
    {
        uint8_t block[8];
        EncodeColorBlock(0, block, pixels, column, weights);
        uint32_t decoded[16];
        DecodeDxt1Block(decoded, block, true);
        // Blue, without weights, keeps its plain average (100); red and green follow their ramps
        // within a four-level palette.
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR(static_cast<int>(decoded[i] & 0xFF), 100, 8) << column << " pixel " << i;
            EXPECT_NEAR(static_cast<int>((decoded[i] >> 16) & 0xFF), 16 * i, 48) << column << " pixel " << i;
            EXPECT_NEAR(static_cast<int>((decoded[i] >> 8) & 0xFF), 255 - 16 * i, 48)
                << column << " pixel " << i;
        }
    }
}

TEST(DxtBlockCodec, EqualEndpointsStayInPlaceWithoutIndicesOneOrThree)
{
    uint32_t pixels[16];
    for (uint32_t& p : pixels)
    {
        p = Argb(90, 40, 200);
    }
    for (int column = 0; column < 3; ++column)
    {
        uint8_t block[8];
        EncodeColorBlock(0, block, pixels, column);
        ASSERT_EQ(C0(block), C1(block));
        for (int i = 0; i < 16; ++i)
        {
            const uint32_t index = (Indices(block) >> (2 * i)) & 3;
            EXPECT_TRUE(index == 0 || index == 2);
        }
    }
}

// The search's own error measure of a block (fixed weights, four colours) for pixels.
uint32_t FixedWeightError(const uint8_t* block, const uint32_t* pixels)
{
    const uint32_t full[3] = {2695432, 2387382, 1078172};
    const uint32_t third[3] = {898477, 795794, 359390};
    const int scale[3] = {5, 9, 2};
    const uint32_t c[2] = {C0(block), C1(block)};
    uint32_t lo[3] = {c[0] >> 11, (c[0] >> 5) & 63, c[0] & 31};
    uint32_t hi[3] = {c[1] >> 11, (c[1] >> 5) & 63, c[1] & 31};
    int32_t palette[3][4];
    for (int ch = 0; ch < 3; ++ch)
    {
        palette[ch][0] = static_cast<int32_t>((lo[ch] * full[ch]) >> 16);
        palette[ch][1] = static_cast<int32_t>((hi[ch] * full[ch]) >> 16);
        palette[ch][2] = static_cast<int32_t>(((2 * lo[ch] + hi[ch]) * third[ch]) >> 16);
        palette[ch][3] = static_cast<int32_t>(((lo[ch] + 2 * hi[ch]) * third[ch]) >> 16);
    }
    uint32_t total = 0;
    for (int i = 0; i < 16; ++i)
    {
        const int32_t v[3] = {static_cast<int32_t>((pixels[i] >> 16) & 0xFF) * scale[0],
                              static_cast<int32_t>((pixels[i] >> 8) & 0xFF) * scale[1],
                              static_cast<int32_t>(pixels[i] & 0xFF) * scale[2]};
        uint32_t best = 0xFFFFFFFFu;
        for (int s = 0; s < 4; ++s)
        {
            uint32_t e = 0;
            for (int ch = 0; ch < 3; ++ch)
            {
                e += static_cast<uint32_t>((palette[ch][s] - v[ch]) * (palette[ch][s] - v[ch]));
            }
            best = e < best ? e : best;
        }
        total += best;
    }
    return total;
}

TEST(DxtBlockCodec, QualityOneNeverErrsMoreThanQualityZero)
{
    std::mt19937 random(17);
    for (int n = 0; n < 2000; ++n)
    {
        uint32_t pixels[16];
        RandomBlock(random, pixels, false);
        if (n % 2 == 0)
        {
            // Smooth blocks too: a gradient with a little noise.
            for (int i = 0; i < 16; ++i)
            {
                const uint32_t base = static_cast<uint32_t>(8 * i + (random() % 9));
                pixels[i] = Argb(base, 255 - base, (base * 3) & 0xFF);
            }
        }
        uint8_t q0[8];
        uint8_t q1[8];
        EncodeColorBlock(0, q0, pixels, 0);
        EncodeColorBlock(0, q1, pixels, 1);
        ASSERT_LE(FixedWeightError(q1, pixels), FixedWeightError(q0, pixels)) << n;
    }
}

TEST(DxtBlockCodec, BlendingMixesByCoverage)
{
    const uint32_t destination = Argb(10, 20, 30, 40);
    const uint32_t source = Argb(200, 100, 250, 7);
    EXPECT_EQ(BlendPixel(destination, source, 0), destination);
    EXPECT_EQ(BlendPixel(destination, source, 256), Argb(200, 100, 250, 255));
    EXPECT_EQ(BlendPixel(destination, source, 128), Argb(105, 60, 140, (40 * 128 + 255 * 128) >> 8));

    uint32_t sources[16];
    uint32_t destinations[16];
    uint8_t alpha[8];
    for (int i = 0; i < 16; ++i)
    {
        sources[i] = Argb(255, 255, 255, 0);
        destinations[i] = Argb(0, 0, 0, 0);
    }
    for (int i = 0; i < 8; ++i)
    {
        alpha[i] = static_cast<uint8_t>((2 * i) | ((2 * i + 1) << 4));
    }
    CompositeAlphaBlock(sources, destinations, alpha);
    for (uint32_t i = 0; i < 16; ++i)
    {
        const uint32_t a = i * 17;
        // Full alpha blends with 255/256 of the source.
        EXPECT_EQ(destinations[i], Argb((255 * a) >> 8, (255 * a) >> 8, (255 * a) >> 8, (255 * a) >> 8)) << i;
    }
}

} // namespace
