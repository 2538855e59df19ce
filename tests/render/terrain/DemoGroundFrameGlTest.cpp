// The demonstration ground around the player's (1000, 1000) streamed, built by the chunk jobs and
// drawn through the world viewer: heights, grass and dirt blended with the archive's world art,
// and the pond, compared with its reference frame.
#include "tests/support/render/WorldFrameFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace demogroundframe
{
class DemoGroundFrameGlTest : public qm::test::WorldFrameFixture
{
};

uint32_t Rgb(const qm::test::Image& frame, uint32_t x, uint32_t y)
{
    const uint8_t* p = frame.At(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

TEST_F(DemoGroundFrameGlTest, TheGroundAroundThePlayer)
{
    StreamAroundPlayer();
    // The ground alone: the statics' layers and the foliage layer (the start cell's bush) are left
    // out (the world's frame shows them).
    for (const int32_t layer :
         {QMSceneGraph::kLayerDrawKind0, QMSceneGraph::kLayerDrawKind1, QMSceneGraph::kLayerFoliage})
        QMSceneGraph::GetLayer(layer)->SetAppCulled(true);
    const qm::test::Image frame = DrawFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);

    // Under the player lies textured ground: neither the clear colour nor the renderer's
    // magenta stand-in for a picture it could not read.
    const uint32_t under = Rgb(frame, kWidth / 2, kHeight / 2);
    EXPECT_NE(under, 0x1F1F1Fu);
    EXPECT_NE(under, 0xFF00FFu);
    uint32_t magenta = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
    {
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            const uint32_t pixel = Rgb(frame, x, y);
            const int red = static_cast<int>(pixel >> 16);
            const int green = static_cast<int>((pixel >> 8) & 0xFF);
            const int blue = static_cast<int>(pixel & 0xFF);
            if (red > 160 && blue > 160 && green < 80 && std::abs(red - blue) < 40)
                ++magenta;
        }
    }
    EXPECT_EQ(magenta, 0u);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/terrain/golden"), "terrain", frame));
}
} // namespace demogroundframe
