// Directions, distances, chunk keys, the view rotation, splines and DXT1 blocks.
#include "core/geometry/GeometryFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

struct DegreesCase
{
    float degrees;
    int direction;
};

class DirectionFromDegreesTest : public testing::TestWithParam<DegreesCase>
{
};

TEST_P(DirectionFromDegreesTest, MapsTheAngleToItsSector)
{
    EXPECT_EQ(DirectionFromDegrees(GetParam().degrees), GetParam().direction) << GetParam().degrees;
}

INSTANTIATE_TEST_SUITE_P(
    Sectors, DirectionFromDegreesTest,
    testing::Values(DegreesCase{0.0f, 4}, DegreesCase{22.4f, 4}, DegreesCase{22.5f, 3}, DegreesCase{90.0f, 2},
                    DegreesCase{135.0f, 1}, DegreesCase{180.0f, 0}, DegreesCase{225.0f, 7},
                    DegreesCase{270.0f, 6}, DegreesCase{315.0f, 5}, DegreesCase{337.5f, 4},
                    DegreesCase{360.0f, 4},
                    // Out-of-range angles are brought into [0, 360] first.
                    DegreesCase{-90.0f, 6}, DegreesCase{450.0f, 2}, DegreesCase{-720.0f, 4},
                    DegreesCase{std::numeric_limits<float>::quiet_NaN(), kDirectionNone}));

TEST(Direction, FromSignsUsesOnlyTheSignOfEachComponent)
{
    EXPECT_EQ(DirectionFromSigns(0.2f, -5.0f), 1);
    EXPECT_EQ(DirectionFromSigns(0.0f, 0.0f), kDirectionNone);
    EXPECT_EQ(DirectionFromSigns(-3.0f, 0.0f), 6);
    EXPECT_EQ(DirectionFromSigns(1.0f, 1.0f), 3);
    EXPECT_EQ(DirectionFromSigns(-0.1f, -0.1f), 7);
}

TEST(Direction, FromVectorMeasuresTheAngleFromSouthClockwise)
{
    const float south[2] = {0.0f, 1.0f};
    const float east[2] = {1.0f, 0.0f};
    const float north[2] = {0.0f, -1.0f};
    const float west[2] = {-1.0f, 0.0f};
    EXPECT_EQ(DirectionFromVector(south), 4);
    EXPECT_EQ(DirectionFromVector(east), 2);
    EXPECT_EQ(DirectionFromVector(north), 0);
    EXPECT_EQ(DirectionFromVector(west), 6);
    EXPECT_EQ(DirectionFromVector45(south), 3);
}

TEST(IntegerDistance, TruncatesTheEuclideanDistance)
{
    EXPECT_EQ(IntegerDistance(0, 0, 3, 4), 5u);
    EXPECT_EQ(IntegerDistance(0, 0, 1, 1), 1u);
    EXPECT_EQ(IntegerDistance(-40000, 0, 40000, 0), 80000u);
}

TEST(UnpackChunkKey, SplitsFacetColumnAndRow)
{
    int facet = -1, x = -1, y = -1;
    UnpackChunkKey((3u << 20) | (75u << 10) | 5u, facet, x, y);
    EXPECT_EQ(facet, 3);
    EXPECT_EQ(x, 2400);
    EXPECT_EQ(y, 160);
}

TEST(ViewRotation, MatchesTheClosedFormOfItsThreeRotations)
{
    // Rz(pi/2) * Rx(t) * Rz(p) written out by hand.
    const double t = 3.14159265358979323846 / 4 - 0.001;
    const double p = 0.05;
    const double expected[3][3] = {{-std::cos(t) * std::sin(p), std::cos(t) * std::cos(p), std::sin(t)},
                                   {-std::cos(p), -std::sin(p), 0.0},
                                   {std::sin(t) * std::sin(p), -std::sin(t) * std::cos(p), std::cos(t)}};
    const RotationMatrix3 r = ViewRotation();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(r.m[i][j], expected[i][j], 1e-6) << i << "," << j;
}

TEST(Splines, FewerThanThreePointsGiveNoSegments)
{
    const SplineSet set = BuildSplines({{0, 0, 0}, {1, 1, 1}});
    EXPECT_TRUE(set.x.empty());
    EXPECT_TRUE(set.y.empty());
    EXPECT_TRUE(set.z.empty());
}

TEST(Splines, PassThroughEveryPointAndEndExactly)
{
    const std::vector<SplinePoint> points = {{0, 0, 0}, {2, 1, -1}, {3, 4, 0.5f}, {7, 2, 2}, {8, -1, 3.25f}};
    const SplineSet set = BuildSplines(points);
    ASSERT_EQ(set.x.size(), points.size() - 1);

    const size_t n = set.x.size();
    for (size_t i = 0; i < n; ++i)
    {
        const SplinePoint p = EvaluateSplines(set, static_cast<float>(i) / static_cast<float>(n));
        EXPECT_NEAR(p.x, points[i].x, 1e-5);
        EXPECT_NEAR(p.y, points[i].y, 1e-5);
        EXPECT_NEAR(p.z, points[i].z, 1e-5);
    }
    const SplinePoint end = EvaluateSplines(set, 1.0f);
    EXPECT_FLOAT_EQ(end.x, points.back().x);
    EXPECT_FLOAT_EQ(end.y, points.back().y);
    EXPECT_FLOAT_EQ(end.z, points.back().z);
}

TEST(Splines, AreNaturalAtBothEnds)
{
    const SplineSet set = BuildSplines({{0, 0, 0}, {1, 3, 0}, {2, -1, 0}, {3, 5, 0}});
    // Zero second derivative: 2c at the start of the first piece, 2c + 6d at the end of the last.
    EXPECT_NEAR(set.y.front().c, 0.0f, 1e-5);
    EXPECT_NEAR(2 * set.y.back().c + 6 * set.y.back().d, 0.0f, 1e-4);
}

TEST(Splines, ParametersOutsideTheRangeAreHeldToTheEnds)
{
    const SplineSet set = BuildSplines({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}});
    const SplinePoint before = EvaluateSplines(set, -3.0f);
    const SplinePoint after = EvaluateSplines(set, 7.0f);
    EXPECT_FLOAT_EQ(before.x, 0.0f);
    EXPECT_FLOAT_EQ(after.z, 2.0f);
}

namespace
{
void Fill(uint8_t pixels[64], int index, uint8_t r, uint8_t g, uint8_t b)
{
    pixels[4 * index + 0] = r;
    pixels[4 * index + 1] = g;
    pixels[4 * index + 2] = b;
    pixels[4 * index + 3] = 255;
}
} // namespace

TEST(Dxt1, SixteenEqualPixelsGiveEqualEndpointsAndIndexZero)
{
    uint8_t pixels[64];
    for (int i = 0; i < 16; ++i)
        Fill(pixels, i, 200, 100, 50);
    uint8_t block[8];
    EncodeDxt1Block(pixels, block);
    EXPECT_EQ(block[0], block[2]);
    EXPECT_EQ(block[1], block[3]);
    EXPECT_EQ(block[4] | block[5] | block[6] | block[7], 0);
}

TEST(Dxt1, TwoColourBlockRoundTripsExactly)
{
    uint8_t pixels[64];
    for (int i = 0; i < 16; ++i)
        (i % 3 == 0) ? Fill(pixels, i, 255, 255, 255) : Fill(pixels, i, 0, 0, 0);
    uint8_t block[8];
    EncodeDxt1Block(pixels, block);

    const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    EXPECT_EQ(c0, 0xFFFF); // the larger 5:6:5 value is colour 0
    EXPECT_EQ(c1, 0x0000);

    uint8_t decoded[64];
    DecodeDxt1Block(block, decoded);
    EXPECT_EQ(std::memcmp(decoded, pixels, sizeof decoded), 0);
}

// Two pairs of colours equally far apart: the pair whose pixels come first gives the endpoints;
// every pixel then takes its nearest palette entry.
TEST(Dxt1, TheFirstOfEquallyWidePairsGivesTheEndpoints)
{
    struct Case
    {
        const char* name;
        uint8_t first[4][3]; // pixels 0-3; the rest repeat black
        uint8_t expected[8];
    };
    const Case cases[] = {
        {"red and green first",
         {{200, 0, 0}, {0, 200, 0}, {0, 0, 0}, {200, 200, 0}},
         {0x00, 0xC8, 0x40, 0x06, 0xF4, 0xFF, 0xFF, 0xFF}},
        {"black and yellow first",
         {{0, 0, 0}, {200, 200, 0}, {200, 0, 0}, {0, 200, 0}},
         {0x40, 0xCE, 0x00, 0x00, 0xF1, 0x55, 0x55, 0x55}},
    };
    for (const Case& c : cases)
    {
        uint8_t pixels[64];
        for (int i = 0; i < 16; ++i)
            i < 4 ? Fill(pixels, i, c.first[i][0], c.first[i][1], c.first[i][2]) : Fill(pixels, i, 0, 0, 0);
        uint8_t block[8];
        EncodeDxt1Block(pixels, block);
        EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(c.expected, c.expected + 8))
            << c.name;
    }
}

TEST(Dxt1, DecodesTheThreeColourFormWithTransparentBlack)
{
    // colour 0 below colour 1: index 2 is the average, index 3 transparent black.
    const uint8_t block[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00};
    uint8_t pixels[64];
    DecodeDxt1Block(block, pixels);
    EXPECT_EQ(pixels[0], 127); // pixel 0: index 2, the average of 0 and 255
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[4 + 3], 0); // pixel 1: index 3, alpha 0
    EXPECT_EQ(pixels[8 + 0], 0);
}
