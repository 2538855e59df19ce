// The weather: the server's kinds in sequence (the first rain ignored until a clear, replacement,
// ignored kinds, the end), rain and snow scenes in the effects layer carried by the player's
// effects component, and the missing scenes (an invisible rain, no snow).
#include "GameEffectsTestKit.h"

#include "effects/game/EffectNifCache.h"
#include "effects/game/QMRainEffect.h"
#include "effects/game/QMSnowEffect.h"
#include "effects/game/WeatherEffects.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/particles/NiParticleLibrary.h"
#include "render/components/QMObjectComponentEffects.h"
#include "render/world/QMSceneGraph.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tools/datalib/EffectSceneWriter.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace weathereffects
{
constexpr uint32_t kPlayer = 7;
constexpr int32_t kEffectLayer = 7;

class WeatherEffectsTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        NiAnimationLibrary::StaticSetup();
        NiParticleLibrary::StaticSetup();
        NiInit(nullptr);
        QMSceneGraph::CreateLayers();
        ResetWeather();
        m_player = std::make_shared<QMObject>();
        m_player->SetId(kPlayer);
        m_player->SetPosition({100, 200, 0});
        m_effects = std::make_shared<QMObjectComponentEffects>();
        m_effects->Attach(m_player, nullptr);
        m_player->AddComponent(kComponentEffects, m_effects);
        world.objects[kPlayer] = m_player;
        world.playerId = kPlayer;
    }
    void TearDown() override
    {
        ResetWeather();
        m_effects->Detach();
        GameEffectsTest::TearDown();
        ClearEffectNifCache();
        QMSceneGraph::DestroyLayers();
        NiShutdown();
    }
    void WriteScene(const char* name)
    {
        const std::vector<uint8_t> bytes = WriteEffectScene(EffectSceneRecipe());
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(m_folder.Folder().WriteFile(std::string("Data/Effects/") + name, bytes));
    }
    static size_t EffectLayerChildren()
    {
        const NiPointer<NiNode> layer = QMSceneGraph::GetLayer(kEffectLayer);
        return layer != nullptr ? layer->GetChildCount() : 0;
    }

    ScopedWorkingFolder m_folder;
    ScopedFakeObjectWorld m_objectWorld;
    std::shared_ptr<QMObject> m_player;
    std::shared_ptr<QMObjectComponentEffects> m_effects;
};

TEST_F(WeatherEffectsTest, TheServersKindsInSequence)
{
    WriteScene(QMRainEffect::kSceneName);
    WriteScene(QMSnowEffect::kSceneName);
    enum Falls
    {
        kNothing,
        kRain,
        kSnow,
    };
    const struct
    {
        int32_t kind;
        int32_t current;
        Falls falls;
        bool replaced;
    } steps[] = {
        // Kind 0 is the current one at start: ignored.
        {0, 0, kNothing, false},
        {1, 1, kRain, true},
        {0, 0, kRain, true},
        // The current kind again, and kinds of 4 and above, change nothing.
        {0, 0, kRain, false},
        {255, 0, kRain, false},
        {4, 0, kRain, false},
        {2, 2, kSnow, true},
        {3, 3, kRain, true},
        // Negative kinds only end it.
        {-1, -1, kNothing, true},
        {-5, -5, kNothing, false},
        {3, 3, kRain, true},
    };
    std::shared_ptr<IQMEffect> previous;
    for (const auto& step : steps)
    {
        SetWeather(step.kind);
        EXPECT_EQ(GetCurrentWeather(), step.current) << step.kind;
        const std::shared_ptr<IQMEffect> now = GetWeatherEffect();
        switch (step.falls)
        {
        case kNothing:
            EXPECT_EQ(now, nullptr) << step.kind;
            break;
        case kRain:
            EXPECT_NE(std::dynamic_pointer_cast<QMRainEffect>(now), nullptr) << step.kind;
            break;
        case kSnow:
            EXPECT_NE(std::dynamic_pointer_cast<QMSnowEffect>(now), nullptr) << step.kind;
            break;
        }
        if (now != nullptr)
        {
            // Registered, carried by the player and playing.
            EXPECT_TRUE(IsActiveEffect(now.get())) << step.kind;
            EXPECT_FALSE(now->IsFinished()) << step.kind;
            EXPECT_NE(std::find(m_effects->GetEffects().begin(), m_effects->GetEffects().end(), now),
                      m_effects->GetEffects().end())
                << step.kind;
        }
        EXPECT_EQ(now != previous, step.replaced) << step.kind;
        if (step.replaced && previous != nullptr)
        {
            // The one it replaced stopped and leaves at the next frame.
            EXPECT_TRUE(previous->IsFinished()) << step.kind;
        }
        TickActiveEffects(0.1f);
        if (previous != nullptr && step.replaced)
        {
            EXPECT_FALSE(IsActiveEffect(previous.get())) << step.kind;
        }
        previous = now;
    }
    // The player placed anew clears it.
    ClearWeather();
    EXPECT_EQ(GetCurrentWeather(), -1);
    EXPECT_EQ(GetWeatherEffect(), nullptr);
    EXPECT_TRUE(previous->IsFinished());
}

TEST_F(WeatherEffectsTest, RainFallsInTheEffectLayerBelowThePlayerAndLoopsEveryTwoSeconds)
{
    WriteScene(QMRainEffect::kSceneName);
    ClearWeather();
    SetWeather(0);
    const auto rain = std::dynamic_pointer_cast<QMRainEffect>(GetWeatherEffect());
    ASSERT_NE(rain, nullptr);
    ASSERT_NE(rain->GetNode(), nullptr);
    EXPECT_EQ(rain->GetNode()->GetParent(), QMSceneGraph::GetLayer(kEffectLayer));
    // Placed 1.4 below the player's anchor.
    const NiPoint3 anchor = QMObjectComponentEffects::GetEffectAnchor(*m_player);
    EXPECT_EQ(rain->GetNode()->GetTranslate(), anchor + NiPoint3(0.0f, -1.4f, 0.0f));
    EXPECT_EQ(rain->GetPosition(), anchor);

    const size_t children = EffectLayerChildren();
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(rain->Update(0.5f));
    EXPECT_FLOAT_EQ(rain->GetElapsed(), 2.5f);
    // Moving the player moves the rain.
    m_player->SetPosition({101, 200, 0});
    EXPECT_EQ(rain->GetPosition(), QMObjectComponentEffects::GetEffectAnchor(*m_player));

    ClearWeather();
    EXPECT_TRUE(rain->IsFinished());
    TickActiveEffects(0.1f);
    EXPECT_FALSE(IsActiveEffect(rain.get()));
    EXPECT_EQ(rain->GetNode(), nullptr);
    EXPECT_EQ(EffectLayerChildren(), children - 1);
}

TEST_F(WeatherEffectsTest, AMissingRainSceneFailsItsUpdatesButStopsAndAMissingSnowSceneMakesNothing)
{
    ClearWeather();
    SetWeather(1);
    const auto rain = std::dynamic_pointer_cast<QMRainEffect>(GetWeatherEffect());
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->GetNode(), nullptr);
    EXPECT_FALSE(rain->Update(0.1f));
    EXPECT_FALSE(rain->IsFinished());
    rain->Stop();
    EXPECT_TRUE(rain->IsFinished());
    // Stopped, it no longer asks for its scene.
    EXPECT_TRUE(rain->Update(0.1f));

    SetWeather(2);
    EXPECT_EQ(GetCurrentWeather(), 2);
    EXPECT_EQ(GetWeatherEffect(), nullptr);

    // Without a player, or one without an effects component, nothing falls but the kind is kept.
    world.playerId = 0;
    SetWeather(3);
    EXPECT_EQ(GetCurrentWeather(), 3);
    EXPECT_EQ(GetWeatherEffect(), nullptr);
}

TEST_F(WeatherEffectsTest, SnowPlaysItsSceneWithoutWrappingItsTime)
{
    WriteScene(QMSnowEffect::kSceneName);
    ClearWeather();
    SetWeather(2);
    const auto snow = std::dynamic_pointer_cast<QMSnowEffect>(GetWeatherEffect());
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(snow->GetType(), 14);
    EXPECT_EQ(snow->GetNode()->GetParent(), QMSceneGraph::GetLayer(kEffectLayer));
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_TRUE(snow->Update(0.5f));
    EXPECT_FLOAT_EQ(snow->GetSceneTime(), 3.0f);
    EXPECT_TRUE(snow->Shutdown());
    EXPECT_TRUE(snow->IsFinished());
    EXPECT_EQ(snow->GetNode(), nullptr);
}
} // namespace weathereffects
