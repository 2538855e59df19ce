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
#include "effects/game/QMSnowEffect.h"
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

#include <utility>
#include <vector>

namespace effectframe
{
// The Corvel shader library over the checked-in shader sources, as the client makes it: the particle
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
        // As the client starts: the Corvel shaders (among them the particles' "SimpleFFP") are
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
// Where a weather frame differs from the same view without weather: the lit pixels in each
// quarter of the frame and the flakes or drops as groups of touching lit pixels.
struct WeatherMarks
{
    int quarters[4] = {0, 0, 0, 0};
    int groups = 0;
    int litPixels = 0;
    // Non-zero where the weather lit the pixel.
    std::vector<uint8_t> lit;
};

// The share of `before`'s lit pixels still lit in `after`: near 1 for slow flakes, low for drops
// that move by more than their size between two steps.
double StillLit(const WeatherMarks& before, const WeatherMarks& after)
{
    int kept = 0;
    for (size_t i = 0; i < before.lit.size() && i < after.lit.size(); ++i)
    {
        kept += before.lit[i] != 0 && after.lit[i] != 0 ? 1 : 0;
    }
    return before.litPixels > 0 ? static_cast<double>(kept) / before.litPixels : 0.0;
}

WeatherMarks FindWeatherMarks(const qm::test::Image& clear, const qm::test::Image& weather)
{
    WeatherMarks marks;
    const uint32_t w = weather.width;
    const uint32_t h = weather.height;
    std::vector<uint8_t>& lit = marks.lit;
    lit.assign(static_cast<size_t>(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y)
    {
        for (uint32_t x = 0; x < w; ++x)
        {
            const uint8_t* const a = clear.At(x, y);
            const uint8_t* const b = weather.At(x, y);
            const int gain = (b[0] - a[0]) + (b[1] - a[1]) + (b[2] - a[2]);
            if (gain > 30)
            {
                lit[static_cast<size_t>(y) * w + x] = 1;
                ++marks.litPixels;
                ++marks.quarters[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
            }
        }
    }
    std::vector<size_t> open;
    for (size_t start = 0; start < lit.size(); ++start)
    {
        if (lit[start] != 1)
        {
            continue;
        }
        ++marks.groups;
        lit[start] = 2;
        open.push_back(start);
        while (!open.empty())
        {
            const size_t at = open.back();
            open.pop_back();
            const uint32_t x = static_cast<uint32_t>(at % w);
            const uint32_t y = static_cast<uint32_t>(at / w);
            const size_t next[4] = {x > 0 ? at - 1 : at, x + 1 < w ? at + 1 : at, y > 0 ? at - w : at,
                                    y + 1 < h ? at + w : at};
            for (const size_t n : next)
            {
                if (lit[n] == 1)
                {
                    lit[n] = 2;
                    open.push_back(n);
                }
            }
        }
    }
    return marks;
}

class WeatherFrameGlTest : public EffectFrameGlTest
{
protected:
    // The view at its widest, streamed once; `clear` is it before any weather.
    void SetUp() override
    {
        EffectFrameGlTest::SetUp();
        StreamAroundPlayer();
        m_viewer->SetZoom(kMaxZoom);
        m_clear = DrawFrame();
    }

    // The weather of the demo data carried by a stand-in for the player after fixed steps, and
    // what it lit over the clear view, and what it lit one step later; the weather is shut down
    // again after the frames.
    std::pair<WeatherMarks, WeatherMarks> DrawWeather(IQMEffectDefinition&& definition, const char* golden)
    {
        auto player = std::make_shared<QMObject>();
        player->SetPosition({kPlayerX, kPlayerY, m_manager->GetTerrainMaxZ(kPlayerX, kPlayerY)});
        auto effects = std::make_shared<QMObjectComponentEffects>();
        EXPECT_TRUE(effects->Attach(player, nullptr));
        player->AddComponent(kComponentEffects, effects);
        std::shared_ptr<IQMEffect> effect;
        EXPECT_TRUE(CreateAndRegisterEffect(definition, player.get(), effect));
        if (effect == nullptr)
        {
            return {};
        }
        EXPECT_TRUE(effects->AddEffect(effect));
        EXPECT_TRUE(effect->Start());
        for (int step = 0; step < 45; ++step)
        {
            m_viewer->Update(kStep);
        }
        const qm::test::Image frame = DrawFrame();
        EXPECT_TRUE(
            qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), golden, frame));
        // Drawing a frame steps the viewer once more.
        const qm::test::Image next = DrawFrame();
        effect->Shutdown();
        effects->Detach();
        return {FindWeatherMarks(m_clear, frame), FindWeatherMarks(m_clear, next)};
    }

    qm::test::Image m_clear;
};

// Rain and snow fill the whole view, not a patch around the player; snow is told apart from rain
// by its larger, slower flakes.
TEST_F(WeatherFrameGlTest, RainAndSnowCoverTheViewAndDifferInTheirFlakes)
{
    ASSERT_EQ(m_clear.width, kWidth);
    const auto [drops, nextDrops] = DrawWeather(QMRainEffectDefinition(), "weather_rain");
    const auto [flakes, nextFlakes] = DrawWeather(QMSnowEffectDefinition(), "weather_snow");
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        // Each quarter holds many drops and flakes: the weather reaches the view's corners.
        EXPECT_GE(drops.quarters[quarter], 40) << "rain, quarter " << quarter;
        EXPECT_GE(flakes.quarters[quarter], 40) << "snow, quarter " << quarter;
    }
    ASSERT_GT(drops.groups, 0);
    ASSERT_GT(flakes.groups, 0);
    const double dropSize = static_cast<double>(drops.litPixels) / drops.groups;
    const double flakeSize = static_cast<double>(flakes.litPixels) / flakes.groups;
    EXPECT_GT(flakeSize, 1.5 * dropSize) << "drops " << dropSize << " px, flakes " << flakeSize << " px";
    // Flakes fall slowly: most are still where they were a step before; drops have moved on.
    const double dropsKept = StillLit(drops, nextDrops);
    const double flakesKept = StillLit(flakes, nextFlakes);
    EXPECT_LT(dropsKept, 0.3);
    EXPECT_GT(flakesKept, 0.6);
    EXPECT_GT(flakesKept, 2.0 * dropsKept);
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
