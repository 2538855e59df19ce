// The block codec's decoders and encoders measured against the engine's own DXT decoder.
#include "core/image/DxtBlockCodec.h"
#include "engine/core/NiDXTDecoder.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "tests/support/DxtTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using tessmor::DecodeDxt1Block;
using tessmor::DecodeDxt3Block;
using tessmor::DecodeDxt5Block;
using tessmor::EncodeColorBlock;
using tessmor::EncodeDxt5AlphaBlock;

using dxttest::C0;
using dxttest::C1;
using dxttest::Dxt1;
using dxttest::Indices;

// The engine's pixel data needs the engine started.
class DxtReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

// The reference decoder's RGBA bytes of one 4x4 image holding the block.
std::vector<uint8_t> ReferenceDecode(const NiPixelFormat& format, const std::vector<uint8_t>& block)
{
    NiPixelDataPtr data = new NiPixelData(4, 4, format);
    std::memcpy(data->GetPixels(), block.data(), block.size());
    NiDXTDecoder decoder;
    NiPixelDataPtr out = decoder.Decompress(*data);
    const uint8_t* p = out->GetPixels();
    return std::vector<uint8_t>(p, p + 64);
}

// Colours within the reference's widening by shift (red and blue 7, green 3); alpha exact.
void ExpectLikeReference(const uint32_t* ours, const std::vector<uint8_t>& reference, bool threeColour,
                         uint32_t indices)
{
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t* ref = &reference[4 * i];
        const uint32_t alpha = ours[i] >> 24;
        ASSERT_EQ(alpha, ref[3]) << "pixel " << i;
        if (threeColour && ((indices >> (2 * i)) & 3) == 3)
        {
            continue;
        }
        ASSERT_NEAR(static_cast<int>((ours[i] >> 16) & 0xFF), ref[0], 7) << "pixel " << i;
        ASSERT_NEAR(static_cast<int>((ours[i] >> 8) & 0xFF), ref[1], 3) << "pixel " << i;
        ASSERT_NEAR(static_cast<int>(ours[i] & 0xFF), ref[2], 7) << "pixel " << i;
    }
}

TEST_F(DxtReferenceTest, DecodersAgreeWithTheEngineDecoderOnEveryEndpointPair)
{
    for (uint32_t a = 0; a < 64; ++a)
    {
        for (uint32_t b = 0; b < 64; ++b)
        {
            const uint16_t c0 = static_cast<uint16_t>(((a & 31) << 11) | (a << 5) | (31 - (a & 31)));
            const uint16_t c1 = static_cast<uint16_t>(((b & 31) << 11) | (b << 5) | (31 - (b & 31)));
            const std::vector<uint8_t> block = Dxt1(c0, c1, 0xE4E4E4E4);
            uint32_t ours[16] = {};
            DecodeDxt1Block(ours, block.data(), true);
            ExpectLikeReference(ours, ReferenceDecode(NiPixelFormat::DXT1, block), c0 <= c1, 0xE4E4E4E4);
        }
    }
}

TEST_F(DxtReferenceTest, DecodersAgreeWithTheEngineDecoderOnRandomBlocks)
{
    std::mt19937 random(1234);
    for (int n = 0; n < 100000; ++n)
    {
        std::vector<uint8_t> dxt3(16);
        for (uint8_t& byte : dxt3)
        {
            byte = static_cast<uint8_t>(random());
        }
        const std::vector<uint8_t> dxt1(dxt3.begin() + 8, dxt3.end());
        const bool three = C0(dxt1.data()) <= C1(dxt1.data());
        uint32_t ours[16] = {};
        DecodeDxt1Block(ours, dxt1.data(), true);
        ExpectLikeReference(ours, ReferenceDecode(NiPixelFormat::DXT1, dxt1), three, Indices(dxt1.data()));
        DecodeDxt3Block(ours, dxt3.data());
        // The engine decodes a DXT3 colour half always in four-colour mode; compare where both agree.
        if (!three)
        {
            ExpectLikeReference(ours, ReferenceDecode(NiPixelFormat::DXT3, dxt3), false, 0);
        }
        for (int i = 0; i < 16; ++i)
        {
            ASSERT_EQ(ours[i] >> 24, ((dxt3[i / 2] >> (4 * (i & 1))) & 15) * 17u);
        }
    }
}

double EncodedPsnr(const std::vector<uint32_t>& image, int column)
{
    NiPixelDataPtr data = new NiPixelData(128, 128, NiPixelFormat::DXT1);
    uint8_t* out = data->GetPixels();
    for (int by = 0; by < 32; ++by)
    {
        for (int bx = 0; bx < 32; ++bx)
        {
            uint32_t pixels[16];
            for (int i = 0; i < 16; ++i)
            {
                pixels[i] = image[(4 * by + i / 4) * 128 + 4 * bx + i % 4];
            }
            EncodeColorBlock(0, out + 8 * (by * 32 + bx), pixels, column);
        }
    }
    NiDXTDecoder decoder;
    NiPixelDataPtr decoded = decoder.Decompress(*data);
    const uint8_t* rgba = decoded->GetPixels();
    double squared = 0.0;
    for (int i = 0; i < 128 * 128; ++i)
    {
        const uint32_t p = image[i];
        const int expected[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                 static_cast<int>(p & 0xFF)};
        for (int c = 0; c < 3; ++c)
        {
            const double d = expected[c] - rgba[4 * i + c];
            squared += d * d;
        }
    }
    const double mse = squared / (128.0 * 128.0 * 3.0);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(DxtReferenceTest, EncodedImagesKeepTheirQualityAndHigherQualitiesDoNoWorse)
{
    const double floors[3] = {34.0, 26.0, 26.0};
    for (int kind = 0; kind < 3; ++kind)
    {
        const std::vector<uint32_t> image = dxttest::TestImage(kind);
        double psnr[3];
        for (int column = 0; column < 3; ++column)
        {
            psnr[column] = EncodedPsnr(image, column);
            EXPECT_GE(psnr[column], floors[kind]) << "image " << kind << " quality " << column;
        }
        EXPECT_GE(psnr[1], psnr[0] - 0.1) << "image " << kind;
        EXPECT_GE(psnr[2], psnr[1] - 0.1) << "image " << kind;
    }
}

TEST_F(DxtReferenceTest, Dxt5DecoderAgreesWithTheEngineDecoderOnRandomBlocks)
{
    std::mt19937 random(4321);
    for (int n = 0; n < 20000; ++n)
    {
        std::vector<uint8_t> dxt5(16);
        for (uint8_t& byte : dxt5)
        {
            byte = static_cast<uint8_t>(random());
        }
        // Both alpha modes: the first endpoint above and below the second.
        if ((n & 1) != 0)
        {
            std::swap(dxt5[0], dxt5[1]);
        }
        uint32_t ours[16] = {};
        DecodeDxt5Block(ours, dxt5.data());
        // A DXT5 colour half is always four colours, whatever its endpoints' order.
        ExpectLikeReference(ours, ReferenceDecode(NiPixelFormat::DXT5, dxt5), false, 0);
    }
}

TEST_F(DxtReferenceTest, Dxt5AlphaHalvesDecodeCloseToTheirPixels)
{
    struct AlphaCase
    {
        const char* name;
        uint32_t alphas[16];
        int tolerance;
    };
    const AlphaCase cases[] = {
        {"flat", {77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}, 0},
        {"two values", {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}, 0},
        {"ramp", {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}, 19},
        // Cut-outs with a soft edge: the six-level ramp keeps 0 and 255 exact.
        {"cut-out edge", {0, 0, 255, 255, 0, 100, 110, 255, 0, 120, 130, 255, 0, 0, 255, 255}, 3},
        {"narrow", {200, 201, 202, 203, 204, 205, 206, 207, 200, 201, 202, 203, 204, 205, 206, 207}, 1},
    };
    for (const AlphaCase& c : cases)
    {
        uint32_t pixels[16];
        for (int i = 0; i < 16; ++i)
        {
            pixels[i] = (c.alphas[i] << 24) | 0x336699u;
        }
        std::vector<uint8_t> block(16);
        EncodeDxt5AlphaBlock(block.data(), pixels);
        EncodeColorBlock(0, block.data() + 8, pixels, 0);
        const std::vector<uint8_t> decoded = ReferenceDecode(NiPixelFormat::DXT5, block);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR(static_cast<int>(decoded[4 * i + 3]), static_cast<int>(c.alphas[i]), c.tolerance)
                << c.name << " pixel " << i;
        }
    }
}

} // namespace
