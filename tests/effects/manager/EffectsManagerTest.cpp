// The effects manager: its post-process and dynamic-effects managers' life, the update it passes
// on, and the by-kind requests, before and after its initialisation.
#include "effects/manager/EffectsManager.h"

#include "effects/framework/Effect.h"
#include "effects/framework/EffectKind.h"
#include "effects/framework/EffectsGlobals.h"
#include "engine/core/NiInit.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/effects/postprocess/LoggingPostProcessEffect.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using effecttest::ChainRecord;
using effecttest::LoggingEffect;

class EffectsManagerTest : public ::testing::Test
{
protected:
    EffectsManagerTest()
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        m_renderer = new TestRenderer(64, 64);
    }
    ~EffectsManagerTest() override
    {
        m_renderer = nullptr;
        NiShutdown();
    }

    NiPointer<TestRenderer> m_renderer;
    ChainRecord m_record;
};

TEST_F(EffectsManagerTest, BeforeItsInitialisationTheManagerHoldsNothingAndDoesNothing)
{
    EffectsManager manager;
    EXPECT_EQ(manager.GetPostProcessEffectsManager(), nullptr);
    manager.Update(16);
    manager.ReinitializePostProcessEffects();
    manager.SetVisible(kPostProcessEffects, false);
    EXPECT_FALSE(manager.IsVisible(kPostProcessEffects));
    for (int32_t kind = kEmitterEffect; kind <= kMotionBlurEffect; ++kind)
    {
        SCOPED_TRACE(kind);
        int32_t status = 42;
        EXPECT_EQ(manager.CreateEffect(kind, "fire", status), nullptr);
        EXPECT_FALSE(manager.UnloadEffectResource(kind, "fire"));
    }
}

TEST_F(EffectsManagerTest, InitialisationMakesTheChainAndReleasingLetsItGo)
{
    EffectsManager manager;
    ASSERT_TRUE(manager.Initialize());
    PostProcessEffectsManagerPtr chain = manager.GetPostProcessEffectsManager();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetRefCount(), 2u);
    // Initialised again: a new chain takes the old one's place.
    ASSERT_TRUE(manager.Initialize());
    EXPECT_NE(manager.GetPostProcessEffectsManager(), chain);
    EXPECT_EQ(chain->GetRefCount(), 1u);
    manager.ReleaseManagers();
    EXPECT_EQ(manager.GetPostProcessEffectsManager(), nullptr);
}

TEST_F(EffectsManagerTest, UnloadingAnswersForTheBloomHdrAndColourKindsOnly)
{
    EffectsManager manager;
    ASSERT_TRUE(manager.Initialize());
    const bool expected[] = {false, false, false, true, true, true, false, false};
    for (int32_t kind = 0; kind <= 7; ++kind)
    {
        SCOPED_TRACE(kind);
        EXPECT_EQ(manager.UnloadEffectResource(kind, "glow"), expected[kind]);
    }
}

TEST_F(EffectsManagerTest, OnlyThePostProcessKindsCreateAnEffect)
{
    EffectsManager manager;
    int32_t status = 42;
    EXPECT_EQ(manager.CreateEffect(kColorEffect, "tint", status), nullptr);
    ASSERT_TRUE(manager.Initialize());
    std::string message;
    for (int32_t kind = -1; kind <= 7; ++kind)
    {
        SCOPED_TRACE(kind);
        status = 42;
        const bool postProcess = kind >= kBloomEffect && kind <= kMotionBlurEffect;
        Effect* effect = manager.CreateEffect(kind, "fire", status);
        EXPECT_EQ(effect != nullptr, postProcess);
        if (postProcess)
        {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(manager.GetPostProcessEffectsManager()->GetEffect(
                          manager.GetPostProcessEffectsManager()->GetEffectCount() - 1),
                      effect);
        }
        // Only a trail loads from any name (its file missing, as a group of defaults); the
        // particle script does not exist.
        EXPECT_EQ(manager.LoadEffectResource(kind, "Data/Effects/fire.ems", message),
                  kind == kWeaponTrailEffect);
    }
    EXPECT_EQ(manager.GetPostProcessEffectsManager()->GetEffectCount(), 4u);
}

TEST_F(EffectsManagerTest, TheUpdateTheVisibilityAndTheResetReachTheChain)
{
    EffectsManager manager;
    ASSERT_TRUE(manager.Initialize());
    PostProcessEffectsManager* chain = manager.GetPostProcessEffectsManager();
    auto* brief = new LoggingEffect("brief", m_record);
    ASSERT_TRUE(brief->Initialize());
    brief->Start(2.5f, false);
    chain->AddEffect(brief);
    NiPointer<LoggingEffect> lasting = new LoggingEffect("lasting", m_record);
    ASSERT_TRUE(lasting->Initialize());
    lasting->Start(0.0f, false);
    chain->AddEffect(lasting);

    manager.ReinitializePostProcessEffects();
    EXPECT_EQ(brief->resets, 1);
    EXPECT_EQ(lasting->resets, 1);
    manager.Update(2499);
    EXPECT_EQ(chain->GetEffectCount(), 2u);
    manager.Update(1);
    ASSERT_EQ(chain->GetEffectCount(), 1u);
    EXPECT_EQ(chain->GetEffect(0), lasting);

    EXPECT_TRUE(manager.IsVisible(kPostProcessEffects));
    EXPECT_TRUE(manager.IsVisible(kEmitterEffect));
    manager.SetVisible(kPostProcessEffects, false);
    EXPECT_FALSE(chain->IsEnabled());
    EXPECT_FALSE(manager.IsVisible(kPostProcessEffects));
    EXPECT_TRUE(manager.IsVisible(kEmitterEffect));
    manager.SetVisible(kEmitterEffect, false);
    EXPECT_FALSE(manager.IsVisible(kEmitterEffect));
    EXPECT_FALSE(chain->IsEnabled());
}

TEST_F(EffectsManagerTest, TheParticleKindReachesTheParticleManager)
{
    EffectsManager manager;
    uint32_t emitters = 7;
    uint32_t running = 7;
    uint32_t live = 7;
    manager.GetParticleStatistics(emitters, running, live);
    EXPECT_EQ(emitters + running + live, 0u);
    EXPECT_EQ(manager.GetParticleRoot(), nullptr);
    ASSERT_TRUE(manager.Initialize());
    ParticleSystemManager* const particles = manager.GetParticleSystemManager();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(manager.GetParticleRoot(), particles->GetRoot());
    EXPECT_EQ(GetEffectsParticleManager(), particles);

    int32_t status = 42;
    EXPECT_EQ(manager.CreateEffect(kEmitterEffect, "fire", status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(manager.UnloadEffectResource(kEmitterEffect, "fire"));

    manager.Update(100);
    EXPECT_FLOAT_EQ(particles->GetClock(), 0.1f);
    manager.SetParticlesEnabled(kEmitterEffect, false);
    manager.Update(100);
    EXPECT_FLOAT_EQ(particles->GetClock(), 0.1f);
    EXPECT_EQ(GetEffectsFrameMilliseconds(), 100u);
    // Another kind leaves the flag alone.
    manager.SetParticlesEnabled(kPostProcessEffects, true);
    EXPECT_FALSE(particles->IsEnabled());

    manager.SetGravityScale(0.0f, 0.5f, -1.0f);
    EXPECT_EQ(GetEffectsGravityScale().y, 0.5f);
    EXPECT_EQ(GetEffectsGravityScale().z, -1.0f);
    SetEffectsGravityScale(NiPoint3{0.0f, 0.0f, 0.0f});
    manager.ReleaseManagers();
    EXPECT_EQ(manager.GetParticleSystemManager(), nullptr);
    EXPECT_EQ(GetEffectsParticleManager(), nullptr);
}

TEST_F(EffectsManagerTest, TheTrailKindReachesTheDynamicEffectsManager)
{
    EffectsManager manager;
    std::string message;
    int32_t status = 42;
    EXPECT_FALSE(manager.LoadEffectResource(kWeaponTrailEffect, "Data/Effects/Trails/Cut.xml", message));
    EXPECT_EQ(manager.CreateEffect(kWeaponTrailEffect, "CUT", status), nullptr);
    EXPECT_EQ(manager.GetDynamicEffectsRoot(), nullptr);
    manager.ClearDynamicEffects();

    ASSERT_TRUE(manager.Initialize());
    DynamicEffectsManagerPtr dynamic = manager.GetDynamicEffectsManager();
    ASSERT_NE(dynamic, nullptr);
    ASSERT_NE(manager.GetDynamicEffectsRoot(), nullptr);
    EXPECT_EQ(manager.GetDynamicEffectsRoot(), dynamic->GetRoot());

    EXPECT_EQ(manager.CreateEffect(kWeaponTrailEffect, "cut", status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(manager.LoadEffectResource(kWeaponTrailEffect, "Data/Effects/Trails/Cut.xml", message));
    EXPECT_TRUE(message.empty());
    NiPointer<Effect> effect = manager.CreateEffect(kWeaponTrailEffect, "cut", status);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(effect->GetRTTI()->GetName(), "WeaponTrailEffect");
    // Trails are dropped only all together.
    EXPECT_FALSE(manager.UnloadEffectResource(kWeaponTrailEffect, "cut"));
    EXPECT_EQ(dynamic->GetGroupCount(), 1u);

    manager.Update(125);
    manager.Update(125);
    EXPECT_FLOAT_EQ(dynamic->GetClock(), 0.25f);
    manager.ClearDynamicEffects();
    EXPECT_EQ(dynamic->GetGroupCount(), 0u);
    EXPECT_EQ(manager.CreateEffect(kWeaponTrailEffect, "cut", status), nullptr);

    // Initialised again: a new dynamic manager takes the old one's place.
    ASSERT_TRUE(manager.Initialize());
    EXPECT_NE(manager.GetDynamicEffectsManager(), dynamic);
    EXPECT_EQ(dynamic->GetRefCount(), 1u);
    manager.ReleaseManagers();
    EXPECT_EQ(manager.GetDynamicEffectsManager(), nullptr);
    EXPECT_EQ(manager.GetDynamicEffectsRoot(), nullptr);
}
} // namespace
