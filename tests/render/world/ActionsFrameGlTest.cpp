// The test shard's actions on the demonstration world, drawn through the world viewer: a mobile
// walking at a fixed time of its walk, one seated on the chair beside the player, and the corpse
// of the mobile the client saw die, resting on the last frame of its death.
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "render/components/MobAnimTexture.h"
#include "render/components/QMObjectComponentAnimationCorpse.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "tests/support/render/MobileFrameFixture.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMAnimationFrameSetFactory.h"
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMObjectComponentMovementMobile.h"

#include <gtest/gtest.h>

namespace actionsframe
{
// The demo body's walk and seated actions.
constexpr int32_t kWalkAction = 1;
constexpr int32_t kSeatedAction = 22;
constexpr int32_t kDeathAction = 3;

class ActionsFrameGlTest : public qm::test::MobileFrameFixture
{
protected:
    std::shared_ptr<QMObjectComponentAnimationMob> Animation(uint32_t serial)
    {
        const QMObjectPtr object = m_world.manager->FindObject(serial);
        return object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                                       object->GetComponent(kComponentGraphics))
                                 : nullptr;
    }
};

TEST_F(ActionsFrameGlTest, AWalkerASitterAndACorpse)
{
    // Mobiles get their movement as the client's object services give it.
    m_world.services.mobileMovement = [] { return std::make_shared<QMObjectComponentMovementMobile>(); };
    StreamAroundPlayer();
    FeedScriptedWorldItems({"mobile", "death", "actions"});
    // The movement pass of a few frames: the walker starts its moves, the sitter stands idle.
    ASSERT_NE(m_movement, nullptr);
    for (int i = 0; i < 3; ++i)
        m_movement->Update(kStep);

    const auto walker = Animation(scripted_world::kWalker);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(kWalkAction, walker->GetCurrentAction()) << "the walker's moves play its walk";
    const auto sitter = Animation(scripted_world::kSitter);
    ASSERT_NE(sitter, nullptr);
    ASSERT_NE(sitter->GetSeat(), nullptr) << "the sitter found the chair";
    EXPECT_EQ(scripted_world::kChair, static_cast<uint32_t>(sitter->GetSeat()->GetId()));
    EXPECT_EQ(kSeatedAction, sitter->GetCurrentAction());
    EXPECT_EQ(0, sitter->GetDisplayDirection()) << "the chair is sat on facing north";
    const auto corpse = Animation(scripted_world::kDeathCorpse);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(kGraphicsCorpseAnimation, corpse->GetKind());
    EXPECT_EQ(kDeathAction, corpse->GetCurrentAction());
    ASSERT_TRUE(walker->IsInScene() && sitter->IsInScene() && corpse->IsInScene());

    // Fixed times whatever the steps advanced: the drawn frame's update adds one step to each, and
    // the corpse cannot go past its death's end.
    const std::shared_ptr<QMAnimationFrameSet> death = corpse->GetFrameSource()->FindFrameSet(
        static_cast<uint32_t>(corpse->GetDisplayDirection()), static_cast<uint32_t>(kDeathAction));
    ASSERT_NE(death, nullptr);
    corpse->Update(10.0f);
    EXPECT_FLOAT_EQ(death->GetTiming()->GetTotal(), corpse->GetCurrentTime());
    walker->SetCurrentTime(0.25f);
    walker->ComposeFrame();
    sitter->ComposeFrame();
    const qm::test::Image frame = DrawFrame();
    EXPECT_FLOAT_EQ(death->GetTiming()->GetTotal(), corpse->GetCurrentTime());
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "actions", frame));
}
} // namespace actionsframe
