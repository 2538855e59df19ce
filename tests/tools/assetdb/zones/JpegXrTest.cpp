#include "tools/assetdb/zones/JpegXr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using tessmor::DecodeJpegXr;
using tessmor::EncodeJpegXr;

// A smooth ramp with a little texture, each channel offset, in 0..255 without wrapping.
std::vector<uint8_t> RampPage(int32_t width, int32_t height, int32_t channels)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
                pixels[(static_cast<size_t>(y) * width + x) * channels + c] = static_cast<uint8_t>(
                    x * 150 / width + y * 60 / height + c * 5 + (x * 7 + y * 13 + c) % 5);
    return pixels;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                            int32_t channels, bool rgb, uint8_t quality)
{
    std::vector<uint8_t> out(pixels.size() * 2 + 4096);
    size_t size = out.size();
    EXPECT_TRUE(EncodeJpegXr(out.data(), size, pixels.data(), width, height, channels, rgb, quality));
    out.resize(size);
    return out;
}

struct RoundTripCase
{
    int32_t channels;
    bool rgb;
    uint8_t quality;
    int maxDifference;
    double meanDifference;
};

class JpegXrRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(JpegXrRoundTrip, DecodesWhatWasEncodedWithinTheQualitysLoss)
{
    const RoundTripCase& c = GetParam();
    const int32_t width = 96;
    const int32_t height = 64;
    const std::vector<uint8_t> pixels = RampPage(width, height, c.channels);
    const std::vector<uint8_t> kept = pixels;
    const std::vector<uint8_t> stream = Encode(pixels, width, height, c.channels, c.rgb, c.quality);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(pixels, kept) << "the encoder leaves the caller's pixels alone";

    std::vector<uint8_t> decoded(pixels.size(), 0xEE);
    int32_t outWidth = 0;
    int32_t outHeight = 0;
    int32_t pixelBytes = 0;
    ASSERT_TRUE(DecodeJpegXr(decoded.data(), decoded.size(), stream.data(), stream.size(), 0, &outWidth,
                             &outHeight, &pixelBytes));
    EXPECT_EQ(outWidth, width);
    EXPECT_EQ(outHeight, height);
    EXPECT_EQ(pixelBytes, c.channels);
    int maxDifference = 0;
    double total = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const int difference = std::abs(pixels[i] - decoded[i]);
        maxDifference = std::max(maxDifference, difference);
        total += difference;
    }
    EXPECT_LE(maxDifference, c.maxDifference);
    EXPECT_LE(total / static_cast<double>(pixels.size()), c.meanDifference);
}

// Quality 1 keeps 1 and 3 channels coded apart exactly; RGB goes through 4:2:2 and is lossy even
// then; quality 30 trades a few levels for a far smaller stream.
INSTANTIATE_TEST_SUITE_P(
    Pages, JpegXrRoundTrip,
    testing::Values(RoundTripCase{1, false, 1, 0, 0.0}, RoundTripCase{3, false, 1, 0, 0.0},
                    RoundTripCase{4, false, 1, 3, 0.5}, RoundTripCase{8, false, 1, 3, 0.5},
                    RoundTripCase{3, true, 1, 8, 2.0}, RoundTripCase{1, false, 30, 12, 3.0},
                    RoundTripCase{3, false, 30, 12, 3.0}, RoundTripCase{4, false, 30, 12, 3.0},
                    RoundTripCase{3, true, 30, 12, 3.0}));

TEST(JpegXr, AHigherQualityIndexGivesASmallerStream)
{
    const std::vector<uint8_t> pixels = RampPage(96, 64, 3);
    EXPECT_LT(Encode(pixels, 96, 64, 3, false, 30).size(), Encode(pixels, 96, 64, 3, false, 1).size() / 4);
}

TEST(JpegXr, TheEncodedSizeIsTheFurthestByteWrittenAndTheExactSizeFits)
{
    // The container writer moves back to its header at the end, so the size is not where the
    // stream stops: count the bytes touched under two different fills.
    const int32_t width = 513;
    const int32_t height = 257;
    const std::vector<uint8_t> pixels = RampPage(width, height, 3);
    size_t touched = 0;
    size_t encoded = 0;
    for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}})
    {
        std::vector<uint8_t> out(pixels.size() * 2, fill);
        size_t size = out.size();
        ASSERT_TRUE(EncodeJpegXr(out.data(), size, pixels.data(), width, height, 3, true, 1));
        encoded = size;
        size_t last = 0;
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] != fill)
                last = i + 1;
        touched = std::max(touched, last);
    }
    EXPECT_GT(encoded, 1000u);
    EXPECT_EQ(encoded, touched);

    std::vector<uint8_t> exact(encoded);
    size_t size = exact.size();
    EXPECT_TRUE(EncodeJpegXr(exact.data(), size, pixels.data(), width, height, 3, true, 1));
    EXPECT_EQ(size, encoded);
}

TEST(JpegXr, ABufferOneByteShortFailsWithSizeZero)
{
    const std::vector<uint8_t> pixels = RampPage(513, 257, 1);
    const size_t encoded = Encode(pixels, 513, 257, 1, false, 1).size();
    ASSERT_GT(encoded, 0u);
    for (const size_t capacity : {encoded - 1, encoded / 2, size_t{64}, size_t{0}})
    {
        std::vector<uint8_t> out(std::max<size_t>(capacity, 1));
        size_t size = capacity;
        EXPECT_FALSE(EncodeJpegXr(out.data(), size, pixels.data(), 513, 257, 1, false, 1)) << capacity;
        EXPECT_EQ(size, 0u) << capacity;
    }
}

TEST(JpegXr, EncodingRefusesShapesWithoutAPixelFormat)
{
    const std::vector<uint8_t> pixels(16 * 16 * 9, 100);
    struct Case
    {
        int32_t width;
        int32_t height;
        int32_t channels;
        bool rgb;
    };
    for (const Case c :
         {Case{16, 16, 2, false}, Case{16, 16, 9, false}, Case{16, 16, 0, false}, Case{16, 16, 4, true},
          Case{16, 16, 1, true}, Case{0, 16, 3, false}, Case{16, -1, 3, false}})
    {
        std::vector<uint8_t> out(8192);
        size_t size = out.size();
        EXPECT_FALSE(EncodeJpegXr(out.data(), size, pixels.data(), c.width, c.height, c.channels, c.rgb, 1))
            << c.width << "x" << c.height << " channels " << c.channels << " rgb " << c.rgb;
        EXPECT_EQ(size, 0u);
    }
}

TEST(JpegXr, HalfSizeOfAnOddPageIsTruncatedAndCloseToTheBoxAverage)
{
    const int32_t width = 513;
    const int32_t height = 257;
    const std::vector<uint8_t> pixels = RampPage(width, height, 3);
    const std::vector<uint8_t> stream = Encode(pixels, width, height, 3, false, 1);

    const size_t needed = 256 * 128 * 3;
    std::vector<uint8_t> decoded(needed + 16, 0xEE);
    int32_t outWidth = 0;
    int32_t outHeight = 0;
    ASSERT_TRUE(DecodeJpegXr(decoded.data(), needed, stream.data(), stream.size(), 1, &outWidth, &outHeight));
    EXPECT_EQ(outWidth, 256);
    EXPECT_EQ(outHeight, 128);
    EXPECT_TRUE(std::all_of(decoded.begin() + needed, decoded.end(), [](uint8_t b) { return b == 0xEE; }))
        << "nothing is written past the reduced image";
    double total = 0;
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 256; ++x)
            for (int32_t c = 0; c < 3; ++c)
            {
                double box = 0;
                for (int32_t j = 0; j < 2; ++j)
                    for (int32_t i = 0; i < 2; ++i)
                        box += pixels[((static_cast<size_t>(y) * 2 + j) * width + x * 2 + i) * 3 + c];
                total += std::fabs(box / 4 - decoded[(static_cast<size_t>(y) * 256 + x) * 3 + c]);
            }
    EXPECT_LT(total / static_cast<double>(needed), 3.0);
}

TEST(JpegXr, EveryReductionUpToASixteenthHasTheTruncatedSize)
{
    const int32_t width = 100;
    const int32_t height = 37;
    const std::vector<uint8_t> stream = Encode(RampPage(width, height, 1), width, height, 1, false, 1);
    for (uint32_t shift = 0; shift <= tessmor::kJpegXrMaxShift; ++shift)
    {
        std::vector<uint8_t> decoded(static_cast<size_t>(width) * height);
        int32_t outWidth = 0;
        int32_t outHeight = 0;
        ASSERT_TRUE(DecodeJpegXr(decoded.data(), decoded.size(), stream.data(), stream.size(), shift,
                                 &outWidth, &outHeight))
            << shift;
        EXPECT_EQ(outWidth, width >> shift);
        EXPECT_EQ(outHeight, height >> shift);
    }
}

TEST(JpegXr, DecodingRefusesWhatDoesNotFitAndLeavesTheOutputAlone)
{
    const std::vector<uint8_t> stream = Encode(RampPage(40, 24, 4), 40, 24, 4, false, 1);
    struct Case
    {
        size_t capacity;
        uint32_t shift;
        const char* why;
    };
    for (const Case c :
         {Case{40 * 24 * 4 - 1, 0, "one byte short"}, Case{20 * 12 * 4 - 4, 1, "one pixel short"},
          Case{4096, 5, "a reduction jxrlib cannot make"}, Case{4096, 31, "a shift past the width"},
          Case{4096, 64, "a shift past the word"}})
    {
        std::vector<uint8_t> decoded(4096, 0xEE);
        EXPECT_FALSE(DecodeJpegXr(decoded.data(), c.capacity, stream.data(), stream.size(), c.shift))
            << c.why;
        EXPECT_TRUE(std::all_of(decoded.begin(), decoded.end(), [](uint8_t b) { return b == 0xEE; }))
            << c.why;
    }

    // 8 x 8 at a sixteenth is empty.
    const std::vector<uint8_t> tiny = Encode(RampPage(8, 8, 1), 8, 8, 1, false, 1);
    std::vector<uint8_t> decoded(64);
    EXPECT_FALSE(DecodeJpegXr(decoded.data(), decoded.size(), tiny.data(), tiny.size(), 4));
    EXPECT_TRUE(DecodeJpegXr(decoded.data(), decoded.size(), tiny.data(), tiny.size(), 3));
}

TEST(JpegXr, APixelFormatTheEncoderDoesNotWriteIsRefused)
{
    std::vector<uint8_t> stream = Encode(RampPage(32, 32, 1), 32, 32, 1, false, 1);
    // The container names the pixel format by its GUID; 8-bit grey ends in 0x08, 16-bit grey in
    // 0x0B.
    const std::array<uint8_t, 16> grey8 = {0x24, 0xC3, 0xDD, 0x6F, 0x03, 0x4E, 0xFE, 0x4B,
                                           0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x08};
    const auto at = std::search(stream.begin(), stream.end(), grey8.begin(), grey8.end());
    ASSERT_NE(at, stream.end());
    std::vector<uint8_t> decoded(32 * 32 * 2, 0xEE);
    ASSERT_TRUE(DecodeJpegXr(decoded.data(), decoded.size(), stream.data(), stream.size(), 0));
    at[15] = 0x0B;
    std::fill(decoded.begin(), decoded.end(), 0xEE);
    EXPECT_FALSE(DecodeJpegXr(decoded.data(), decoded.size(), stream.data(), stream.size(), 0));
    EXPECT_TRUE(std::all_of(decoded.begin(), decoded.end(), [](uint8_t b) { return b == 0xEE; }));
}

// The container's directory of a 32 x 32 grey page: 8 entries of 12 bytes after the count at 32.
constexpr size_t kDirectory = 32;
constexpr size_t kEntry = kDirectory + 2;

void PutHalf(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutContainerWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(JpegXr, ContainersOtherThanTheEncodersAreRefusedBeforeJxrlibReadsThem)
{
    const std::vector<uint8_t> page = Encode(RampPage(32, 32, 1), 32, 32, 1, false, 1);
    ASSERT_EQ(page[kDirectory], 8) << "the directory the cases below edit";
    ASSERT_EQ(page[kEntry + 12] | page[kEntry + 13] << 8, 0xBC02) << "the second entry is the transformation";
    std::vector<uint8_t> decoded(32 * 32);
    ASSERT_TRUE(DecodeJpegXr(decoded.data(), decoded.size(), page.data(), page.size(), 0));

    struct Case
    {
        const char* what;
        void (*edit)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        // jxrlib asserts on both of these and takes the process down.
        {"a transformation past the table",
         [](std::vector<uint8_t>& b) { PutContainerWord(b, kEntry + 12 + 8, 4096); }},
        {"a document-name entry", [](std::vector<uint8_t>& b) { PutHalf(b, kEntry + 4 * 12, 0x010D); }},
        {"a second image", [](std::vector<uint8_t>& b) { PutContainerWord(b, kEntry + 8 * 12, 40); }},
        {"a directory past the end",
         [](std::vector<uint8_t>& b) { PutContainerWord(b, 4, static_cast<uint32_t>(b.size())); }},
        {"thousands of entries", [](std::vector<uint8_t>& b) { PutHalf(b, kDirectory, 33280); }},
        {"a value type past the table", [](std::vector<uint8_t>& b) { PutHalf(b, kEntry + 2 * 12 + 2, 13); }},
        {"pixel format bytes past the end", [](std::vector<uint8_t>& b)
         { PutContainerWord(b, kEntry + 8, static_cast<uint32_t>(b.size() - 8)); }},
        {"another file kind", [](std::vector<uint8_t>& b) { b[2] = 0x2A; }},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = page;
        c.edit(bytes);
        EXPECT_FALSE(DecodeJpegXr(decoded.data(), decoded.size(), bytes.data(), bytes.size(), 0)) << c.what;
    }
}

TEST(JpegXr, AStreamWhoseOwnHeaderDisagreesWithItsContainerIsRefused)
{
    std::vector<uint8_t> page = Encode(RampPage(24, 24, 4), 24, 24, 4, false, 30);
    const std::array<uint8_t, 8> signature = {'W', 'M', 'P', 'H', 'O', 'T', 'O', 0};
    const auto header = std::search(page.begin(), page.end(), signature.begin(), signature.end());
    ASSERT_NE(header, page.end());
    // Byte 11 of the stream's header holds its output colour format and bit depth: N channels of
    // 8 bits. jxrlib asserts when that differs from the container's four channels.
    ASSERT_EQ(header[11], 0x61);
    std::vector<uint8_t> decoded(24 * 24 * 4);
    ASSERT_TRUE(DecodeJpegXr(decoded.data(), decoded.size(), page.data(), page.size(), 0));
    for (const uint8_t changed : {uint8_t{0x31}, uint8_t{0x3F}, uint8_t{0x62}})
    {
        header[11] = changed;
        EXPECT_FALSE(DecodeJpegXr(decoded.data(), decoded.size(), page.data(), page.size(), 0))
            << int{changed};
    }
}

TEST(JpegXr, DamagedStreamsNeitherCrashNorOverrunTheOutput)
{
    const std::vector<uint8_t> stream = Encode(RampPage(48, 40, 3), 48, 40, 3, false, 30);
    const size_t capacity = 48 * 40 * 3;
    std::vector<std::vector<uint8_t>> damaged;
    for (const size_t keep :
         {size_t{0}, size_t{1}, size_t{16}, stream.size() / 4, stream.size() / 2, stream.size() - 1})
        damaged.emplace_back(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep));
    std::vector<uint8_t> flipped = stream;
    for (size_t i = 40; i < flipped.size(); i += 37)
        flipped[i] ^= 0x5A;
    damaged.push_back(flipped);
    std::vector<uint8_t> noise(600);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 97 + 13);
    damaged.push_back(noise);

    for (const std::vector<uint8_t>& bytes : damaged)
    {
        std::vector<uint8_t> decoded(capacity + 64, 0xEE);
        DecodeJpegXr(decoded.data(), capacity, bytes.data(), bytes.size(), 0);
        EXPECT_TRUE(
            std::all_of(decoded.begin() + capacity, decoded.end(), [](uint8_t b) { return b == 0xEE; }))
            << bytes.size() << " bytes";
    }
    std::vector<uint8_t> decoded(capacity);
    EXPECT_FALSE(DecodeJpegXr(decoded.data(), capacity, noise.data(), noise.size(), 0))
        << "not a JPEG XR stream";
    EXPECT_FALSE(DecodeJpegXr(decoded.data(), capacity, stream.data(), 0, 0)) << "no bytes";
}

// A grey page whose container and headers are what the encoder writes but whose coded
// macroblocks make jxrlib read far outside its tables (a fuzzed input, minimised).
const uint8_t kBadMacroblocks[] = {
    0x49, 0x49, 0xBC, 0x01, 0x20, 0x00, 0x00, 0x00, 0x24, 0xC3, 0xDD, 0x6F, 0x03, 0x4E, 0xFE, 0x4B, 0xB1,
    0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x08, 0x00, 0x00, 0xE7, 0xEB, 0x06, 0xD7, 0x00, 0x00, 0x08, 0x00,
    0x01, 0xBC, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x02, 0xBC, 0x04, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xBC, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x21, 0x00,
    0x00, 0x00, 0x81, 0xBC, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x82, 0xBC, 0x0B,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x83, 0xBC, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xC0, 0xBC, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x86, 0x00, 0x00, 0x00, 0xC1,
    0xBC, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x4F, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x57, 0x4D,
    0x50, 0x48, 0x4F, 0x54, 0x4F, 0x00, 0x11, 0x46, 0xC0, 0x01, 0x00, 0x20, 0x00, 0x10, 0x10, 0x23, 0xC8,
    0xF0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x55, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x01, 0x17, 0x55,
    0xD7, 0xBB, 0x8B, 0x13, 0x54, 0x00, 0x00, 0x00, 0x01, 0x02, 0xF5, 0x83, 0xEF, 0x52, 0xFC, 0xE6, 0x71,
    0x03, 0x5A, 0x86, 0x77, 0x16, 0x8A, 0x30, 0x63, 0xB4, 0x24, 0x23, 0x2B, 0xA6, 0xCD, 0x35, 0x75, 0x64,
    0xA7, 0x22, 0xD2, 0x20, 0xA4, 0x04, 0xC6, 0xAE, 0x66, 0x08, 0x44, 0x01, 0x51, 0x61, 0xB0, 0xA4, 0xF0,
    0x7C, 0xC2, 0x5C, 0xFA, 0x19, 0xC9, 0xA0, 0xAA, 0x12, 0x90, 0x84, 0x21, 0x31, 0x0E, 0xFA, 0xBF, 0x9C,
    0x65, 0x24, 0x46, 0x92, 0x57, 0x4D, 0x50, 0x48, 0x4F, 0x54, 0x4F, 0x00, 0x00, 0x01, 0xEB, 0xE6, 0xA2,
    0xC3, 0x1C, 0x78, 0x58, 0x45, 0x20,
};

TEST(JpegXr, CodedDataThatFaultsTheLibraryIsAnErrorForThatPageOnly)
{
    std::vector<uint8_t> decoded(4096, 0xEE);
    // Read whole or at half size the bad blocks are reached; at smaller sizes jxrlib stops short of
    // them and hands back what it made of the rest.
    for (uint32_t shift = 0; shift <= tessmor::kJpegXrMaxShift; ++shift)
    {
        std::fill(decoded.begin(), decoded.end(), 0xEE);
        const bool read =
            DecodeJpegXr(decoded.data(), decoded.size(), kBadMacroblocks, sizeof kBadMacroblocks, shift);
        if (shift <= 1)
        {
            EXPECT_FALSE(read) << shift;
            EXPECT_TRUE(std::all_of(decoded.begin(), decoded.end(), [](uint8_t b) { return b == 0xEE; }))
                << shift;
        }
    }
    // The next page decodes as ever.
    const std::vector<uint8_t> pixels = RampPage(16, 16, 1);
    const std::vector<uint8_t> stream = Encode(pixels, 16, 16, 1, false, 1);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(
        DecodeJpegXr(decoded.data(), decoded.size(), stream.data(), stream.size(), 0, &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), decoded.begin())) << "grey quality 1 is lossless";
}
} // namespace
