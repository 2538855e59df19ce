// The demonstration world drawn through the world viewer with the game's effects installed: the
// demo burst made by its effect id at a cell beside the player, after fixed steps, in the world's
// effect layer and compared with its reference frame.
#include "tests/support/render/WorldFrameFixture.h"

#include "core/threads/Rand15.h"
#include "effects/game/ActiveEffects.h"
#include "effects/game/EffectRequests.h"
#include "effects/game/GameEffectsWiring.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/particles/NiParticleLibrary.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/definitions/EffectFactoryRegistry.h"
#include "world/definitions/IQMEffect.h"
#include "world/definitions/QMEffectDefinitionCollectionBinaryFactory.h"

#include <gtest/gtest.h>

namespace effectframe
{
class EffectFrameGlTest : public qm::test::WorldFrameFixture
{
protected:
    void SetUp() override
    {
        // The effect scenes hold the animation and particle libraries' classes.
        NiAnimationLibrary::StaticSetup();
        NiParticleLibrary::StaticSetup();
        InstallGameEffects();
        WorldFrameFixture::SetUp();
        RegisterEffectFactories();
        GetAssetManager()->GetRegistry().Register(
            kResourceEffectDefinition, std::make_shared<QMEffectDefinitionCollectionBinaryFactory>());
        // The particles' draws are the same on every run.
        Rand15Seed(1);
    }
    void TearDown() override
    {
        WorldFrameFixture::TearDown();
        RemoveGameEffects();
    }
};

TEST_F(EffectFrameGlTest, TheDemoBurstBesideThePlayerAfterFixedSteps)
{
    StreamAroundPlayer();
    // The closest view: the burst is a few cells wide.
    m_viewer->SetZoom(kMinZoom);
    const int32_t z = m_manager->GetTerrainMaxZ(kPlayerX + 1, kPlayerY);
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateEffectAt(demo_effects::kBurst, kPlayerX + 1, kPlayerY, z, 0, effect));
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(IsActiveEffect(effect.get()));
    for (int step = 0; step < 8; ++step)
    {
        m_viewer->Update(kStep);
    }
    const qm::test::Image frame = DrawFrame();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "demo_burst", frame));
}
} // namespace effectframe
