// The lighting and shadow post-processes over the recording renderer: their creation into the
// chain, the settings' clamps and what each level changes in the combine quads and the night map,
// the search for target sizes the renderer accepts, the setters without any effect, and the shadow
// effect kept in the chain while shadows are off.
#include "render/world/QMWorldPostProcess.h"

#include "core/static/ServiceSlot.h"
#include "effects/manager/EffectsManager.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/world/SpriteArtEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t kBackWidth = 320;
constexpr uint32_t kBackHeight = 240;

class ChainEffects final : public IWorldViewerEffects
{
public:
    ChainEffects() { manager.Initialize(); }
    EffectsManager* GetEffectsManager() override { return withManager ? &manager : nullptr; }
    PostProcessEffectsManager& Chain() { return *manager.GetPostProcessEffectsManager(); }
    EffectsManager manager;
    bool withManager = true;
};

class ShadowsShell final : public IWorldViewerShell
{
public:
    bool GetShowShadows() override { return shadows; }
    bool shadows = true;
};

NiColorA QuadColour(const NiScreenElements* quad, uint32_t vertex)
{
    const NiColorA* colours = quad->GetModelData()->GetColors();
    return colours != nullptr ? colours[vertex] : NiColorA(-1.0f, -1.0f, -1.0f, -1.0f);
}

class WorldPostProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_renderer = new TestRenderer(kBackWidth, kBackHeight, NiRenderer::CAPS_NONPOW2_TEXT);
        QMSceneGraph::CreateLayers();
    }
    void TearDown() override
    {
        ClearWorldPostProcessEffects();
        m_effects.Chain().RemoveAllEffects();
        QMSceneGraph::DestroyLayers();
        m_renderer = nullptr;
    }

    const WorldPostProcessSettings& Create()
    {
        EXPECT_TRUE(CreateWorldPostProcessEffects());
        return GetWorldPostProcessSettings();
    }

    qm::test::SpriteArtEngine m_engine;
    NiPointer<TestRenderer> m_renderer;
    ChainEffects m_effects;
    ShadowsShell m_shell;
    ScopedService<IWorldViewerEffects> m_effectsSlot{&m_effects};
    ScopedService<IWorldViewerShell> m_shellSlot{&m_shell};
};

TEST_F(WorldPostProcessTest, BothEffectsJoinTheChainShadowFirstOverTheirLayers)
{
    const WorldPostProcessSettings& settings = Create();
    EXPECT_TRUE(settings.created);
    ASSERT_EQ(m_effects.Chain().GetEffectCount(), 2u);
    EXPECT_EQ(m_effects.Chain().GetCapacity(), 2u);
    EXPECT_EQ(m_effects.Chain().GetEffect(0), settings.shadow);
    EXPECT_EQ(m_effects.Chain().GetEffect(1), settings.lighting);
    ASSERT_EQ(settings.shadow->GetInputs().GetEffectiveSize(), 1u);
    EXPECT_EQ(settings.shadow->GetInputs().GetAt(0), QMSceneGraph::GetLayer(QMSceneGraph::kLayerShadows));
    EXPECT_EQ(settings.lighting->GetInputs().GetAt(0), QMSceneGraph::GetLayer(QMSceneGraph::kLayerLights));
    EXPECT_TRUE(settings.shadow->IsActive());
    EXPECT_TRUE(settings.lighting->IsActive());
    // Both targets at the back buffer's size; the world goes into the shadow's scene target.
    EXPECT_EQ(settings.lighting->GetSceneDivisor(), 1u);
    EXPECT_EQ(settings.lighting->GetSceneTarget().textures[0]->GetWidth(), kBackWidth);
    EXPECT_EQ(settings.shadow->GetRenderTarget(), settings.shadow->GetSceneTarget().group);
    EXPECT_EQ(settings.shadow->GetRenderTexture(), settings.shadow->GetSceneTarget().textures[0]);
    EXPECT_FALSE(settings.lighting->GetShowDebug());
    // The module's levels, and the lighting effect got the module's light level.
    EXPECT_FLOAT_EQ(settings.lightLevel, 0.75f);
    EXPECT_FLOAT_EQ(settings.shadowLevel, 0.25f);
    EXPECT_FLOAT_EQ(settings.lighting->GetLightLevel(), 0.75f);
    EXPECT_FLOAT_EQ(settings.shadow->GetShadowLevel(), 0.25f);
    EXPECT_EQ(settings.lighting->GetDebugQuads().GetSize(), 3u);
    EXPECT_EQ(settings.shadow->GetDebugQuads().GetSize(), 2u);
}

TEST_F(WorldPostProcessTest, LightLevelsAreClampedAndRebuildTheCombineQuad)
{
    const WorldPostProcessSettings& settings = Create();
    const std::pair<float, float> cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& [level, expected] : cases)
    {
        SCOPED_TRACE(level);
        settings.lighting->EnsureCombineQuad(m_renderer->GetDefaultRenderTargetGroup());
        ASSERT_NE(settings.lighting->GetCombineQuad(), nullptr);
        SetWorldLightLevel(level);
        EXPECT_FLOAT_EQ(settings.lightLevel, expected);
        EXPECT_EQ(settings.lighting->GetCombineQuad(), nullptr);
        NiScreenElements* quad =
            settings.lighting->EnsureCombineQuad(m_renderer->GetDefaultRenderTargetGroup());
        for (uint32_t vertex = 0; vertex < 4; ++vertex)
            EXPECT_FLOAT_EQ(QuadColour(quad, vertex).a, expected);
    }
}

TEST_F(WorldPostProcessTest, GammaSetsTheGreyOfTheCombineQuad)
{
    const WorldPostProcessSettings& settings = Create();
    const std::pair<float, float> cases[] = {{0.5f, 0.25f}, {1.0f, 0.35f}, {0.0f, 0.15f}, {3.0f, 0.35f}};
    for (const auto& [gamma, grey] : cases)
    {
        SCOPED_TRACE(gamma);
        SetWorldGammaLevel(gamma);
        NiScreenElements* quad =
            settings.lighting->EnsureCombineQuad(m_renderer->GetDefaultRenderTargetGroup());
        const NiColorA colour = QuadColour(quad, 2);
        EXPECT_NEAR(colour.r, grey, 1e-6f);
        EXPECT_NEAR(colour.g, grey, 1e-6f);
        EXPECT_NEAR(colour.b, grey, 1e-6f);
    }
    // The quad carries the scene, the light map and the day map, and its technique and tweaks.
    NiScreenElements* quad = settings.lighting->GetCombineQuad();
    auto* texturing = static_cast<NiTexturingProperty*>(quad->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetBaseMap()->GetTexture(), settings.lighting->GetSceneTarget().textures[0]);
    EXPECT_EQ(texturing->GetBaseMap()->GetClampMode(), NiTexturingProperty::CLAMP_S_CLAMP_T);
    EXPECT_EQ(texturing->GetShaderMap(0)->GetTexture(), settings.lighting->GetSecondTarget().textures[0]);
    EXPECT_EQ(texturing->GetShaderMap(0)->GetFlags(), 0x0100);
    EXPECT_EQ(texturing->GetShaderMap(1)->GetFlags(), 0x3100);
    EXPECT_NE(texturing->GetShaderMap(1)->GetTextureTransform(), nullptr);
    auto* tweaks = NiDynamicCast(NiFloatsExtraData, quad->GetExtraData("Tweaks"));
    ASSERT_NE(tweaks, nullptr);
    EXPECT_EQ(tweaks->GetSize(), 5u);
    auto* technique = NiDynamicCast(NiIntegersExtraData, quad->GetExtraData("Technique"));
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->GetSize(), 3u);
}

TEST_F(WorldPostProcessTest, AShadowLevelOfZeroStopsTheShadowsAndALaterLevelRestartsThem)
{
    const WorldPostProcessSettings& settings = Create();
    SetWorldShadowLevel(0.0f);
    EXPECT_FALSE(settings.shadowsEnabled);
    EXPECT_FALSE(settings.shadow->IsActive());
    EXPECT_FLOAT_EQ(settings.shadow->GetShadowLevel(), 0.25f);
    SetWorldShadowLevel(0.3f);
    EXPECT_TRUE(settings.shadowsEnabled);
    EXPECT_TRUE(settings.shadow->IsActive());
    EXPECT_FLOAT_EQ(settings.shadow->GetShadowLevel(), 0.3f);
    // The combine quad darkens by the level: (0.7, 0.7, 0.7, 1).
    NiScreenElements* quad = settings.shadow->EnsureCombineQuad(m_renderer->GetDefaultRenderTargetGroup());
    EXPECT_NEAR(QuadColour(quad, 0).r, 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(QuadColour(quad, 0).a, 1.0f);
    // The user's switch does the same.
    SetWorldShadowsEnabled(false);
    EXPECT_FALSE(settings.shadow->IsActive());
    SetWorldShadowsEnabled(true);
    EXPECT_TRUE(settings.shadow->IsActive());
}

TEST_F(WorldPostProcessTest, ShadowsOffAtCreationKeepTheEffectsOwnLevel)
{
    m_shell.shadows = false;
    const WorldPostProcessSettings& settings = Create();
    EXPECT_FALSE(settings.shadowsEnabled);
    EXPECT_FALSE(settings.shadow->IsActive());
    EXPECT_FLOAT_EQ(settings.shadow->GetShadowLevel(), 0.4f);
    EXPECT_TRUE(settings.lighting->IsActive());
}

// Shadows off at start, then on, off and on, with the manager's update between: the shadow effect
// stays in the chain, skipped while shadows are off, and the same effect starts each time. Once
// the module lets the effects go, the chain drops the inactive one and keeps the running one.
TEST_F(WorldPostProcessTest, ShadowsOffAtStartThenOnOffOnKeepTheirEffectInTheChain)
{
    m_shell.shadows = false;
    const WorldPostProcessSettings& settings = Create();
    QMShadowPostProcessEffect* const shadow = settings.shadow;
    PostProcessEffect* const lighting = settings.lighting;
    NiRenderTargetGroup* const lightingTarget = lighting->GetRenderTarget();
    const bool steps[] = {false, true, false, true};
    for (const bool on : steps)
    {
        SCOPED_TRACE(on);
        SetWorldShadowsEnabled(on);
        m_effects.manager.Update(16);
        EXPECT_EQ(m_effects.Chain().GetEffectCount(), 2u);
        EXPECT_EQ(m_effects.Chain().GetEffect(0), shadow);
        EXPECT_EQ(shadow->IsActive(), on);
        // The world goes into the shadow's target while shadows are on, else into the lighting's.
        ASSERT_TRUE(m_renderer->BeginFrame());
        m_effects.Chain().BeginFrame();
        EXPECT_EQ(m_renderer->GetCurrentRenderTargetGroup(), on ? shadow->GetRenderTarget() : lightingTarget);
        m_renderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_renderer->EndFrame());
        EXPECT_TRUE(m_renderer->DisplayFrame());
    }
    SetWorldShadowsEnabled(false);
    ClearWorldPostProcessEffects();
    m_effects.manager.Update(16);
    ASSERT_EQ(m_effects.Chain().GetEffectCount(), 1u);
    EXPECT_EQ(m_effects.Chain().GetEffect(0), lighting);
}

TEST_F(WorldPostProcessTest, NightSightChangesTheNightMapOnlyToOrFromZero)
{
    const WorldPostProcessSettings& settings = Create();
    SetWorldNightSightLevel(0.2f);
    const NiPointer<NiScreenElements> first = settings.lighting->EnsureNightMapQuad();
    ASSERT_NE(first, nullptr);
    SetWorldNightSightLevel(0.5f);
    EXPECT_EQ(settings.lighting->GetNightMapQuad(), first);
    EXPECT_FLOAT_EQ(settings.lighting->GetNightSightLevel(), 0.5f);
    SetWorldNightSightLevel(0.0f);
    EXPECT_EQ(settings.lighting->GetNightMapQuad(), nullptr);
    SetWorldNightSightLevel(4.0f);
    EXPECT_FLOAT_EQ(settings.nightSightLevel, 1.0f);
}

TEST_F(WorldPostProcessTest, WithoutAChainTheSettingsAreKeptAndNoEffectIsMade)
{
    m_effects.withManager = false;
    const WorldPostProcessSettings& settings = Create();
    EXPECT_TRUE(settings.created);
    EXPECT_EQ(settings.lighting, nullptr);
    EXPECT_EQ(settings.shadow, nullptr);
    SetWorldLightLevel(0.3f);
    SetWorldGammaLevel(2.0f);
    SetWorldNightSightLevel(0.5f);
    SetWorldShadowLevel(0.0f);
    EXPECT_FLOAT_EQ(settings.lightLevel, 0.3f);
    EXPECT_FLOAT_EQ(settings.gammaLevel, 1.0f);
    EXPECT_FLOAT_EQ(settings.nightSightLevel, 0.5f);
    EXPECT_FALSE(settings.shadowsEnabled);
}

// A lighting effect whose renderer refuses targets wider than a limit, and records each size asked.
class LimitedLighting final : public QMLightingPostProcessEffect
{
public:
    explicit LimitedLighting(uint32_t limit) : m_limit(limit) {}
    bool CreateRenderTarget(uint32_t width, uint32_t height, const NiTexture::FormatPrefs& prefs,
                            RenderTargetRecord& record, uint32_t count) override
    {
        asked.emplace_back(width, height);
        return width <= m_limit &&
               QMLightingPostProcessEffect::CreateRenderTarget(width, height, prefs, record, count);
    }
    std::vector<std::pair<uint32_t, uint32_t>> asked;

private:
    uint32_t m_limit;
};

TEST_F(WorldPostProcessTest, TargetsShrinkToTheLargestFractionTheRendererAccepts)
{
    struct Case
    {
        uint32_t limit;
        uint32_t divisor;
    };
    const Case cases[] = {{kBackWidth, 1}, {kBackWidth / 2, 2}, {kBackWidth / 2 - 1, 3}, {kBackWidth / 7, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limit);
        LimitedLighting effect(c.limit);
        ASSERT_TRUE(effect.Initialize());
        EXPECT_EQ(effect.GetSceneDivisor(), c.divisor);
        EXPECT_EQ(effect.GetSecondDivisor(), c.divisor);
        EXPECT_EQ(effect.GetSceneTarget().textures[0]->GetWidth(), kBackWidth / c.divisor);
        EXPECT_EQ(effect.GetSceneTarget().textures[0]->GetHeight(), kBackHeight / c.divisor);
        // Each target searched on its own, from the full size down.
        ASSERT_EQ(effect.asked.size(), 2u * c.divisor);
        EXPECT_EQ(effect.asked[0], std::make_pair(kBackWidth, kBackHeight));
        effect.Start(0.0f, false);
        EXPECT_TRUE(effect.IsActive());
    }
}

TEST_F(WorldPostProcessTest, ARendererThatAcceptsNoTargetStopsTheSearchAtOneByOne)
{
    m_renderer->SetRenderedTextureResult(false);
    LimitedLighting effect(kBackWidth);
    EXPECT_FALSE(effect.Initialize());
    ASSERT_FALSE(effect.asked.empty());
    EXPECT_EQ(effect.asked.back(), std::make_pair(1u, 1u));
    // Every divisor up to the first that gives 1 x 1 (320 / 161 and 240 / 161), once; the second
    // target is not searched without the first.
    EXPECT_EQ(effect.asked.size(), 161u);
    EXPECT_EQ(effect.GetSceneDivisor(), 0u);
    EXPECT_FALSE(effect.HasTargets());
    effect.Start(0.0f, false);
    EXPECT_FALSE(effect.IsActive());
    // Drawn anyway, it draws nothing.
    const size_t draws = m_renderer->GetDraws().size();
    effect.Render(nullptr, m_renderer->GetDefaultRenderTargetGroup(), nullptr);
    EXPECT_EQ(m_renderer->GetDraws().size(), draws);
}
} // namespace
