// The test shard's walker dressed in a cape and a belt over its hued shirt, riding its mount, drawn
// close up with its shadow: the worn layers overlap, so their painting order (belt, cape, then the
// shirt the wearables' override lifts over a cape) and the shadow's darkness both show in many
// pixels of the reference frame.
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/world/QMWorldViewer.h"
#include "tests/support/render/MobileFrameFixture.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/objects/IQMObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace dressedmobileframe
{
constexpr uint32_t kCape = 0x40000005;
constexpr uint32_t kBelt = 0x40000006;
// Six times the usual frame at the closest zoom, of which the square around the walker is kept.
constexpr uint32_t kFrameWidth = 1920;
constexpr uint32_t kFrameHeight = 1440;
constexpr int32_t kCropSize = 384;

class DressedMobileFrameGlTest : public qm::test::MobileFrameFixture
{
protected:
    DressedMobileFrameGlTest() : MobileFrameFixture(true)
    {
        m_shell.frameWidth = kFrameWidth;
        m_shell.frameHeight = kFrameHeight;
    }
};

qm::test::Image Crop(const qm::test::Image& frame, int32_t left, int32_t top, int32_t size)
{
    qm::test::Image out;
    out.width = static_cast<uint32_t>(size);
    out.height = static_cast<uint32_t>(size);
    out.rgba.reserve(static_cast<size_t>(size) * size * 4);
    for (int32_t y = top; y < top + size; ++y)
    {
        const uint8_t* row = frame.At(static_cast<uint32_t>(left), static_cast<uint32_t>(y));
        out.rgba.insert(out.rgba.end(), row, row + static_cast<size_t>(size) * 4);
    }
    return out;
}

TEST_F(DressedMobileFrameGlTest, TheWalkerInCapeBeltAndShirtWithItsShadow)
{
    StreamAroundPlayer();
    FeedScriptedWorldItems();
    FeedMessages({BuildWornItemMessage(kCape, demo_mobiles::kCapeGraphic, demo_mobiles::kCapeLayer,
                                       scripted_world::kMobile, 0),
                  BuildWornItemMessage(kBelt, demo_mobiles::kBeltGraphic, demo_mobiles::kBeltLayer,
                                       scripted_world::kMobile, 0)});
    m_viewer->SetZoom(kMinZoom);
    const QMObjectPtr mobile = m_world.manager->FindObject(scripted_world::kMobile);
    ASSERT_NE(mobile, nullptr);
    auto animation =
        std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(mobile->GetComponent(kComponentGraphics));
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetShadowNode(), nullptr);
    animation->SetCurrentTime(0.0f);
    animation->ComposeFrame();
    // The body, then the worn layers in painting order: the mount, the belt, the cape and the shirt.
    EXPECT_EQ(5u, animation->GetDrawRecords().size());
    std::vector<int32_t> painted;
    for (const QMMobLayer& layer : animation->GetLayers())
        painted.push_back(layer.animationId);
    EXPECT_EQ(painted, (std::vector<int32_t>{demo_mobiles::kBodyAnimation, demo_mobiles::kMountAnimation,
                                             demo_mobiles::kBeltAnimation, demo_mobiles::kCapeAnimation,
                                             demo_mobiles::kShirtAnimation}));
    const qm::test::Image frame = DrawFrame();
    ASSERT_EQ(frame.width, kFrameWidth);

    // The square around the walker's place, its shadow and its mount included.
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(m_viewer->WorldToScreen(animation->GetSpriteNode()->GetWorldTranslate(), x, y));
    const int32_t left = x - kCropSize / 2;
    const int32_t top = y - kCropSize * 3 / 4;
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    ASSERT_LE(left + kCropSize, static_cast<int32_t>(kFrameWidth));
    ASSERT_LE(top + kCropSize, static_cast<int32_t>(kFrameHeight));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "dressed_mobile",
                                        Crop(frame, left, top, kCropSize)));
}
} // namespace dressedmobileframe
