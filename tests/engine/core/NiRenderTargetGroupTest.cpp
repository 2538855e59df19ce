// Render-target groups and buffers: creation against the renderer's limits, attachment rules,
// per-index queries, compatible depth buffers and matching multisampling.
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiDepthStencilBuffer.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using RenderTargetGroupTest = EngineTest;

// Renderer data that records the renderer's group data being dropped.
class CountedGroupData : public NiRenderTargetGroup::RendererData
{
public:
    explicit CountedGroupData(int& deletions) : m_deletions(deletions) {}
    ~CountedGroupData() override { ++m_deletions; }

private:
    int& m_deletions;
};

std::vector<std::string> s_warnings;
void CaptureWarning(const char* text)
{
    s_warnings.emplace_back(text);
}

TEST_F(RenderTargetGroupTest, CountsAreLimitedByTheRendererAndByEight)
{
    TestRenderer renderer;
    EXPECT_EQ(NiRenderTargetGroup::Create(nullptr, 1u), nullptr);
    renderer.SetMaxBuffersPerGroup(16);
    EXPECT_EQ(NiRenderTargetGroup::Create(&renderer, 9u), nullptr);
    NiRenderTargetGroupPtr eight = NiRenderTargetGroup::Create(&renderer, 8u);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->GetBufferCount(), 8u);
    renderer.SetMaxBuffersPerGroup(2);
    EXPECT_EQ(NiRenderTargetGroup::Create(&renderer, 3u), nullptr);
    NiRenderTargetGroupPtr empty = NiRenderTargetGroup::Create(&renderer, 0u);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetBufferCount(), 0u);
}

TEST_F(RenderTargetGroupTest, AttachingDropsRendererDataEvenWhenTheIndexIsOutOfRange)
{
    TestRenderer renderer;
    NiRenderTargetGroupPtr group = NiRenderTargetGroup::Create(&renderer, 1u);
    int deletions = 0;
    group->SetRendererData(new CountedGroupData(deletions));
    Ni2DBufferPtr buffer = renderer.CreateColorBuffer(64, 32);
    EXPECT_FALSE(group->AttachBuffer(buffer, 1));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(group->GetRendererData(), nullptr);

    group->SetRendererData(new CountedGroupData(deletions));
    EXPECT_TRUE(group->AttachBuffer(buffer, 0));
    EXPECT_EQ(deletions, 2);
    group->SetRendererData(new CountedGroupData(deletions));
    EXPECT_TRUE(group->AttachDepthStencilBuffer(nullptr));
    EXPECT_EQ(deletions, 3);
    group->SetRendererData(new CountedGroupData(deletions));
    group = nullptr;
    EXPECT_EQ(deletions, 4);
}

TEST_F(RenderTargetGroupTest, QueriesBeyondTheCountOrOnEmptySlotsGiveNothing)
{
    TestRenderer renderer;
    NiRenderTargetGroupPtr group = NiRenderTargetGroup::Create(&renderer, 2u);
    Ni2DBufferPtr buffer = renderer.CreateColorBuffer(64, 32);
    ASSERT_TRUE(group->AttachBuffer(buffer, 0));
    EXPECT_EQ(group->GetWidth(0), 64u);
    EXPECT_EQ(group->GetHeight(0), 32u);
    EXPECT_EQ(group->GetPixelFormat(0), TestRenderer::ColorFormat());
    EXPECT_NE(group->GetBufferRendererData(0), nullptr);
    EXPECT_EQ(group->GetWidth(1), 0u);
    EXPECT_EQ(group->GetPixelFormat(1), nullptr);
    EXPECT_EQ(group->GetWidth(5), 0u);
    EXPECT_EQ(group->GetBuffer(5), nullptr);
    EXPECT_EQ(group->GetBufferRendererData(5), nullptr);
    EXPECT_EQ(group->GetDepthStencilWidth(), 0u);
    EXPECT_EQ(group->GetDepthStencilPixelFormat(), nullptr);
}

TEST_F(RenderTargetGroupTest, OneBufferGroupsCheckTheDepthBuffer)
{
    TestRenderer renderer;
    Ni2DBufferPtr buffer = renderer.CreateColorBuffer(64, 64);
    NiDepthStencilBuffer* depth = renderer.GetDefaultDepthStencilBuffer();
    EXPECT_EQ(NiRenderTargetGroup::Create(&renderer, depth, nullptr), nullptr);
    renderer.SetMaxBuffersPerGroup(0);
    EXPECT_EQ(NiRenderTargetGroup::Create(&renderer, depth, buffer), nullptr);
    renderer.SetMaxBuffersPerGroup(4);
    renderer.SetDepthCompatible(false);
    EXPECT_EQ(NiRenderTargetGroup::Create(&renderer, depth, buffer), nullptr);
    NiRenderTargetGroupPtr noDepth = NiRenderTargetGroup::Create(&renderer, nullptr, buffer);
    ASSERT_NE(noDepth, nullptr);
    EXPECT_EQ(noDepth->GetBuffer(0), buffer);
    EXPECT_EQ(noDepth->GetDepthStencilBuffer(), nullptr);

    renderer.SetDepthCompatible(true);
    NiRenderTargetGroupPtr shared = NiRenderTargetGroup::Create(&renderer, buffer, true, false);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetDepthStencilBuffer(), depth);
    EXPECT_TRUE(shared->IsValid());
}

TEST_F(RenderTargetGroupTest, AnIncompatibleDefaultDepthBufferIsReplacedByANewOne)
{
    TestRenderer renderer(64, 64);
    Ni2DBufferPtr buffer = renderer.CreateColorBuffer(256, 128);
    NiRenderTargetGroupPtr group = NiRenderTargetGroup::Create(&renderer, buffer, true, true);
    ASSERT_NE(group, nullptr);
    NiDepthStencilBuffer* depth = group->GetDepthStencilBuffer();
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(depth, renderer.GetDefaultDepthStencilBuffer());
    EXPECT_EQ(group->GetDepthStencilWidth(), 256u);
    EXPECT_EQ(group->GetDepthStencilHeight(), 128u);
    EXPECT_EQ(group->GetDepthStencilPixelFormat(), TestRenderer::DepthFormat());
    EXPECT_EQ(renderer.GetLog().Count("CreateDepthStencilSurface"), 1u);

    NiRenderTargetGroupPtr without = NiRenderTargetGroup::Create(&renderer, buffer, true, false);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->GetDepthStencilBuffer(), nullptr);
}

TEST_F(RenderTargetGroupTest, CompatibleDepthBufferTakesSizeAndMultisampleOfTheColourBuffer)
{
    TestRenderer renderer;
    EXPECT_EQ(NiDepthStencilBuffer::CreateCompatible(nullptr, &renderer), nullptr);
    Ni2DBufferPtr plain = Ni2DBuffer::Create(100, 50);
    EXPECT_EQ(NiDepthStencilBuffer::CreateCompatible(plain, nullptr), nullptr);
    NiDepthStencilBufferPtr depth = NiDepthStencilBuffer::CreateCompatible(plain, &renderer);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetWidth(), 100u);
    EXPECT_EQ(depth->GetHeight(), 50u);
    // A colour buffer without renderer data passes the value for "no multisampling".
    EXPECT_EQ(depth->GetMSAAPref(), Ni2DBuffer::MULTISAMPLE_NONE);

    // A format that is not of the depth/stencil kind is refused.
    renderer.SetOfferColorAsDepth(true);
    EXPECT_EQ(NiDepthStencilBuffer::CreateCompatible(plain, &renderer), nullptr);
    renderer.SetOfferColorAsDepth(false);

    Ni2DBufferPtr multisampled = renderer.CreateColorBuffer(32, 32, 4);
    NiDepthStencilBufferPtr matching = NiDepthStencilBuffer::CreateCompatible(multisampled, &renderer);
    ASSERT_NE(matching, nullptr);
    EXPECT_EQ(matching->GetMSAAPref(), 4u);
}

TEST_F(RenderTargetGroupTest, DepthBufferCreationFailsWhenTheRendererRefuses)
{
    TestRenderer renderer;
    EXPECT_EQ(NiDepthStencilBuffer::Create(16, 16, TestRenderer::ColorFormat(), 256), nullptr);
    NiDepthStencilBufferPtr made = NiDepthStencilBuffer::Create(16, 16, TestRenderer::DepthFormat(), 256);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->CreateRendererData(TestRenderer::ColorFormat(), 256));
}

TEST_F(RenderTargetGroupTest, BuffersNeedRendererDataWithAFormat)
{
    EXPECT_EQ(Ni2DBuffer::Create(4, 4, nullptr), nullptr);
    Ni2DBuffer::RendererDataPtr formatless = new Ni2DBuffer::RendererData;
    EXPECT_EQ(Ni2DBuffer::Create(4, 4, formatless), nullptr);
    Ni2DBufferPtr plain = Ni2DBuffer::Create(4, 4);
    EXPECT_FALSE(plain->CreateRendererData(TestRenderer::ColorFormat(), 256));
    Ni2DBufferPtr other = Ni2DBuffer::Create(4, 4);
    EXPECT_FALSE(plain->FastCopy(other, nullptr, 0, 0));
}

TEST_F(RenderTargetGroupTest, CopiesGoThroughTheRenderer)
{
    TestRenderer renderer;
    Ni2DBufferPtr source = renderer.CreateColorBuffer(16, 16);
    Ni2DBufferPtr destination = renderer.CreateColorBuffer(32, 32);
    renderer.GetLog().Clear();
    const NiRect<uint32_t> part(2, 6, 1, 5);
    EXPECT_TRUE(source->FastCopy(destination, &part, 10, 20));
    EXPECT_TRUE(source->Copy(destination, nullptr, nullptr, 2));
    const std::vector<std::string> copies = renderer.GetLog().Find("StretchRect");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0].find("{2 1 6 5}"), std::string::npos);
    EXPECT_NE(copies[0].find("{10 20 14 24}"), std::string::npos);
}

TEST_F(RenderTargetGroupTest, MultisamplingMustMatchAcrossEveryBuffer)
{
    TestRenderer renderer;
    NiRenderer::SetWarningCallback(&CaptureWarning);
    s_warnings.clear();
    NiRenderTargetGroupPtr group = NiRenderTargetGroup::Create(&renderer, 2u);
    EXPECT_FALSE(group->HaveMatchingMultisampling());
    ASSERT_TRUE(group->AttachBuffer(renderer.CreateColorBuffer(8, 8, 4), 0));
    EXPECT_FALSE(group->HaveMatchingMultisampling());
    ASSERT_TRUE(group->AttachBuffer(renderer.CreateColorBuffer(8, 8, 2), 1));
    EXPECT_FALSE(group->HaveMatchingMultisampling());
    ASSERT_TRUE(group->AttachBuffer(renderer.CreateColorBuffer(8, 8, 4), 1));
    EXPECT_TRUE(group->HaveMatchingMultisampling());
    EXPECT_EQ(s_warnings.size(), 3u);
    NiRenderTargetGroupPtr none = NiRenderTargetGroup::Create(&renderer, 0u);
    EXPECT_FALSE(none->HaveMatchingMultisampling());
    NiRenderer::SetWarningCallback(nullptr);
}
} // namespace
