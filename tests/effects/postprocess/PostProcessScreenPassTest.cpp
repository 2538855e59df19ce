// The screen passes over the Direct3D 9 renderer on the recording device: a pass quad's content,
// a clipped pass leaving the scissor test off, the output group staying in use while every other
// pass ends its group, and a pass into a target that was not made drawing nothing.
#include "effects/postprocess/PostProcessEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace
{
// Two targets and the passes between them, driven by the test.
class TwoTargetEffect final : public PostProcessEffect
{
public:
    bool Initialize() override
    {
        PostProcessEffect::Initialize();
        CreateRenderTarget(m_width, m_height, NiTexture::FormatPrefs(), source, 1);
        CreateRenderTarget(m_width / 2, m_height / 2, NiTexture::FormatPrefs(), middle, 1);
        return true;
    }
    NiRenderTargetGroup* GetRenderTarget() override { return source.group; }
    NiTexture* GetRenderTexture() override { return source.textures[0]; }
    void Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture*) override
    {
        m_output.group = destination;
        RenderPass(middle);
        DrawFinalPass();
    }
    void ReleaseResources() override
    {
        ReleaseRenderTarget(source);
        ReleaseRenderTarget(middle);
        ReleaseRenderTarget(m_output);
    }
    void CreateDebugQuads() override {}

    void BuildPasses(NiTexture* extra)
    {
        CreatePassQuad(source, middle, nullptr, 2, extra, {0, 11, 12, 13, 14, 15});
        CreatePassQuad(middle, m_output, nullptr, 4, nullptr, {});
    }
    void Pass(RenderTargetRecord& record) { RenderPass(record); }
    RenderTargetRecord& Output() { return m_output; }

    RenderTargetRecord source;
    RenderTargetRecord middle;
};

class PostProcessScreenPassTest : public dx9test::DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
        m_effect = new TwoTargetEffect;
        ASSERT_TRUE(m_effect->Initialize());
        ASSERT_NE(m_effect->middle.group, nullptr);
    }
    void TearDown() override
    {
        m_effect = nullptr;
        DX9RendererTest::TearDown();
    }

    NiPointer<TwoTargetEffect> m_effect;
};

TEST_F(PostProcessScreenPassTest, APassQuadSamplesTheSourceWithItsListsAndDropsTheScissor)
{
    m_effect->middle.scissor = std::make_unique<std::array<int32_t, 4>>(std::array<int32_t, 4>{0, 0, 8, 8});
    m_effect->SetTweak(3, 0.25f);
    m_effect->BuildPasses(m_effect->source.textures[0]);
    EXPECT_EQ(m_effect->middle.scissor, nullptr);
    NiScreenElements* quad = m_effect->middle.quad;
    ASSERT_NE(quad, nullptr);
    const auto* texturing = NiDynamicCast(NiTexturingProperty, quad->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetApplyMode(), NiTexturingProperty::APPLY_REPLACE);
    EXPECT_EQ(texturing->GetBaseMap()->GetTexture(), m_effect->source.textures[0]);
    EXPECT_EQ(texturing->GetBaseMap()->GetClampMode(), NiTexturingProperty::CLAMP_S_CLAMP_T);
    ASSERT_EQ(texturing->GetShaderMapCount(), 1u);
    EXPECT_EQ(texturing->GetShaderMap(0)->GetTexture(), m_effect->source.textures[0]);
    const auto* technique = NiDynamicCast(NiIntegersExtraData, quad->GetExtraData("Technique"));
    ASSERT_NE(technique, nullptr);
    ASSERT_EQ(technique->GetSize(), 6u);
    const int32_t expected[] = {2, 11, 12, 13, 14, 15};
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(technique->GetValue(i), expected[i]) << i;
    }
    const auto* tweaks = NiDynamicCast(NiFloatsExtraData, quad->GetExtraData("Tweaks"));
    ASSERT_NE(tweaks, nullptr);
    ASSERT_EQ(tweaks->GetSize(), 5u);
    EXPECT_EQ(tweaks->GetValue(3), 0.25f);
    // A source without texture 0 gives a quad without a base texture.
    m_effect->middle.quad = nullptr;
    m_effect->BuildPasses(nullptr);
    EXPECT_NE(m_effect->middle.quad, nullptr);
}

TEST_F(PostProcessScreenPassTest, AClippedPassLeavesTheScissorTestOff)
{
    m_effect->BuildPasses(nullptr);
    m_effect->middle.scissor = std::make_unique<std::array<int32_t, 4>>(std::array<int32_t, 4>{2, 3, 40, 30});
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    Log().Clear();
    m_effect->Pass(m_effect->middle);
    const std::vector<std::string> rects = Calls("SetScissorRect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NE(rects[0].find("2, 3, 40, 30"), std::string::npos) << rects[0];
    std::vector<std::string> scissorStates;
    for (const std::string& call : Calls("SetRenderState"))
    {
        if (call.rfind("SetRenderState(174,", 0) == 0)
        {
            scissorStates.push_back(call);
        }
    }
    ASSERT_EQ(scissorStates.size(), 2u);
    EXPECT_EQ(scissorStates[0], "SetRenderState(174, 1)");
    EXPECT_EQ(scissorStates[1], "SetRenderState(174, 0)");
    EXPECT_FALSE(m_spRenderer->IsRenderTargetGroupActive());
    EXPECT_TRUE(m_spRenderer->EndFrame());
}

TEST_F(PostProcessScreenPassTest, TheOutputGroupStaysInUseAndOtherPassesEndTheirs)
{
    m_effect->BuildPasses(nullptr);
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    m_effect->Pass(m_effect->middle);
    EXPECT_FALSE(m_spRenderer->IsRenderTargetGroupActive());

    // The middle target is the output group: its pass leaves it in use.
    m_effect->Output().group = m_effect->middle.group;
    m_effect->Pass(m_effect->middle);
    EXPECT_TRUE(m_spRenderer->IsRenderTargetGroupActive());
    EXPECT_EQ(m_spRenderer->GetCurrentRenderTargetGroup(), m_effect->middle.group);
    m_spRenderer->EndUsingRenderTargetGroup();

    m_effect->Render(nullptr, m_spRenderer->GetDefaultRenderTargetGroup(), nullptr);
    EXPECT_EQ(m_spRenderer->GetCurrentRenderTargetGroup(), m_spRenderer->GetDefaultRenderTargetGroup());
    m_spRenderer->EndUsingRenderTargetGroup();
    EXPECT_TRUE(m_spRenderer->EndFrame());
}

TEST_F(PostProcessScreenPassTest, APassIntoATargetThatWasNotMadeDrawsNothing)
{
    m_effect->BuildPasses(nullptr);
    RenderTargetRecord unmade;
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    Log().Clear();
    m_effect->Pass(unmade);
    // A made group without its quad is skipped too.
    m_effect->middle.quad = nullptr;
    m_effect->Pass(m_effect->middle);
    EXPECT_EQ(Log().Count("Clear"), 0u);
    EXPECT_EQ(Log().Count("SetRenderTarget"), 0u);
    EXPECT_FALSE(m_spRenderer->IsRenderTargetGroupActive());
    EXPECT_TRUE(m_spRenderer->EndFrame());
}
} // namespace
