// The post-process chain over the recording renderer: which group the world is drawn into, where
// each active effect draws, which effects an update drops and in what order the rest stay, an
// effect held beside the chain, and the base's targets, inputs and tweaks.
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/effects/postprocess/LoggingPostProcessEffect.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using effecttest::ChainRecord;
using effecttest::LoggingEffect;

class PostProcessChainTest : public ::testing::Test
{
protected:
    PostProcessChainTest()
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        m_renderer = new TestRenderer(256, 128);
        m_chain = new PostProcessEffectsManager;
    }
    ~PostProcessChainTest() override
    {
        m_chain = nullptr;
        m_renderer = nullptr;
        NiShutdown();
    }

    LoggingEffect* Add(const char* name, bool started, float seconds = 0.0f)
    {
        auto* effect = new LoggingEffect(name, m_record);
        EXPECT_TRUE(effect->Initialize());
        if (started)
            effect->Start(seconds, false);
        m_chain->AddEffect(effect);
        return effect;
    }

    // The chain's effects by name, in array order.
    std::string ChainNames() const
    {
        std::string names;
        for (uint32_t i = 0; i < m_chain->GetEffectCount(); ++i)
            names += (names.empty() ? "" : " ") + static_cast<LoggingEffect*>(m_chain->GetEffect(i))->Name();
        return names;
    }

    // One frame of the chain: whose target the world went into ("back" for the back buffer, "-"
    // for none) and each render as "effect>destination(texture)".
    void DrawFrame(std::string& begun, std::string& renders)
    {
        std::map<const void*, std::string> names{{m_renderer->GetDefaultRenderTargetGroup(), "back"}};
        for (uint32_t i = 0; i < m_chain->GetEffectCount(); ++i)
        {
            auto* effect = static_cast<LoggingEffect*>(m_chain->GetEffect(i));
            names[effect->GetRenderTarget()] = effect->Name();
            names[effect->GetRenderTexture()] = effect->Name();
        }
        ASSERT_TRUE(m_renderer->BeginFrame());
        const size_t clears = m_renderer->GetClears().size();
        m_chain->BeginFrame();
        NiRenderTargetGroup* current = m_renderer->GetCurrentRenderTargetGroup();
        begun = current != nullptr ? names[current] : "-";
        // Every group the world goes into starts with colour, depth and stencil cleared.
        ASSERT_EQ(m_renderer->GetClears().size(), clears + 1);
        EXPECT_EQ(m_renderer->GetClears().back().first, 7u);
        m_record.renders.clear();
        m_chain->RenderEffects(nullptr);
        renders.clear();
        for (const effecttest::RenderCall& call : m_record.renders)
        {
            renders += (renders.empty() ? "" : " ") + call.effect + ">" + names[call.destination];
            if (call.texture != nullptr)
                renders += "(" + names[call.texture] + ")";
        }
        if (m_renderer->IsRenderTargetGroupActive())
            m_renderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_renderer->EndFrame());
        EXPECT_TRUE(m_renderer->DisplayFrame());
    }

    std::string Destroyed() const
    {
        std::string names;
        for (const std::string& name : m_record.destroyed)
            names += (names.empty() ? "" : " ") + name;
        return names;
    }

    NiPointer<TestRenderer> m_renderer;
    ChainRecord m_record;
    PostProcessEffectsManagerPtr m_chain;
};

struct EffectSpec
{
    const char* name;
    bool started;
    float seconds;
};

struct ChainCase
{
    const char* title;
    std::vector<EffectSpec> effects;
    // Removed before the frame when set.
    const char* removed;
    // The manager's updates after the frame, in milliseconds.
    std::vector<uint32_t> updates;
    const char* begun;
    const char* renders;
    const char* chainAfter;
    const char* destroyed;
};

TEST_F(PostProcessChainTest, FramesAndUpdatesOfChains)
{
    const ChainCase cases[] = {
        {"empty", {}, nullptr, {16}, "back", "", "", ""},
        {"a, b inactive, c",
         {{"a", true, 0.0f}, {"b", false, 0.0f}, {"c", true, 0.0f}},
         nullptr,
         {16},
         "a",
         "a>c(c) c>back",
         "a c",
         "b"},
        {"2.5 s, short of it", {{"a", true, 2.5f}}, nullptr, {1000, 1000, 499}, "a", "a>back", "a", ""},
        {"2.5 s, reaching it", {{"a", true, 2.5f}}, nullptr, {1000, 1000, 500}, "a", "a>back", "", "a"},
        {"0 s", {{"a", true, 0.0f}}, nullptr, {100000, 100000, 100000}, "a", "a>back", "a", ""},
        {"appended, not started", {{"a", false, 0.0f}}, nullptr, {0}, "back", "", "", "a"},
        {"removing the first of three",
         {{"a", true, 0.0f}, {"b", true, 0.0f}, {"c", true, 0.0f}},
         "a",
         {},
         "c",
         "c>b(b) b>back",
         "c b",
         "a"},
    };
    for (const ChainCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        m_chain = new PostProcessEffectsManager;
        m_record = {};
        for (const EffectSpec& spec : c.effects)
            Add(spec.name, spec.started, spec.seconds);
        for (uint32_t i = 0; c.removed != nullptr && i < m_chain->GetEffectCount(); ++i)
        {
            if (static_cast<LoggingEffect*>(m_chain->GetEffect(i))->Name() == c.removed)
            {
                m_chain->RemoveEffect(m_chain->GetEffect(i));
                break;
            }
        }
        std::string begun;
        std::string renders;
        DrawFrame(begun, renders);
        EXPECT_EQ(begun, c.begun);
        EXPECT_EQ(renders, c.renders);
        for (const uint32_t ms : c.updates)
            m_chain->Update(ms);
        EXPECT_EQ(ChainNames(), c.chainAfter);
        EXPECT_EQ(Destroyed(), c.destroyed);
    }
}

TEST_F(PostProcessChainTest, TheArrayDoublesFromOne)
{
    const uint32_t capacities[] = {1, 2, 4, 4, 8};
    for (const uint32_t capacity : capacities)
    {
        Add("a", true);
        EXPECT_EQ(m_chain->GetCapacity(), capacity);
    }
    EXPECT_TRUE(m_chain->IsEnabled());
}

TEST_F(PostProcessChainTest, AnEffectHeldBesideTheChainIsSkippedWhileInactiveAndLeavesWhenLetGo)
{
    NiPointer<LoggingEffect> shadow = Add("shadow", false);
    Add("lighting", true);
    std::string begun;
    std::string renders;
    m_chain->Update(16);
    EXPECT_EQ(ChainNames(), "shadow lighting");
    DrawFrame(begun, renders);
    EXPECT_EQ(begun, "lighting");
    EXPECT_EQ(renders, "lighting>back");

    shadow->Start(0.0f, false);
    m_chain->Update(16);
    DrawFrame(begun, renders);
    EXPECT_EQ(begun, "shadow");
    EXPECT_EQ(renders, "shadow>lighting(lighting) lighting>back");

    shadow->Stop();
    m_chain->Update(16);
    EXPECT_EQ(ChainNames(), "shadow lighting");
    EXPECT_EQ(Destroyed(), "");
    shadow = nullptr;
    m_chain->Update(16);
    EXPECT_EQ(ChainNames(), "lighting");
    EXPECT_EQ(Destroyed(), "shadow");
}

TEST_F(PostProcessChainTest, RemovingReleasesTheResourcesAndTheManagerDestroysWhatIsLeft)
{
    LoggingEffect* a = Add("a", true);
    NiPointer<LoggingEffect> b = Add("b", true);
    m_chain->RemoveEffect(b);
    EXPECT_EQ(b->releases, 1);
    EXPECT_EQ(b->GetRenderTarget(), nullptr);
    // Not in the chain: nothing changes.
    m_chain->RemoveEffect(b);
    EXPECT_EQ(b->releases, 1);
    m_chain->OnDeviceReset();
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 0);
    m_chain = nullptr;
    EXPECT_EQ(Destroyed(), "a");
}

TEST_F(PostProcessChainTest, TimeCountsFromTheLastStart)
{
    NiPointer<LoggingEffect> a = Add("a", true, 2.5f);
    EXPECT_EQ(a->GetDuration(), 2500u);
    EXPECT_TRUE(a->Update(2000));
    // Started again: the clock goes back to 0.
    a->Start(1.0f, true);
    EXPECT_EQ(a->GetElapsed(), 0u);
    EXPECT_TRUE(a->Update(999));
    EXPECT_FALSE(a->Update(1));
    EXPECT_FALSE(a->IsActive());
    // Stopped, the clock still runs and nothing stops again.
    EXPECT_TRUE(a->Update(5));
    EXPECT_EQ(a->GetElapsed(), 1005u);
}

TEST_F(PostProcessChainTest, ABufferCountOfZeroMakesOneBuffer)
{
    LoggingEffect* a = Add("a", false);
    RenderTargetRecord record;
    ASSERT_TRUE(a->CreateRenderTarget(64, 32, NiTexture::FormatPrefs(), record, 0));
    ASSERT_NE(record.group, nullptr);
    EXPECT_EQ(record.group->GetBufferCount(), 1u);
    ASSERT_NE(record.textures[0], nullptr);
    EXPECT_EQ(record.textures[0]->GetWidth(), 64u);
    EXPECT_EQ(record.textures[1], nullptr);
    // Sharing the back buffer's depth buffer, which is large enough.
    EXPECT_EQ(record.group->GetDepthStencilBuffer(), m_renderer->GetDefaultDepthStencilBuffer());
    a->ReleaseRenderTarget(record);
    EXPECT_EQ(record.textures[0], nullptr);
    EXPECT_EQ(record.group, nullptr);
}

TEST_F(PostProcessChainTest, ARefusedGroupGetsADepthBufferOfItsOwnSize)
{
    LoggingEffect* a = Add("a", false);
    RenderTargetRecord record;
    // Larger than the back buffer: its depth buffer does not fit.
    ASSERT_TRUE(a->CreateRenderTarget(512, 256, NiTexture::FormatPrefs(), record, 2));
    NiDepthStencilBuffer* depth = record.group->GetDepthStencilBuffer();
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(depth, m_renderer->GetDefaultDepthStencilBuffer());
    EXPECT_EQ(depth->GetWidth(), 512u);
    EXPECT_EQ(depth->GetHeight(), 256u);
    EXPECT_EQ(a->GetDepthStencilBuffer(), depth);
    EXPECT_EQ(record.group->GetBufferCount(), 2u);
    EXPECT_TRUE(m_renderer->ValidateRenderTargetGroup(record.group));
}

TEST_F(PostProcessChainTest, ATextureTheRendererRefusesFailsTheTarget)
{
    m_renderer->SetRenderedTextureResult(false);
    NiPointer<LoggingEffect> effect = new LoggingEffect("none", m_record);
    EXPECT_FALSE(effect->Initialize());
    EXPECT_EQ(effect->GetRenderTexture(), nullptr);
}

TEST_F(PostProcessChainTest, InputsTakeTheFirstEmptySlotOnce)
{
    LoggingEffect* a = Add("a", true);
    NiPointer<NiNode> first = new NiNode;
    NiPointer<NiNode> second = new NiNode;
    a->AddInput(first);
    a->AddInput(first);
    EXPECT_EQ(a->GetInputs().GetSize(), 1u);
    EXPECT_EQ(a->GetInputs().GetEffectiveSize(), 1u);
    a->AddInput(second);
    // Emptying the first slot keeps the used size; a new input fills the hole.
    a->RemoveInput(first);
    EXPECT_EQ(a->GetInputs().GetSize(), 2u);
    EXPECT_EQ(a->GetInputs().GetEffectiveSize(), 1u);
    EXPECT_TRUE(a->HasInputs());
    a->AddInput(first);
    EXPECT_EQ(a->GetInputs().GetAt(0), first);
    // Emptying the last used slot shrinks the used size.
    a->RemoveInput(second);
    EXPECT_EQ(a->GetInputs().GetSize(), 1u);
    a->RemoveAllInputs();
    EXPECT_EQ(a->GetInputs().GetSize(), 0u);
    EXPECT_FALSE(a->HasInputs());
}

TEST_F(PostProcessChainTest, TweaksSetBeforeTheQuadExistsReachItWhenItIsMade)
{
    LoggingEffect* a = Add("a", true);
    a->SetTweak(2, 0.5f);
    EXPECT_FLOAT_EQ(a->GetTweak(2), 0.5f);
    a->MakeOutputQuad();
    auto* tweaks = NiDynamicCast(NiFloatsExtraData, a->GetOutput().quad->GetExtraData("Tweaks"));
    ASSERT_NE(tweaks, nullptr);
    EXPECT_FLOAT_EQ(tweaks->GetValue(2), 0.5f);
    // Once it exists, a tweak is written into its list too.
    a->SetTweak(4, 0.25f);
    EXPECT_FLOAT_EQ(tweaks->GetValue(4), 0.25f);
    a->SetShowDebug(true);
    EXPECT_TRUE(a->GetShowDebug());
}

TEST_F(PostProcessChainTest, TheVisibleSetIsMadeOnceAtItsFullSize)
{
    LoggingEffect* a = Add("a", false);
    EXPECT_EQ(a->GetVisibleSet().GetAllocatedSize(), 512u);
    EXPECT_EQ(a->GetVisibleSet().GetGrowBy(), 256u);
    EXPECT_EQ(a->GetCullingProcess().GetVisibleSet(), &a->GetVisibleSet());
    // The chain reports the effect node's own engine type.
    EXPECT_TRUE(NiIsExactKindOfClass(Effect, a));
}
} // namespace
