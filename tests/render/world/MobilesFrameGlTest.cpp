// The test shard's scripted mobile on the demonstration world, built by the object jobs,
// riding its mount and wearing its hued shirt, composed into one texture and drawn with its
// shadow through the world viewer at a fixed time, compared with its reference frame; its body's
// skin colour shows where its quad lies.
#include "engine/core/NiGeometryData.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "render/components/MobAnimTexture.h"
#include "render/components/MobAnimTriShape.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldPostProcess.h"
#include "tests/support/render/MobileFrameFixture.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "world/definitions/QMAnimationFrameSetFactory.h"
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMObjectComponentMovementMobile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mobilesframe
{
class MobilesFrameGlTest : public qm::test::MobileFrameFixture
{
protected:
    MobilesFrameGlTest() : MobileFrameFixture(true) {}
};

TEST_F(MobilesFrameGlTest, TheScriptedMobileIsDrawnWithItsShadow)
{
    StreamAroundPlayer();
    FeedScriptedWorldItems();
    const QMObjectPtr mobile = m_world.manager->FindObject(scripted_world::kMobile);
    ASSERT_NE(mobile, nullptr);
    auto animation =
        std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(mobile->GetComponent(kComponentGraphics));
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(animation->IsInScene());
    ASSERT_NE(animation->GetShadowNode(), nullptr);
    // At a fixed time of its action, whatever the jobs' steps advanced.
    animation->SetCurrentTime(0.0f);
    animation->ComposeFrame();
    // The walker rides its mount and wears the hued shirt: the mount, the body and the shirt.
    ASSERT_EQ(3u, animation->GetDrawRecords().size());
    EXPECT_TRUE(animation->HasMount());
    const std::vector<QMMobLayer>& layers = animation->GetLayers();
    ASSERT_EQ(3u, layers.size());
    EXPECT_TRUE(layers[0].rider);
    EXPECT_FALSE(layers[1].rider);
    EXPECT_EQ(scripted_world::kShirtHue, layers[2].hue);
    const qm::test::Image frame = DrawFrame();
    EXPECT_GT(MobAnimTextureCache::GetInstance()->GetTextureCount(), 0u);
    EXPECT_TRUE(animation->IsSpriteVisible());
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "mobiles", frame));

    // Somewhere on the quad's pixels the body's skin (224, 172, 140) is drawn.
    const NiPoint3* const corners = animation->GetSpriteShape()->GetModelData()->GetVertices();
    const NiPoint3 place = animation->GetSpriteNode()->GetWorldTranslate();
    int32_t left = 10000;
    int32_t top = 10000;
    int32_t right = -1;
    int32_t bottom = -1;
    for (int32_t k = 0; k < 4; ++k)
    {
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_TRUE(m_viewer->WorldToScreen(corners[k] + place, x, y));
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    bool skin = false;
    for (int32_t y = std::max(top, 0); y <= bottom && y < static_cast<int32_t>(kHeight); ++y)
        for (int32_t x = std::max(left, 0); x <= right && x < static_cast<int32_t>(kWidth); ++x)
        {
            const uint8_t* const p = frame.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            skin =
                skin || (std::abs(p[0] - 224) < 24 && std::abs(p[1] - 172) < 24 && std::abs(p[2] - 140) < 24);
        }
    EXPECT_TRUE(skin) << left << "," << top << " - " << right << "," << bottom;
}
TEST_F(MobilesFrameGlTest, TheMountMovesWhenItsRidersMovementDoes)
{
    StreamAroundPlayer();
    FeedScriptedWorldItems();
    const QMObjectPtr mobile = m_world.manager->FindObject(scripted_world::kMobile);
    ASSERT_NE(mobile, nullptr);
    auto animation =
        std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(mobile->GetComponent(kComponentGraphics));
    ASSERT_NE(animation, nullptr);
    // Into the action, where a moving mount's legs have swung apart.
    constexpr float kInto = 0.3f;
    const auto frameAt = [&]
    {
        animation->SetCurrentTime(kInto);
        animation->ComposeFrame();
        return DrawFrame();
    };
    // The mount's frame key in the composed picture: the mount is the second of the three layers.
    const auto mountKey = [&]
    {
        const MobDrawRecords& records = animation->GetDrawRecords();
        return records.size() == 3 ? records[1].key : -1;
    };
    const qm::test::Image standing = frameAt();
    EXPECT_EQ(mountKey(), 0) << "standing";
    ASSERT_TRUE(animation->HasMount());
    const std::shared_ptr<IQMObject> mount = animation->GetMount();
    // Without a movement component it stands.
    ASSERT_EQ(animation->GetMovementState(), 0);

    // Its movement component, as the object model gives every mobile the server moves, and the
    // server's next position for it, a turn on its cell at a walk: the step's first play turns the
    // rider to its riding move, and the mount under it moves with it.
    auto movement = std::make_shared<QMObjectComponentMovementMobile>();
    ASSERT_TRUE(movement->Attach(mobile, nullptr));
    mobile->AddComponent(kComponentMovement, movement);
    const QMCellPosition cell = mobile->GetPosition();
    movement->EnqueueMobileMove(cell, (mobile->GetDirection() + 2) % 8, 1);
    ASSERT_EQ(movement->GetCurrentSpeed(), 1);
    ASSERT_TRUE(movement->Update(0.01f));
    EXPECT_NE(animation->GetCurrentAction(), 0) << "the rider moves";
    EXPECT_EQ(QMObjectComponentAnimationMob::MovementStateOf(mount), 1) << "a mount moves as its rider";
    const qm::test::Image moving = frameAt();
    // The demo mount's riding lookup moves it in its running action.
    EXPECT_EQ(mountKey(), 2);
    EXPECT_NE(standing.rgba, moving.rgba);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"),
                                        "mobiles_mount_moving", moving));
}

TEST_F(MobilesFrameGlTest, TheShadowFollowsTheWorldsShadowSwitchDuringPlay)
{
    const bool before = GetWorldPostProcessSettings().shadowsEnabled;
    StreamAroundPlayer();
    FeedScriptedWorldItems();
    const QMObjectPtr mobile = m_world.manager->FindObject(scripted_world::kMobile);
    ASSERT_NE(mobile, nullptr);
    auto animation =
        std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(mobile->GetComponent(kComponentGraphics));
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetShadowNode(), nullptr);
    const auto frameAtStart = [&]
    {
        animation->SetCurrentTime(0.0f);
        animation->ComposeFrame();
        return DrawFrame();
    };

    // Drawn with its shadow, as when it was built.
    const qm::test::Image with = frameAtStart();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "mobiles", with));

    // Switched off in play: the next frame's update takes the shadow away; the walker stays.
    SetWorldShadowsEnabled(false);
    const qm::test::Image without = frameAtStart();
    EXPECT_EQ(animation->GetShadowNode(), nullptr);
    EXPECT_EQ(animation->GetShadowShape(), nullptr);
    EXPECT_TRUE(animation->IsSpriteVisible());
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"),
                                        "mobiles_no_shadow", without));

    // On again: the shadow is back where it was drawn before.
    SetWorldShadowsEnabled(true);
    const qm::test::Image again = frameAtStart();
    ASSERT_NE(animation->GetShadowNode(), nullptr);
    EXPECT_EQ(animation->GetShadowNode()->GetParent(),
              QMSceneGraph::GetLayer(QMObjectComponentAnimationMob::kMobileLayer));
    size_t shadowPixels = 0;
    size_t shadowPixelsBack = 0;
    for (uint32_t y = 0; y < with.height; ++y)
    {
        for (uint32_t x = 0; x < with.width; ++x)
        {
            if (std::memcmp(with.At(x, y), without.At(x, y), 3) == 0)
                continue;
            ++shadowPixels;
            shadowPixelsBack += std::memcmp(with.At(x, y), again.At(x, y), 3) == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(shadowPixels, 20u);
    EXPECT_EQ(shadowPixelsBack, shadowPixels);
    SetWorldShadowsEnabled(before);
}
} // namespace mobilesframe
