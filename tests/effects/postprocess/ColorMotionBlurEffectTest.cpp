// The colour and motion-blur effects on the recording renderer, and the post-process manager's
// creation by kind: the colour technique, the colour target kept over a reset, the motion blur's
// history copies and its endless run.
#include "effects/framework/EffectKind.h"
#include "effects/postprocess/BloomPostProcessEffect.h"
#include "effects/postprocess/ColorPostProcessEffect.h"
#include "effects/postprocess/HDRBloomPostProcessEffect.h"
#include "effects/postprocess/MotionBlurPostProcessEffect.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace
{
int32_t TechniqueOf(const NiScreenElements* quad, uint32_t entry = 0)
{
    const auto* list =
        quad != nullptr ? NiDynamicCast(NiIntegersExtraData, quad->GetExtraData("Technique")) : nullptr;
    return list != nullptr ? list->GetValue(entry) : -1;
}

class ColorMotionBlurTest : public ::testing::Test
{
protected:
    ColorMotionBlurTest()
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        m_renderer = new TestRenderer(128, 64, NiRenderer::CAPS_NONPOW2_TEXT);
    }
    ~ColorMotionBlurTest() override
    {
        m_renderer = nullptr;
        NiShutdown();
    }

    void DrawInto(PostProcessEffect& effect)
    {
        ASSERT_TRUE(m_renderer->BeginFrame());
        effect.Render(nullptr, m_renderer->GetDefaultRenderTargetGroup(), nullptr);
        EXPECT_EQ(m_renderer->GetCurrentRenderTargetGroup(), m_renderer->GetDefaultRenderTargetGroup());
        m_renderer->EndUsingRenderTargetGroup();
        ASSERT_TRUE(m_renderer->EndFrame());
        ASSERT_TRUE(m_renderer->DisplayFrame());
    }

    NiPointer<TestRenderer> m_renderer;
};

TEST_F(ColorMotionBlurTest, TheColourTechniqueIsSetBeforeOrAfterThePassQuadAndEightIsIgnored)
{
    ColorPostProcessEffectPtr colour = new ColorPostProcessEffect;
    EXPECT_EQ(colour->GetColorTechnique(), 5);
    ASSERT_TRUE(colour->Initialize());
    colour->SetColorTechnique(7);
    colour->SetColorTechnique(8);
    EXPECT_EQ(colour->GetColorTechnique(), 7);
    m_renderer->SetBackgroundColor(NiColorA(0.25f, 0.5f, 0.75f, 1.0f));
    DrawInto(*colour);
    EXPECT_EQ(TechniqueOf(colour->GetOutput().quad), 7);
    for (uint32_t entry = 1; entry < 6; ++entry)
    {
        EXPECT_EQ(TechniqueOf(colour->GetOutput().quad, entry), 0) << entry;
    }
    colour->SetColorTechnique(6);
    EXPECT_EQ(TechniqueOf(colour->GetOutput().quad), 6);
    colour->SetColorTechnique(9);
    EXPECT_EQ(TechniqueOf(colour->GetOutput().quad), 6);
    // The destination was cleared with the renderer's own background colour and the pass drawn.
    ASSERT_FALSE(m_renderer->GetClears().empty());
    EXPECT_EQ(m_renderer->GetClears().back().first, 1u);
    EXPECT_EQ(m_renderer->GetClears().back().second, NiColorA(0.25f, 0.5f, 0.75f, 1.0f));
    ASSERT_FALSE(m_renderer->GetDraws().empty());
    EXPECT_EQ(m_renderer->GetDraws().back().object, colour->GetOutput().quad);
    const auto* texturing =
        NiDynamicCast(NiTexturingProperty, colour->GetOutput().quad->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetBaseMap()->GetTexture(), colour->GetRenderTexture());
}

TEST_F(ColorMotionBlurTest, TheColourEffectKeepsItsTargetsOverAReset)
{
    ColorPostProcessEffectPtr colour = new ColorPostProcessEffect;
    ASSERT_TRUE(colour->Initialize());
    DrawInto(*colour);
    NiTexture* const scene = colour->GetRenderTexture();
    const NiScreenElements* const quad = colour->GetOutput().quad;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetWidth(), 128u);
    EXPECT_EQ(colour->GetRenderTarget(), colour->GetScene().group);
    EXPECT_EQ(colour->GetDebugQuads().GetEffectiveSize(), 2u);
    colour->OnDeviceReset();
    EXPECT_EQ(colour->GetRenderTexture(), scene);
    EXPECT_EQ(colour->GetOutput().quad, quad);
}

TEST_F(ColorMotionBlurTest, TheFirstFrameAfterStartCopiesTheCurrentFrameIntoTheHistory)
{
    MotionBlurPostProcessEffectPtr blur = new MotionBlurPostProcessEffect;
    ASSERT_TRUE(blur->Initialize());
    ASSERT_NE(blur->GetCurrentTexture(), nullptr);
    ASSERT_NE(blur->GetHistoryTexture(), nullptr);
    EXPECT_EQ(blur->GetRenderTexture(), nullptr);
    EXPECT_EQ(TechniqueOf(blur->GetQuad()), 9);
    EXPECT_EQ(TechniqueOf(blur->GetQuad(), 5), 1);
    EXPECT_EQ(blur->GetQuad()->GetExtraData("Tweaks"), nullptr);
    blur->Start(2.0f, false);
    EXPECT_TRUE(blur->IsFirstFrame());

    const Ni2DBuffer* const current = blur->GetCurrentTexture()->GetBuffer();
    const Ni2DBuffer* const history = blur->GetHistoryTexture()->GetBuffer();
    const Ni2DBuffer* const back = m_renderer->GetDefaultRenderTargetGroup()->GetBuffer(0);
    using Copies = std::vector<std::pair<const Ni2DBuffer*, const Ni2DBuffer*>>;
    const Copies first = {{current, history}, {back, history}};
    const Copies later = {{back, history}};
    for (const Copies* expected : {&first, &later, &later})
    {
        const size_t before = m_renderer->GetFastCopies().size();
        DrawInto(*blur);
        EXPECT_EQ(Copies(m_renderer->GetFastCopies().begin() + static_cast<std::ptrdiff_t>(before),
                         m_renderer->GetFastCopies().end()),
                  *expected);
        EXPECT_FALSE(blur->IsFirstFrame());
        EXPECT_EQ(m_renderer->GetDraws().back().object, blur->GetQuad());
        // The destination is cleared whole before the blend.
        EXPECT_EQ(m_renderer->GetClears().back().first, 7u);
    }
    blur->Start(0.0f, false);
    EXPECT_TRUE(blur->IsFirstFrame());
}

TEST_F(ColorMotionBlurTest, MotionBlurRunsUntilStoppedWhateverItsSeconds)
{
    MotionBlurPostProcessEffectPtr blur = new MotionBlurPostProcessEffect;
    ASSERT_TRUE(blur->Initialize());
    EXPECT_FALSE(blur->Start(2.0f, false));
    EXPECT_EQ(blur->GetDuration(), 0u);
    blur->Update(2500);
    blur->Update(60000);
    EXPECT_TRUE(blur->IsActive());
    blur->Stop();
    EXPECT_FALSE(blur->IsActive());
}

TEST_F(ColorMotionBlurTest, TheManagerCreatesTheFourKindsInitialisedButNotStarted)
{
    PostProcessEffectsManagerPtr chain = new PostProcessEffectsManager;
    struct Case
    {
        int32_t kind;
        bool (*isKind)(PostProcessEffect*);
    };
    const Case cases[] = {{kBloomEffect, [](PostProcessEffect* e)
                           { return dynamic_cast<BloomPostProcessEffect*>(e) != nullptr; }},
                          {kHDRBloomEffect, [](PostProcessEffect* e)
                           { return dynamic_cast<HDRBloomPostProcessEffect*>(e) != nullptr; }},
                          {kColorEffect, [](PostProcessEffect* e)
                           { return dynamic_cast<ColorPostProcessEffect*>(e) != nullptr; }},
                          {kMotionBlurEffect, [](PostProcessEffect* e)
                           { return dynamic_cast<MotionBlurPostProcessEffect*>(e) != nullptr; }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        int32_t status = 42;
        PostProcessEffect* effect = chain->CreateEffect(c.kind, status);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(c.isKind(effect));
        EXPECT_FALSE(effect->IsActive());
        EXPECT_EQ(effect->GetWidth(), 128u);
        EXPECT_EQ(chain->GetEffect(chain->GetEffectCount() - 1), effect);
    }
    for (int32_t kind : {-1, 0, 1, 2, 7})
    {
        int32_t status = 42;
        EXPECT_EQ(chain->CreateEffect(kind, status), nullptr) << kind;
        EXPECT_EQ(status, 1) << kind;
    }
    EXPECT_EQ(chain->GetEffectCount(), 4u);
    // Never started, they leave at the next update.
    chain->Update(16);
    EXPECT_EQ(chain->GetEffectCount(), 0u);
}
} // namespace
