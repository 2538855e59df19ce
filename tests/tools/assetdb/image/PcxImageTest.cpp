#include "tools/assetdb/image/PcxImage.h"

#include "tests/support/PcxWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using pcxtest::LiteralRuns;
using pcxtest::PcxFile;
using pcxtest::WritePcx;
using tessmor::PcxImage;

PcxFile Sized(int width, int height, std::vector<uint8_t> data)
{
    PcxFile file;
    file.xmax = static_cast<int16_t>(width - 1);
    file.ymax = static_cast<int16_t>(height - 1);
    file.data = std::move(data);
    return file;
}

TEST(PcxImage, LoadsHeaderPaletteAndRunLengthPixels)
{
    PcxFile file = Sized(5, 2, {0xC3, 9, 1, 2, 0xC2, 200, 0xC1, 250, 7, 0xC0, 99, 8});
    file.palette.assign(768, 0);
    file.palette[3] = 11;
    const std::vector<uint8_t> bytes = WritePcx(file);
    PcxImage image;
    ASSERT_EQ(image.Load(bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(image.IsLoaded());
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 2);
    // A run goes on across the row end; a count of 0 writes nothing.
    EXPECT_EQ(image.Pixels(), (std::vector<uint8_t>{9, 9, 9, 1, 2, 200, 200, 250, 7, 8}));
    ASSERT_EQ(image.Palette().size(), 768u);
    EXPECT_EQ(image.Palette()[3], 11);
}

TEST(PcxImage, RefusesWhatItCannotRead)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    PcxFile version3 = Sized(2, 2, {1, 2, 3, 4});
    version3.version = 3;
    PcxFile zeroWide = Sized(1, 1, {1});
    zeroWide.xmin = 5;
    zeroWide.xmax = 4;
    PcxFile negativeHigh = Sized(1, 1, {1});
    negativeHigh.ymin = 10;
    negativeHigh.ymax = 2;
    PcxFile huge = Sized(1, 1, {1});
    huge.xmin = -32768;
    huge.xmax = 32767;
    huge.ymin = -32768;
    huge.ymax = 32767;
    std::vector<uint8_t> shortFile = WritePcx(Sized(2, 2, {1, 2, 3, 4}));
    shortFile.resize(128 + 767);
    const std::vector<Case> cases = {
        {"version 3", WritePcx(version3), -2},
        {"shorter than header and palette", shortFile, -1},
        {"width 0", WritePcx(zeroWide), -3},
        {"negative height", WritePcx(negativeHigh), -3},
        {"more than 64 Mi pixels", WritePcx(huge), -3},
    };
    for (const Case& c : cases)
    {
        PcxImage image;
        EXPECT_EQ(image.Load(c.bytes.data(), c.bytes.size()), c.result) << c.name;
        EXPECT_FALSE(image.IsLoaded()) << c.name;
    }
    PcxImage image;
    EXPECT_EQ(image.Load(nullptr, 1000), -1);
    // The rejected file's header is kept.
    EXPECT_EQ(image.Load(cases[0].bytes.data(), cases[0].bytes.size()), -2);
    EXPECT_EQ(image.Header()[1], 3);
}

TEST(PcxImage, SwapsTheHeaderOnlyForAnImplausibleXmaxWhoseSwapIsPlausible)
{
    struct Case
    {
        uint8_t low;
        uint8_t high;
        bool swapped;
        int width;
    };
    const Case cases[] = {{0xFF, 0x00, false, 256}, {0x00, 0x3F, true, 64}, {0xFF, 0x07, false, 2048}};
    for (const Case& c : cases)
    {
        PcxFile file = Sized(1, 1, {});
        std::vector<uint8_t> bytes = WritePcx(file);
        bytes[8] = c.low;
        bytes[9] = c.high;
        // The other fields as a big-endian writer would put them when swapped.
        bytes[10] = c.swapped ? 0x00 : 0x00;
        bytes[11] = c.swapped ? 0x00 : 0x00;
        bytes[66] = c.swapped ? 0x00 : 1;
        bytes[67] = c.swapped ? 0x40 : 0;
        PcxImage image;
        ASSERT_EQ(image.Load(bytes.data(), bytes.size()), 0);
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), 1);
        EXPECT_EQ(image.Header()[66] | (image.Header()[67] << 8), c.swapped ? 64 : 1);
    }
}

TEST(PcxImage, ReadsBigEndianHeaders)
{
    PcxFile file = Sized(3, 2, LiteralRuns({1, 2, 3, 4, 5, 6}));
    file.bigEndian = true;
    // 2 (bytes 00 02) read little-endian is 512: plausible, so only larger widths show the rule.
    file.xmax = 299;
    file.data = std::vector<uint8_t>(600, 7);
    const std::vector<uint8_t> bytes = WritePcx(file);
    PcxImage image;
    ASSERT_EQ(image.Load(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 2);
}

TEST(PcxImage, StopsAtTheEndOfInputAndAtARunWithoutItsValue)
{
    // 4 x 300 pixels but only a few bytes before the palette, whose bytes are decoded as well.
    PcxFile file = Sized(4, 300, {5, 6});
    file.palette.assign(768, 1);
    std::vector<uint8_t> bytes = WritePcx(file);
    PcxImage image;
    ASSERT_EQ(image.Load(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(image.Pixels().size(), 1200u);
    EXPECT_EQ(image.Pixels()[0], 5);
    EXPECT_EQ(image.Pixels()[1], 6);
    EXPECT_EQ(image.Pixels()[2], 1); // the palette's bytes
    EXPECT_EQ(image.Pixels()[2 + 767], 1);
    EXPECT_EQ(image.Pixels()[2 + 768], 0); // past the input
    // A run byte as the file's last byte ends decoding.
    bytes.back() = 0xC5;
    ASSERT_EQ(image.Load(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(image.Pixels()[2 + 766], 1);
    EXPECT_EQ(image.Pixels()[2 + 767], 0);
}

TEST(PcxImage, EncodesRunsPerRow)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> encoded;
    };
    std::vector<uint8_t> hundred(100, 42);
    const std::vector<Case> cases = {
        {"two rows of 7", 4, 2, std::vector<uint8_t>(8, 7), {0xC4, 7, 0xC4, 7}},
        {"single 200", 1, 1, {200}, {0xC1, 0xC8}},
        {"run of 100", 100, 1, hundred, {0xFF, 42, 0xE5, 42}},
        {"literals", 3, 1, {1, 2, 1}, {1, 2, 1}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = WritePcx(Sized(c.width, c.height, LiteralRuns(c.pixels)));
        PcxImage image;
        ASSERT_EQ(image.Load(bytes.data(), bytes.size()), 0) << c.name;
        ASSERT_EQ(image.Pixels(), c.pixels) << c.name;
        EXPECT_EQ(image.Encode(), c.encoded.size()) << c.name;
        EXPECT_EQ(image.EncodedData(), c.encoded) << c.name;
        // The encoding decodes back to the same pixels.
        PcxImage again;
        const std::vector<uint8_t> reencoded = WritePcx(Sized(c.width, c.height, image.EncodedData()));
        ASSERT_EQ(again.Load(reencoded.data(), reencoded.size()), 0);
        EXPECT_EQ(again.Pixels(), c.pixels) << c.name;
    }
}

TEST(PcxImage, EncodesImagesLongerThanTheUsualWorkBuffer)
{
    // 640 x 640 pixels alternating around 192: every pixel takes two bytes, 819,200 in all.
    std::vector<uint8_t> pixels(640 * 640);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        pixels[i] = static_cast<uint8_t>(i % 2 == 0 ? 200 : 201);
    }
    const std::vector<uint8_t> bytes = WritePcx(Sized(640, 640, LiteralRuns(pixels)));
    PcxImage image;
    ASSERT_EQ(image.Load(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(image.Encode(), 2 * pixels.size());
}

TEST(PcxImage, ReleaseFreesOnlyALoadedImage)
{
    const std::vector<uint8_t> bytes = WritePcx(Sized(2, 1, {3, 4}));
    PcxImage image;
    image.Release();
    EXPECT_FALSE(image.IsLoaded());
    ASSERT_EQ(image.Load(bytes.data(), bytes.size()), 0);
    image.Encode();
    image.Release();
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_TRUE(image.Pixels().empty());
    EXPECT_TRUE(image.EncodedData().empty());
    EXPECT_TRUE(image.Palette().empty());
    EXPECT_EQ(image.Encode(), 0u);
}

} // namespace
