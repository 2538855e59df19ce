// The bloom and HDR bloom effects on the recording renderer: their targets at a 1024 x 768 frame,
// the glow inputs, the passes of a frame (groups, clears, lock, background colour, draws), the
// tweaks reaching exactly the named quads, and the debug quads.
#include "effects/postprocess/BloomPostProcessEffect.h"
#include "effects/postprocess/HDRBloomPostProcessEffect.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Size = std::pair<uint32_t, uint32_t>;

Size TargetSize(const RenderTargetRecord& record)
{
    return record.textures[0] != nullptr
               ? Size(record.textures[0]->GetWidth(), record.textures[0]->GetHeight())
               : Size(0, 0);
}

float QuadTweak(const NiScreenElements* quad, uint32_t index)
{
    const auto* tweaks =
        quad != nullptr ? NiDynamicCast(NiFloatsExtraData, quad->GetExtraData("Tweaks")) : nullptr;
    return tweaks != nullptr ? tweaks->GetValue(index) : -1.0f;
}

int32_t QuadTechnique(const NiScreenElements* quad)
{
    const auto* list =
        quad != nullptr ? NiDynamicCast(NiIntegersExtraData, quad->GetExtraData("Technique")) : nullptr;
    return list != nullptr ? list->GetValue(0) : -1;
}

class BloomEffectTest : public ::testing::Test
{
protected:
    BloomEffectTest()
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        m_camera = new NiCamera;
    }
    ~BloomEffectTest() override
    {
        m_camera = nullptr;
        m_renderer = nullptr;
        NiShutdown();
    }

    void MakeRenderer(uint32_t width, uint32_t height)
    {
        m_renderer = new TestRenderer(width, height, NiRenderer::CAPS_NONPOW2_TEXT);
    }
    template <class T> NiPointer<T> Make()
    {
        NiPointer<T> effect = new T;
        EXPECT_TRUE(effect->Initialize());
        return effect;
    }
    // Renders one frame of the effect into the back buffer, as the chain does for the last effect.
    void RenderFrame(PostProcessEffect& effect)
    {
        ASSERT_TRUE(m_renderer->BeginFrame());
        effect.Render(m_camera, m_renderer->GetDefaultRenderTargetGroup(), nullptr);
        EXPECT_EQ(m_renderer->GetCurrentRenderTargetGroup(), m_renderer->GetDefaultRenderTargetGroup());
        m_renderer->EndUsingRenderTargetGroup();
        ASSERT_TRUE(m_renderer->EndFrame());
        ASSERT_TRUE(m_renderer->DisplayFrame());
    }
    size_t QuadDraws(const NiScreenElements* quad) const
    {
        size_t count = 0;
        for (const TestRenderer::DrawRecord& draw : m_renderer->GetDraws())
        {
            count += draw.object == quad ? 1 : 0;
        }
        return count;
    }

    NiPointer<TestRenderer> m_renderer;
    NiCameraPtr m_camera;
};

TEST_F(BloomEffectTest, BloomTargetsAt1024By768)
{
    MakeRenderer(1024, 768);
    BloomPostProcessEffectPtr bloom = Make<BloomPostProcessEffect>();
    using R = BloomPostProcessEffect;
    const std::pair<R::Record, Size> cases[] = {
        {R::kT1, {0, 0}},    {R::kT2, {1024, 768}}, {R::kT3, {258, 194}}, {R::kT4, {258, 194}},
        {R::kT5, {130, 98}}, {R::kA2, {130, 98}},   {R::kA1, {130, 98}},  {R::kA0, {128, 96}}};
    for (const auto& [record, size] : cases)
    {
        SCOPED_TRACE(record);
        EXPECT_EQ(TargetSize(bloom->GetRecord(record)), size);
    }
    // Passes 1-6 into T3, T4, T5, A2, A1, A0 with their techniques; no quad draws into T1 or T2.
    const std::pair<R::Record, int32_t> passes[] = {{R::kT3, 0}, {R::kT4, 1}, {R::kT5, 2},
                                                    {R::kA2, 1}, {R::kA1, 3}, {R::kA0, 3}};
    for (const auto& [record, technique] : passes)
    {
        SCOPED_TRACE(record);
        EXPECT_EQ(QuadTechnique(bloom->GetRecord(record).quad), technique);
    }
    EXPECT_EQ(bloom->GetRecord(R::kT1).quad, nullptr);
    EXPECT_EQ(bloom->GetRecord(R::kT2).quad, nullptr);
    EXPECT_EQ(bloom->GetDebugQuads().GetEffectiveSize(), 8u);
    EXPECT_EQ(bloom->GetRenderTarget(), m_renderer->GetDefaultRenderTargetGroup());
    EXPECT_EQ(bloom->GetRenderTexture(), nullptr);
}

TEST_F(BloomEffectTest, HDRTargetsAt1024By768)
{
    MakeRenderer(1024, 768);
    HDRBloomPostProcessEffectPtr hdr = Make<HDRBloomPostProcessEffect>();
    const std::pair<const RenderTargetRecord*, Size> cases[] = {
        {&hdr->GetScene(), {1024, 768}}, {&hdr->GetDownScale(), {258, 194}}, {&hdr->GetBlur(1), {258, 194}},
        {&hdr->GetBlur(0), {256, 192}},  {&hdr->GetChain(0), {130, 98}},     {&hdr->GetChain(1), {66, 50}},
        {&hdr->GetChain(2), {34, 26}},   {&hdr->GetChain(3), {18, 14}},      {&hdr->GetUnused(), {0, 0}},
        {&hdr->GetChain(4), {0, 0}}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(TargetSize(*cases[i].first), cases[i].second);
    }
    EXPECT_EQ(hdr->GetRenderTarget(), hdr->GetScene().group);
    EXPECT_EQ(hdr->GetDebugQuads().GetEffectiveSize(), 10u);
    EXPECT_EQ(QuadTechnique(hdr->GetChain(3).quad), 2);
    EXPECT_EQ(hdr->GetChain(4).quad, nullptr);
}

TEST_F(BloomEffectTest, GlowInputsAreKeptOnceAndRemovedWhole)
{
    MakeRenderer(64, 64);
    BloomPostProcessEffectPtr bloom = new BloomPostProcessEffect;
    NiNodePtr object = new NiNode(0);
    NiNodePtr other = new NiNode(0);
    bloom->AddInput(object);
    bloom->AddInput(object);
    bloom->AddGlowInput(object, 3.0f, true);
    ASSERT_EQ(bloom->GetGlowInputs().GetSize(), 1u);
    EXPECT_EQ(bloom->GetGlowInputs().GetAt(0)->GetIntensity(), 1.0f);
    EXPECT_FALSE(bloom->GetGlowInputs().GetAt(0)->GetNearPlane());
    EXPECT_EQ(bloom->GetInputs().GetEffectiveSize(), 0u);
    bloom->AddGlowInput(other, 2.0f, true);
    EXPECT_TRUE(bloom->HasInputs());

    bloom->RemoveInput(object);
    EXPECT_EQ(bloom->GetGlowInputs().GetAt(0), nullptr);
    ASSERT_NE(bloom->GetGlowInputs().GetAt(1), nullptr);
    // The freed slot is taken again.
    bloom->AddInput(object);
    EXPECT_EQ(bloom->GetGlowInputs().GetAt(0)->GetObject(), object);
    bloom->RemoveAllInputs();
    EXPECT_FALSE(bloom->HasInputs());
}

TEST_F(BloomEffectTest, AnInputReleasedElsewhereIsDroppedAtTheNextRender)
{
    MakeRenderer(64, 64);
    BloomPostProcessEffectPtr bloom = Make<BloomPostProcessEffect>();
    NiNodePtr kept = new NiNode(0);
    NiNodePtr released = new NiNode(0);
    bloom->AddInput(released);
    bloom->AddInput(kept);
    released = nullptr;
    EXPECT_EQ(bloom->GetGlowInputs().GetAt(0)->GetObject()->GetRefCount(), 1u);
    RenderFrame(*bloom);
    EXPECT_EQ(bloom->GetGlowInputs().GetAt(0), nullptr);
    ASSERT_NE(bloom->GetGlowInputs().GetAt(1), nullptr);
    EXPECT_EQ(bloom->GetGlowInputs().GetAt(1)->GetObject(), kept);
    // The glow target was cleared to black for the inputs.
    const auto& clears = m_renderer->GetClears();
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears.front().first, 1u);
}

TEST_F(BloomEffectTest, AFrameRunsThePassesAndAddsTheGlowOntoTheDestination)
{
    MakeRenderer(256, 128);
    BloomPostProcessEffectPtr bloom = Make<BloomPostProcessEffect>();
    m_renderer->SetBackgroundColor(NiColorA(0.5f, 0.25f, 0.75f, 0.5f));
    const uint32_t locks = m_renderer->GetLockRendererCalls();
    const uint32_t unlocks = m_renderer->GetUnlockRendererCalls();
    RenderFrame(*bloom);
    using R = BloomPostProcessEffect;
    for (R::Record record : {R::kT3, R::kT4, R::kT5, R::kA2, R::kA1, R::kA0})
    {
        EXPECT_EQ(QuadDraws(bloom->GetRecord(record).quad), 1u) << record;
    }
    EXPECT_EQ(QuadDraws(bloom->GetOutput().quad), 1u);
    // Final technique, the last blur as the extra texture, added one to one.
    EXPECT_EQ(QuadTechnique(bloom->GetOutput().quad), 4);
    EXPECT_EQ(bloom->GetOutput().group, m_renderer->GetDefaultRenderTargetGroup());
    const auto* alpha =
        NiDynamicCast(NiAlphaProperty, bloom->GetOutput().quad->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetFlags() & 0x1FF, 1);
    // No glow input: the glow target is not drawn; each pass cleared its target to black.
    const auto& clears = m_renderer->GetClears();
    size_t passClears = 0;
    for (const auto& [mode, colour] : clears)
    {
        passClears += mode == 1 ? 1 : 0;
        if (mode == 1)
        {
            EXPECT_EQ(colour, NiColorA(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
    EXPECT_EQ(passClears, 6u);
    NiColorA background;
    m_renderer->GetBackgroundColor(background);
    EXPECT_EQ(background, NiColorA(0.5f, 0.25f, 0.75f, 0.5f));
    EXPECT_GT(m_renderer->GetLockRendererCalls(), locks);
    EXPECT_EQ(m_renderer->GetLockRendererCalls() - locks, m_renderer->GetUnlockRendererCalls() - unlocks);

    // A second frame keeps the final quad.
    const NiScreenElements* final = bloom->GetOutput().quad;
    RenderFrame(*bloom);
    EXPECT_EQ(bloom->GetOutput().quad, final);
}

TEST_F(BloomEffectTest, DebugQuadsAreDrawnOnlyWhileShown)
{
    MakeRenderer(256, 128);
    BloomPostProcessEffectPtr bloom = Make<BloomPostProcessEffect>();
    RenderFrame(*bloom);
    for (uint32_t i = 0; i < bloom->GetDebugQuads().GetSize(); ++i)
    {
        EXPECT_EQ(QuadDraws(bloom->GetDebugQuads().GetAt(i)), 0u) << i;
    }
    bloom->SetShowDebug(true);
    m_renderer->ClearDraws();
    RenderFrame(*bloom);
    for (uint32_t i = 0; i < bloom->GetDebugQuads().GetSize(); ++i)
    {
        EXPECT_EQ(QuadDraws(bloom->GetDebugQuads().GetAt(i)), 1u) << i;
    }
    // The last draws of the frame are the debug quads, after the final pass.
    ASSERT_GE(m_renderer->GetDraws().size(), 8u);
    EXPECT_EQ(m_renderer->GetDraws().back().object, bloom->GetDebugQuads().GetAt(7));
}

TEST_F(BloomEffectTest, TweaksReachExactlyTheNamedQuads)
{
    MakeRenderer(256, 128);
    BloomPostProcessEffectPtr bloom = Make<BloomPostProcessEffect>();
    bloom->SetTweak(2, 0.5f);
    RenderFrame(*bloom);
    bloom->SetTweak(1, 0.75f);
    using R = BloomPostProcessEffect;
    // The output quad took the tweaks when it was built; T3 and T5 follow every change; the
    // other passes keep what they were built with.
    const std::pair<const NiScreenElements*, float> cases[] = {
        {bloom->GetOutput().quad, 0.75f},       {bloom->GetRecord(R::kT3).quad, 0.75f},
        {bloom->GetRecord(R::kT5).quad, 0.75f}, {bloom->GetRecord(R::kT4).quad, 0.0f},
        {bloom->GetRecord(R::kA2).quad, 0.0f},  {bloom->GetRecord(R::kA1).quad, 0.0f},
        {bloom->GetRecord(R::kA0).quad, 0.0f}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(QuadTweak(cases[i].first, 1), cases[i].second);
        EXPECT_EQ(QuadTweak(cases[i].first, 2), cases[i].second != 0.0f ? 0.5f : 0.0f);
    }

    HDRBloomPostProcessEffectPtr hdr = Make<HDRBloomPostProcessEffect>();
    RenderFrame(*hdr);
    hdr->SetTweak(4, 2.0f);
    EXPECT_EQ(QuadTweak(hdr->GetDownScale().quad, 4), 2.0f);
    EXPECT_EQ(QuadTweak(hdr->GetOutput().quad, 4), 2.0f);
    EXPECT_EQ(QuadTweak(hdr->GetBlur(1).quad, 4), 0.0f);
    EXPECT_EQ(QuadTweak(hdr->GetChain(0).quad, 4), 0.0f);
}

TEST_F(BloomEffectTest, TheHDRFinalPassReplacesTheDestination)
{
    MakeRenderer(320, 240);
    HDRBloomPostProcessEffectPtr hdr = Make<HDRBloomPostProcessEffect>();
    RenderFrame(*hdr);
    for (const RenderTargetRecord* record : {&hdr->GetDownScale(), &hdr->GetBlur(1), &hdr->GetBlur(0),
                                             &hdr->GetChain(0), &hdr->GetChain(3), &hdr->GetOutput()})
    {
        EXPECT_EQ(QuadDraws(record->quad), 1u);
    }
    EXPECT_EQ(QuadTechnique(hdr->GetOutput().quad), 4);
    const auto* alpha = NiDynamicCast(NiAlphaProperty, hdr->GetOutput().quad->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetFlags() & 1, 0);
    // Seven passes cleared their targets; the destination was not cleared.
    size_t passClears = 0;
    for (const auto& clear : m_renderer->GetClears())
    {
        passClears += clear.first == 1 ? 1 : 0;
    }
    EXPECT_EQ(passClears, 7u);
    // The scene target is the first down-scale's source.
    const auto* texturing =
        NiDynamicCast(NiTexturingProperty, hdr->GetDownScale().quad->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetBaseMap()->GetTexture(), hdr->GetScene().textures[0]);
}

TEST_F(BloomEffectTest, AResetMakesTheTargetsAgainAndTheNextFrameTheFinalPass)
{
    MakeRenderer(256, 128);
    BloomPostProcessEffectPtr bloom = Make<BloomPostProcessEffect>();
    NiNodePtr object = new NiNode(0);
    bloom->AddInput(object);
    RenderFrame(*bloom);
    ASSERT_NE(bloom->GetOutput().quad, nullptr);
    bloom->OnDeviceReset();
    EXPECT_EQ(bloom->GetOutput().quad, nullptr);
    EXPECT_EQ(TargetSize(bloom->GetRecord(BloomPostProcessEffect::kA0)), Size(32, 16));
    EXPECT_TRUE(bloom->HasInputs());
    EXPECT_EQ(bloom->GetDebugQuads().GetEffectiveSize(), 8u);
    RenderFrame(*bloom);
    EXPECT_NE(bloom->GetOutput().quad, nullptr);
}
} // namespace
