// The demonstration world drawn through the world viewer with the game's effects installed: the
// demo burst made by its effect id at a cell beside the player, after fixed steps, in the world's
// effect layer and compared with its reference frame.
#include "tests/support/render/WorldFrameFixture.h"

#include "core/threads/MersenneTwister.h"
#include "core/threads/Rand15.h"
#include "effects/game/ActiveEffects.h"
#include "effects/game/EffectNifCache.h"
#include "effects/game/EffectObjects.h"
#include "effects/game/EffectRequests.h"
#include "effects/game/GameEffectsWiring.h"
#include "effects/game/QMEarthquakeEffect.h"
#include "effects/game/QMParticleEffectChaos.h"
#include "effects/game/QMProjectileEffect.h"
#include "effects/game/QMRainEffect.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/particles/NiParticleLibrary.h"
#include "render/components/QMObjectComponentEffects.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaders/CorvelShaderRegistry.h"
#include "tests/support/render/ShaderFolderHost.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/definitions/EffectFactoryRegistry.h"
#include "world/definitions/IQMEffect.h"
#include "world/definitions/QMAnimationDefinitionBinaryFactory.h"
#include "world/definitions/QMEffectDefinitionCollectionBinaryFactory.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentMovementProjectile.h"

#include <gtest/gtest.h>

namespace effectframe
{
// The studio's library over the checked-in shader sources, as the client makes it: the particle
// quads draw with its "SimpleFFP".
bool MakeStudioLibrary(const char*, NiRenderer* renderer, int, const char* const*, NiShaderLibrary*& library)
{
    static ShaderDirectorySearch files({qm::test::GoldenFolder("data/shaders")});
    auto* const dx9 = dynamic_cast<NiDX9Renderer*>(renderer);
    if (dx9 == nullptr)
    {
        return false;
    }
    auto* const made = new CorvelShaderLibrary({});
    made->SetShaderFiles(&files);
    made->SetRenderer(dx9);
    library = made;
    return true;
}

class EffectFrameGlTest : public qm::test::WorldFrameFixture
{
protected:
    void SetUp() override
    {
        // The effect scenes hold the animation and particle libraries' classes.
        NiAnimationLibrary::StaticSetup();
        NiParticleLibrary::StaticSetup();
        InstallGameEffects();
        // As the client starts: the studio's shaders (among them the particles' "SimpleFFP") are
        // known before the libraries start.
        static StudioLibraryFunction studio(&MakeStudioLibrary);
        ServiceSlot<IStudioShaderLibraryMaker>::Install(&studio);
        RegisterCorvelShaders();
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
        ServiceSlot<IStudioShaderLibraryMaker>::Install(nullptr);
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

// The demo fire script burning a cell beside the player: flames, sparks and smoke drawn by the
// particle root in the effect layer.
TEST_F(EffectFrameGlTest, TheDemoFireBesideThePlayerAfterFixedSteps)
{
    StreamAroundPlayer();
    m_viewer->SetZoom(kMinZoom);
    GetRandom().Seed(5489u);
    const int32_t z = m_manager->GetTerrainMaxZ(kPlayerX + 1, kPlayerY);
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateEffectAt(demo_effects::kFire, kPlayerX + 1, kPlayerY, z, 0, effect));
    ASSERT_NE(std::dynamic_pointer_cast<QMParticleEffectChaos>(effect), nullptr);
    for (int step = 0; step < 45; ++step)
    {
        m_viewer->Update(kStep);
    }
    EXPECT_FALSE(effect->IsFinished());
    const qm::test::Image frame = DrawFrame();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "demo_fire", frame));
}
// The test shard's bolt (an animated item) flying east two cells south of the player, ten height
// units above the ground, half-way through its one second of flight: its tile drawn over the
// ground.
TEST_F(EffectFrameGlTest, TheBoltHalfWayThroughItsFlight)
{
    GetAssetManager()->GetRegistry().Register(kResourceAnimationDefinition,
                                              std::make_shared<QMAnimationDefinitionBinaryFactory>());
    StreamAroundPlayer();
    m_viewer->SetZoom(kMinZoom);
    const int32_t z = m_manager->GetTerrainMaxZ(kPlayerX, kPlayerY + 2) + 10;
    QMProjectileEffectDefinition bolt;
    bolt.graphic = static_cast<int32_t>(demo_world_effects::kBoltType);
    bolt.sourceX = kPlayerX - 4;
    bolt.sourceY = kPlayerY + 2;
    bolt.sourceZ = z;
    bolt.targetX = kPlayerX + 4;
    bolt.targetY = kPlayerY + 2;
    bolt.targetZ = z;
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(bolt, nullptr, effect));
    ASSERT_TRUE(effect->Start());
    const auto projectile = std::dynamic_pointer_cast<QMProjectileEffect>(effect);
    ASSERT_NE(projectile, nullptr);
    const auto flight = std::dynamic_pointer_cast<QMObjectComponentMovementProjectile>(
        projectile->GetObject()->GetComponent(kComponentMovement));
    ASSERT_NE(flight, nullptr);
    // d = 8 at v = 8: one second.
    ASSERT_FLOAT_EQ(flight->GetFlightTime(), 1.0f);
    for (int step = 0; step < 15; ++step)
    {
        flight->Update(kStep);
        m_viewer->Update(kStep);
    }
    EXPECT_EQ(projectile->GetObject()->GetPosition(), (QMCellPosition{kPlayerX, kPlayerY + 2, z}));
    EXPECT_FALSE(effect->IsFinished());
    const qm::test::Image frame = DrawFrame();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "bolt_halfway", frame));
}
// The rain of the demo data around a stand-in for the player on its cell, carried by its effects
// component, after fixed steps: streaks of the rain scene in the effects layer.
TEST_F(EffectFrameGlTest, RainAroundThePlayerAfterFixedSteps)
{
    StreamAroundPlayer();
    m_viewer->SetZoom(kMinZoom);
    auto player = std::make_shared<QMObject>();
    player->SetPosition({kPlayerX, kPlayerY, m_manager->GetTerrainMaxZ(kPlayerX, kPlayerY)});
    auto effects = std::make_shared<QMObjectComponentEffects>();
    ASSERT_TRUE(effects->Attach(player, nullptr));
    player->AddComponent(kComponentEffects, effects);
    QMRainEffectDefinition rain;
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(rain, player.get(), effect));
    const auto falling = std::dynamic_pointer_cast<QMRainEffect>(effect);
    ASSERT_NE(falling, nullptr);
    ASSERT_NE(falling->GetNode(), nullptr);
    ASSERT_TRUE(effects->AddEffect(effect));
    ASSERT_TRUE(effect->Start());
    for (int step = 0; step < 30; ++step)
    {
        m_viewer->Update(kStep);
    }
    const qm::test::Image frame = DrawFrame();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "demo_rain", frame));
    effects->Detach();
}
// What the world effects take from the demonstration data: the bolt and the explosion as animated
// items, the weather scenes and the earthquake the test shard asks for.
TEST_F(EffectFrameGlTest, TheDemoDataHoldsTheWorldEffects)
{
    GetAssetManager()->GetRegistry().Register(kResourceAnimationDefinition,
                                              std::make_shared<QMAnimationDefinitionBinaryFactory>());
    for (const uint32_t graphic : {demo_world_effects::kBoltType, QMProjectileEffect::kFallbackGraphic,
                                   QMProjectileEffect::kExplosionGraphic})
    {
        EXPECT_NE(FindEffectObjectDefinition(graphic), nullptr) << graphic;
        EXPECT_TRUE(HasEffectAnimation(graphic)) << graphic;
    }
    EXPECT_NE(LoadEffectNif(demo_world_effects::kRainScene), nullptr);
    EXPECT_NE(LoadEffectNif(demo_world_effects::kSnowScene), nullptr);
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateEffectById(demo_world_effects::kEarthquake, nullptr, effect));
    EXPECT_NE(std::dynamic_pointer_cast<QMEarthquakeEffect>(effect), nullptr);
}
} // namespace effectframe
