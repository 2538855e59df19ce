// The post-process chain over the recording renderer: which group the world is drawn into, where
// each active effect draws, the growth of the effect array, inputs and tweaks of the base, and the
// re-creation of targets.
#include "effects/postprocess/PostProcessEffect.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct RenderCall
{
    std::string effect;
    NiRenderTargetGroup* destination;
    NiTexture* texture;
};

// An effect with one target of the back buffer's size that logs where it is asked to draw.
class LoggingEffect final : public PostProcessEffect
{
public:
    LoggingEffect(std::string name, std::vector<RenderCall>& log) : m_name(std::move(name)), m_log(log) {}
    bool Initialize() override
    {
        return PostProcessEffect::Initialize() &&
               CreateRenderTarget(m_width, m_height, NiTexture::FormatPrefs(), m_target, 0);
    }
    NiRenderTargetGroup* GetRenderTarget() override { return m_target.group; }
    NiTexture* GetRenderedTexture() override { return m_target.textures[0]; }
    void Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture* texture) override
    {
        m_log.push_back({m_name, destination, texture});
    }
    void ReleaseRenderTargets() override
    {
        ++releases;
        ReleaseRenderTarget(m_target);
    }
    void ResetRenderTargets() override
    {
        ReleaseRenderTargets();
        Initialize();
    }
    void CreateDebugGeometry() override {}
    // Gives the effect an output quad carrying a tweak list, as a pass would.
    void MakeOutputQuad()
    {
        m_output.quad = new NiScreenElements(new NiScreenElementsData(true, 1, 1, 1));
        const float zeros[kTweakCount] = {};
        m_output.quad->AddExtraData("Tweaks", new NiFloatsExtraData(kTweakCount, zeros));
    }
    const RenderTargetRecord& Target() const { return m_target; }
    int releases = 0;

private:
    std::string m_name;
    std::vector<RenderCall>& m_log;
    RenderTargetRecord m_target;
};

class PostProcessChainTest : public ::testing::Test
{
protected:
    PostProcessChainTest()
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        m_renderer = new TestRenderer(256, 128);
    }
    ~PostProcessChainTest() override
    {
        m_chain.reset();
        m_renderer = nullptr;
        NiShutdown();
    }

    LoggingEffect* Add(const char* name, bool active)
    {
        auto effect = std::make_unique<LoggingEffect>(name, m_log);
        EXPECT_TRUE(effect->Initialize());
        if (active)
            effect->Start(0.0f, false);
        LoggingEffect* raw = effect.get();
        m_chain->AddEffect(std::move(effect));
        return raw;
    }

    NiPointer<TestRenderer> m_renderer;
    std::vector<RenderCall> m_log;
    std::unique_ptr<PostProcessEffectsManager> m_chain = std::make_unique<PostProcessEffectsManager>();
};

TEST_F(PostProcessChainTest, EachActiveEffectDrawsIntoTheNextAndTheLastIntoTheBackBuffer)
{
    LoggingEffect* a = Add("a", true);
    Add("b", false);
    LoggingEffect* c = Add("c", true);
    EXPECT_EQ(m_chain->GetCapacity(), 4u);
    ASSERT_TRUE(m_chain->HasActiveEffects());
    ASSERT_TRUE(m_renderer->BeginFrame());
    m_chain->BeginFrame();
    EXPECT_EQ(m_renderer->GetCurrentRenderTargetGroup(), a->GetRenderTarget());
    m_chain->RenderEffects(nullptr);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[0].effect, "a");
    EXPECT_EQ(m_log[0].destination, c->GetRenderTarget());
    EXPECT_EQ(m_log[0].texture, c->GetRenderedTexture());
    EXPECT_EQ(m_log[1].effect, "c");
    EXPECT_EQ(m_log[1].destination, m_renderer->GetDefaultRenderTargetGroup());
    EXPECT_EQ(m_log[1].texture, nullptr);
    m_renderer->EndFrame();
}

TEST_F(PostProcessChainTest, WithoutActiveEffectsTheWorldGoesIntoTheBackBuffer)
{
    Add("idle", false);
    EXPECT_FALSE(m_chain->HasActiveEffects());
    ASSERT_TRUE(m_renderer->BeginFrame());
    m_chain->BeginFrame();
    EXPECT_EQ(m_renderer->GetCurrentRenderTargetGroup(), m_renderer->GetDefaultRenderTargetGroup());
    m_chain->RenderEffects(nullptr);
    EXPECT_TRUE(m_log.empty());
    m_renderer->EndUsingRenderTargetGroup();
    m_renderer->EndFrame();
}

TEST_F(PostProcessChainTest, TargetsAreMadeAgainAndReleasedWhenTheChainGoes)
{
    LoggingEffect* a = Add("a", true);
    // Held, so that the new group cannot take the old one's place in memory.
    const NiRenderTargetGroupPtr before = a->GetRenderTarget();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(a->Target().textures[0]->GetWidth(), 256u);
    m_chain->ResetRenderTargets();
    EXPECT_EQ(a->releases, 1);
    EXPECT_NE(a->GetRenderTarget(), nullptr);
    EXPECT_NE(a->GetRenderTarget(), before);
    m_chain->RemoveAllEffects();
    EXPECT_EQ(m_chain->GetEffectCount(), 0u);
}

TEST_F(PostProcessChainTest, InputsAreKeptOnceAndTweaksReachTheOutputQuad)
{
    LoggingEffect* a = Add("a", true);
    NiPointer<NiNode> node = new NiNode;
    a->AddInput(node);
    a->AddInput(node);
    a->AddInput(nullptr);
    EXPECT_EQ(a->GetInputs().size(), 1u);
    // Stored before the quad exists, and written into its list once it does.
    a->SetTweak(2, 0.5f);
    EXPECT_FLOAT_EQ(a->GetTweak(2), 0.5f);
    a->MakeOutputQuad();
    a->SetTweak(4, 0.25f);
    auto* tweaks = NiDynamicCast(NiFloatsExtraData, a->GetOutput().quad->GetExtraData("Tweaks"));
    ASSERT_NE(tweaks, nullptr);
    EXPECT_FLOAT_EQ(tweaks->GetValue(4), 0.25f);
    // Out of range changes nothing.
    a->SetTweak(5, 1.0f);
    EXPECT_FLOAT_EQ(a->GetTweak(5), 0.0f);
}

TEST_F(PostProcessChainTest, ATextureTheRendererRefusesFailsTheTarget)
{
    m_renderer->SetRenderedTextureResult(false);
    auto effect = std::make_unique<LoggingEffect>("none", m_log);
    EXPECT_FALSE(effect->Initialize());
    EXPECT_EQ(effect->GetRenderedTexture(), nullptr);
}
} // namespace
