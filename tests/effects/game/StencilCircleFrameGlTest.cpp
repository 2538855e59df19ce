// The player's circle of transparency over the demonstration world: the player, made as the login
// makes him, stands behind the demo's tall oak; drawn with the circle on, the oak's crown is cut
// away where it hides him (compared with its reference frame), and with the circle off it is
// whole again.
#include "tests/support/render/MobileFrameFixture.h"

#include "effects/game/GameEffectsWiring.h"
#include "effects/game/QMStencilEffect.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "tools/datalib/DemoArtData.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace stencilframe
{
// The player's cell, behind the oak: the cells of smaller coordinates lie farther from the camera.
constexpr int32_t kBehindOakX = demo_art::kTallOakX - 2;
constexpr int32_t kBehindOakY = demo_art::kTallOakY - 1;
// Frames drawn before the one judged: the viewer's camera has come over the player.
constexpr int kSettleFrames = 4;

class StencilCircleFrameGlTest : public qm::test::MobileFrameFixture
{
protected:
    void SetUp() override
    {
        InstallGameEffects();
        // The viewer reads the user's choice when it starts.
        m_shell.circleOfTransparency = true;
        MobileFrameFixture::SetUp();
    }
    void TearDown() override
    {
        MobileFrameFixture::TearDown();
        RemoveGameEffects();
    }

    // The pixels where two frames differ, and the box around them.
    struct Difference
    {
        int count = 0;
        int left = 1 << 30;
        int top = 1 << 30;
        int right = -1;
        int bottom = -1;
    };
    static Difference Compare(const qm::test::Image& a, const qm::test::Image& b)
    {
        Difference d;
        for (uint32_t y = 0; y < a.height; ++y)
        {
            for (uint32_t x = 0; x < a.width; ++x)
            {
                if (std::memcmp(a.At(x, y), b.At(x, y), 3) == 0)
                    continue;
                ++d.count;
                d.left = std::min(d.left, static_cast<int>(x));
                d.right = std::max(d.right, static_cast<int>(x));
                d.top = std::min(d.top, static_cast<int>(y));
                d.bottom = std::max(d.bottom, static_cast<int>(y));
            }
        }
        return d;
    }
};

TEST_F(StencilCircleFrameGlTest, TheCircleCutsTheOakAwayWhereItHidesThePlayer)
{
    m_manager->SetFacet(0);
    m_manager->SetCenter(kBehindOakX, kBehindOakY);
    Settle();
    m_viewer->SetZoom(kMinZoom);
    // The player as the login makes him: the shard's body on his cell at its ground height; the
    // object manager hands him to the viewer, which gives him the circle.
    QMObjectCreateInfo info(ShardConfig{}.playerSerial, 0, kMobileTypeBase + scripted_world::kMobileBody,
                            true, 0, kBehindOakX, kBehindOakY,
                            m_manager->GetTerrainMaxZ(kBehindOakX, kBehindOakY), 0, false, false);
    const QMObjectPtr player = m_world.manager->CreatePlayer(info);
    ASSERT_NE(player, nullptr);
    SettleObjects();
    ASSERT_NE(std::dynamic_pointer_cast<QMStencilEffect>(m_viewer->GetStencilEffect()), nullptr);
    const auto body =
        std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(player->GetComponent(kComponentGraphics));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->IsInScene());

    qm::test::Image on;
    for (int frame = 0; frame <= kSettleFrames; ++frame)
        on = DrawFrame();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "stencil_circle", on));

    // Off, the oak is drawn whole: the frames differ only where its crown stood before the player,
    // a patch around his body's anchor.
    m_viewer->SetCircleOfTransparency(false);
    const qm::test::Image off = DrawFrame();
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(m_viewer->WorldToScreen(body->GetSpriteNode()->GetWorldTranslate(), x, y));
    const Difference d = Compare(on, off);
    EXPECT_GT(d.count, 200) << "the crown cut away";
    EXPECT_LE(d.left, x);
    EXPECT_GE(d.right, x);
    EXPECT_LE(d.top, y);
    EXPECT_GE(d.bottom, y);
    // Where the circle cut the oak away the player is seen; off, the oak's green hides him there.
    uint32_t greener = 0;
    for (uint32_t py = 0; py < on.height; ++py)
    {
        for (uint32_t px = 0; px < on.width; ++px)
        {
            const uint8_t* const a = on.At(px, py);
            const uint8_t* const b = off.At(px, py);
            if (std::memcmp(a, b, 3) != 0 && b[1] > b[0] + 40 && b[1] > b[2] + 40)
                ++greener;
        }
    }
    EXPECT_GT(greener, static_cast<uint32_t>(d.count) / 2) << "most changed pixels are the crown's, off";

    // On again, the same frame as before.
    m_viewer->SetCircleOfTransparency(true);
    EXPECT_TRUE(qm::test::ImagesMatch(on, DrawFrame()));
}
} // namespace stencilframe
