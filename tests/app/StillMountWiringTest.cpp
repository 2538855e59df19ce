// A mount that holds its rider still reaches the player's picture through the shell's own object
// message services: worn on the mount layer it holds the player's mobile animation still, standing
// idle, and taken off it lets the animation run again.
#include "app/shell/AppObjectMessageServices.h"
#include "files/assets/AssetCache.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "tests/support/render/MobileFrameFixture.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace mountwiring
{
constexpr uint32_t kPlayerSerial = 0x00000ABC;
constexpr uint32_t kStillMount = 0x40000090;
constexpr uint16_t kStillMountGraphic = 16022;
constexpr uint8_t kMountLayer = 25;
constexpr int32_t kStand = 0;
constexpr float kFrame = 0.05f;

class StillMountWiringTest : public qm::test::MobileFrameFixture
{
protected:
    void TearDown() override
    {
        RemoveAppObjectMessageServices();
        MobileFrameFixture::TearDown();
    }
};

TEST_F(StillMountWiringTest, TheStillMountHoldsThePlayersPictureStillUntilItComesOff)
{
    StreamAroundPlayer();
    FeedScriptedWorldItems();
    // The shell's own set, as its start-up list installs it.
    InstallAppObjectMessageServices();
    // The player, of the scripted mobile's body, beside it; built by the object jobs.
    const QMObjectPtr body = m_world.manager->FindObject(scripted_world::kMobile);
    ASSERT_NE(body, nullptr);
    const QMCellPosition cell = body->GetPosition();
    QMObjectCreateInfo info(kPlayerSerial, 0, body->GetType(), true, 0, cell.x, cell.y + 1, cell.z, 2, true,
                            false);
    ASSERT_NE(m_world.manager->CreatePlayer(info), nullptr);
    SettleObjects();
    const QMObjectPtr player = m_world.manager->GetPlayer();
    ASSERT_NE(player, nullptr);
    auto animation =
        std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(player->GetComponent(kComponentGraphics));
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(animation->IsInScene());
    // Walking: the walk runs on with the frames.
    animation->PlayMovement(true);
    const int32_t walk = animation->GetCurrentAction();
    ASSERT_NE(walk, kStand);
    animation->Update(kFrame);
    ASSERT_GT(animation->GetCurrentTime(), 0.0f);

    // The demonstration data has no such mount item: its definition, art-less.
    auto definition = std::make_shared<QMObjectDefinition>();
    definition->SetArtId(kStillMountGraphic);
    GetAssetManager()->GetCache().Insert(AssetKey::Make(kStillMountGraphic, kResourceStaticDataResource),
                                         definition);
    const auto playerSerial = static_cast<uint32_t>(player->GetId());
    FeedMessages({BuildWornItemMessage(kStillMount, kStillMountGraphic, kMountLayer, playerSerial, 0)});
    ASSERT_NE(m_world.manager->FindObject(kStillMount), nullptr);
    EXPECT_TRUE(animation->IsStopped());
    EXPECT_EQ(animation->GetCurrentAction(), kStand) << "back to standing";
    const float held = animation->GetCurrentTime();
    animation->Update(kFrame);
    EXPECT_EQ(animation->GetCurrentTime(), held) << "held still";

    // Off the mount layer (as when the object manager deletes the item) the picture runs again.
    GetEquipmentManager()->UnequipFromWearer(kStillMount);
    EXPECT_FALSE(animation->IsStopped());
    animation->PlayMovement(true);
    const float before = animation->GetCurrentTime();
    animation->Update(kFrame);
    EXPECT_NE(animation->GetCurrentTime(), before);
}
} // namespace mountwiring
