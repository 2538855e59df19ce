// Effects of hued objects drawn over the demonstration world with its mobiles: the sparkle of a
// hued demo item drawn offscreen and recoloured by its hue, compared with its reference frame.
#include "tests/support/render/MobileFrameFixture.h"

#include "core/threads/Rand15.h"
#include "effects/game/GameEffectsWiring.h"
#include "effects/game/QMHuedParticleEffectNif.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/particles/NiParticleLibrary.h"
#include "render/components/QMObjectComponentEffects.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/definitions/EffectFactoryRegistry.h"
#include "world/definitions/IQMEffect.h"

#include <gtest/gtest.h>

namespace huedframe
{
class HuedEffectFrameGlTest : public qm::test::MobileFrameFixture
{
protected:
    void SetUp() override
    {
        // The effect scenes hold the animation and particle libraries' classes.
        NiAnimationLibrary::StaticSetup();
        NiParticleLibrary::StaticSetup();
        InstallGameEffects();
        MobileFrameFixture::SetUp();
        // The effects an object's definition lists are read with it.
        RegisterEffectFactories();
        // The particles' draws are the same on every run.
        Rand15Seed(1);
    }
    void TearDown() override
    {
        MobileFrameFixture::TearDown();
        RemoveGameEffects();
    }
};

// The sparkling bottle placed with a hue one cell north-east of the start cell: its definition's sparkle
// takes the object's hue, so the scene is drawn into its own target and shown on one quad through the hue
// palette.
TEST_F(HuedEffectFrameGlTest, AHuedItemsSparkleIsDrawnInItsHue)
{
    constexpr uint32_t kBottle = 0x40000F42;
    constexpr uint16_t kHue = 33;
    StreamAroundPlayer();
    m_viewer->SetZoom(kMinZoom);
    FeedScriptedWorldItems();
    const QMObjectPtr walker = m_world.manager->FindObject(scripted_world::kMobile);
    ASSERT_NE(walker, nullptr);
    FeedMessages(
        {BuildItemMessage(WorldItem{kBottle, static_cast<uint16_t>(demo_effects::kHuedSparkleType), 1,
                                    static_cast<uint16_t>(kPlayerX + 1), static_cast<uint16_t>(kPlayerY - 1),
                                    static_cast<int8_t>(walker->GetPosition().z), kHue})});
    const QMObjectPtr bottle = m_world.manager->FindObject(kBottle);
    ASSERT_NE(bottle, nullptr);
    EXPECT_EQ(bottle->GetHue(), kHue);
    const auto effects =
        std::dynamic_pointer_cast<QMObjectComponentEffects>(bottle->GetComponent(kComponentEffects));
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->GetEffects().size(), 1u);
    const auto sparkle = std::dynamic_pointer_cast<QMHuedParticleEffectNif>(effects->GetEffects()[0]);
    ASSERT_NE(sparkle, nullptr);
    for (int step = 0; step < 30; ++step)
    {
        m_viewer->Update(kStep);
    }
    EXPECT_FALSE(sparkle->IsFinished());
    EXPECT_GT(sparkle->GetRenderCount(), 0u);
    const qm::test::Image frame = DrawFrame();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "hued_sparkle", frame));
}
} // namespace huedframe
