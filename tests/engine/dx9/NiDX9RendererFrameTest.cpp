// Frames on the recording device: scene and present order, the present list, clears with and
// without depth data, background colours, camera matrices and viewports, group fallback and
// validation.
#include "engine/core/NiCamera.h"
#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/dx9/NiDX92DBufferData.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace dx9test;

class NiDX9RendererFrameTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        Log().Clear();
    }

    // A group over a new render target of the size, without depth data.
    NiRenderTargetGroupPtr MakeTargetGroup(uint32_t width, uint32_t height)
    {
        d3d::Surface* surface = nullptr;
        Device().CreateRenderTarget(width, height, d3d::FMT_A8R8G8B8, d3d::MULTISAMPLE_NONE, 0, false,
                                    &surface);
        Ni2DBuffer* buffer = nullptr;
        NiDX9Direct3DBufferData::Create(surface, buffer);
        return NiRenderTargetGroup::Create(m_spRenderer, nullptr, buffer);
    }

    // The calls of the kinds a frame makes, in order.
    std::vector<std::string> FrameCalls()
    {
        std::vector<std::string> names;
        for (const std::string& name : Log().GetNames())
        {
            if (name == "BeginScene" || name == "EndScene" || name == "Present" || name == "Clear" ||
                name == "TestCooperativeLevel" || name == "SetRenderTarget" ||
                name == "SetDepthStencilSurface")
            {
                names.push_back(name);
            }
        }
        return names;
    }

    static void ExpectMatrix(const d3d::Matrix& actual, const float (&expected)[4][4], const char* what)
    {
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                EXPECT_NEAR(actual.m[row][column], expected[row][column], 1e-5f)
                    << what << " _" << row + 1 << column + 1;
            }
        }
    }
};

TEST_F(NiDX9RendererFrameTest, AFrameRunsTheSceneAndPresentsOnce)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(
        renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL));
    EXPECT_EQ(renderer.GetCurrentRenderTargetGroup(), renderer.GetDefaultRenderTargetGroup());
    EXPECT_EQ(renderer.GetCurrentOnscreenRenderTargetGroup(), renderer.GetDefaultRenderTargetGroup());
    ASSERT_TRUE(renderer.EndUsingRenderTargetGroup());
    EXPECT_EQ(renderer.GetCurrentRenderTargetGroup(), nullptr);
    // An on-screen buffer ended twice in one frame is presented once.
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    ASSERT_TRUE(renderer.EndUsingRenderTargetGroup());
    EXPECT_EQ(renderer.GetPresentListCount(), 1u);
    ASSERT_TRUE(renderer.EndFrame());
    ASSERT_TRUE(renderer.DisplayFrame());
    EXPECT_EQ(renderer.GetPresentListCount(), 0u);
    EXPECT_EQ(renderer.GetFrameID(), 1u);
    // The device's own depth surface is bound from creation on, so only the back buffer is set.
    EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"TestCooperativeLevel", "BeginScene", "SetRenderTarget",
                                                      "Clear", "EndScene", "Present"}));
    EXPECT_EQ(Calls("Clear"), (std::vector<std::string>{"Clear(1, {0 0 1024 1024}, 0x7, 0xFF808080, 1, 0)"}));
    EXPECT_EQ(Device().GetPresentCount(), 1u);
}

TEST_F(NiDX9RendererFrameTest, AFrameWithoutAnOnScreenGroupPresentsNothing)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    NiRenderTargetGroupPtr group = MakeTargetGroup(64, 64);
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(group, 0));
    EXPECT_EQ(renderer.GetCurrentOnscreenRenderTargetGroup(), nullptr);
    ASSERT_TRUE(renderer.EndUsingRenderTargetGroup());
    ASSERT_TRUE(renderer.EndFrame());
    ASSERT_TRUE(renderer.DisplayFrame());
    EXPECT_EQ(Calls("Present").size(), 0u);
}

TEST_F(NiDX9RendererFrameTest, AFailedPresentIsReportedAndTheFrameIsNotCounted)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    ASSERT_TRUE(renderer.EndUsingRenderTargetGroup());
    ASSERT_TRUE(renderer.EndFrame());
    Device().SetCooperativeLevel(d3d::kErrorDeviceLost);
    EXPECT_FALSE(renderer.DisplayFrame());
    EXPECT_EQ(renderer.GetFrameID(), 0u);
    EXPECT_EQ(renderer.GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
}

TEST_F(NiDX9RendererFrameTest, ClearFlagsReachTheDeviceOnlyForBuffersThatExist)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    NiRenderTargetGroupPtr noDepth = MakeTargetGroup(64, 64);
    struct Case
    {
        const char* name;
        bool defaultGroup;
        uint32_t flags;
        const char* clear;
    };
    const Case cases[] = {
        {"depth alone without depth data clears nothing", false, NiRenderer::CLEAR_ZBUFFER, nullptr},
        {"all without depth data clears colour", false, NiRenderer::CLEAR_ALL, "0x1"},
        {"stencil with D24S8", true, NiRenderer::CLEAR_STENCIL, "0x4"},
        {"depth with D24S8", true, NiRenderer::CLEAR_ZBUFFER, "0x2"},
        {"colour and depth", true, NiRenderer::CLEAR_BACKBUFFER | NiRenderer::CLEAR_ZBUFFER, "0x3"},
        {"no flags", true, 0, nullptr},
    };
    ASSERT_TRUE(renderer.BeginFrame());
    for (const Case& c : cases)
    {
        ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(c.defaultGroup
                                                             ? renderer.GetDefaultRenderTargetGroup()
                                                             : static_cast<NiRenderTargetGroup*>(noDepth),
                                                         0));
        Log().Clear();
        renderer.ClearBuffer(nullptr, c.flags);
        const std::vector<std::string> clears = Calls("Clear");
        if (c.clear == nullptr)
        {
            EXPECT_TRUE(clears.empty()) << c.name;
        }
        else
        {
            ASSERT_EQ(clears.size(), 1u) << c.name;
            EXPECT_NE(clears[0].find(std::string(", ") + c.clear + ", "), std::string::npos)
                << c.name << clears[0];
        }
        ASSERT_TRUE(renderer.EndUsingRenderTargetGroup());
    }
}

TEST_F(NiDX9RendererFrameTest, AClearRectangleIsTakenFromTheBottomUp)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    NiRenderTargetGroupPtr group = MakeTargetGroup(800, 600);
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(group, 0));
    Log().Clear();
    const NiRect<float> rect(0.25f, 0.75f, 0.75f, 0.25f);
    renderer.ClearBuffer(&rect, NiRenderer::CLEAR_BACKBUFFER);
    EXPECT_EQ(Calls("Clear"),
              (std::vector<std::string>{"Clear(1, {200 150 600 450}, 0x1, 0xFF808080, 1, 0)"}));
    EXPECT_EQ(Calls("SetViewport").back(), "SetViewport(0, 0, 800, 600, 0, 1)");
}

TEST_F(NiDX9RendererFrameTest, BackgroundColourPacksEachChannelTruncated)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    EXPECT_EQ(renderer.GetBackgroundColorPacked(), 0xFF808080u);
    renderer.SetBackgroundColor(NiColorA(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(renderer.GetBackgroundColorPacked(), 0xFF7F7F7Fu);
    renderer.SetBackgroundColor(NiColorA(1.0f, 0.0f, 0.25f, 0.0f));
    EXPECT_EQ(renderer.GetBackgroundColorPacked(), 0x00FF003Fu);
    renderer.SetBackgroundColor(NiColor(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(renderer.GetBackgroundColorPacked(), 0xFF00FF00u);
    NiColorA color;
    renderer.GetBackgroundColor(color);
    EXPECT_FLOAT_EQ(color.a, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 1.0f);
    EXPECT_FLOAT_EQ(color.r, 0.0f);
    renderer.SetDepthClear(0.5f);
    renderer.SetStencilClear(3);
    EXPECT_FLOAT_EQ(renderer.GetDepthClear(), 0.5f);
    EXPECT_EQ(renderer.GetStencilClear(), 3u);
}

TEST_F(NiDX9RendererFrameTest, CameraDataGivesViewProjectionAndViewport)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    const NiPoint3 location(1.0f, 2.0f, 3.0f);
    const NiPoint3 direction(1.0f, 0.0f, 0.0f);
    const NiPoint3 up(0.0f, 0.0f, 1.0f);
    const NiPoint3 right(0.0f, -1.0f, 0.0f);
    const NiFrustum perspective(-0.5f, 0.5f, 0.25f, -0.25f, 1.0f, 101.0f, false, 0.0f, 1.0f);
    const NiRect<float> port(0.0f, 0.5f, 1.0f, 0.5f);

    struct Case
    {
        bool swap;
        float m;
    };
    for (const Case c : {Case{false, 1.0f}, Case{true, -1.0f}})
    {
        renderer.SetLeftRightSwap(c.swap);
        renderer.SetCameraData(location, direction, up, right, perspective, port);
        d3d::Matrix view;
        d3d::Matrix projection;
        Device().GetTransform(d3d::TS_VIEW, view);
        Device().GetTransform(d3d::TS_PROJECTION, projection);
        const float expectedView[4][4] = {{0.0f, 0.0f, 1.0f, 0.0f},
                                          {-1.0f, 0.0f, 0.0f, 0.0f},
                                          {0.0f, 1.0f, 0.0f, 0.0f},
                                          {2.0f, -3.0f, -1.0f, 1.0f}};
        ExpectMatrix(view, expectedView, "view");
        const float c100 = 1.0f / 100.0f;
        const float expectedProjection[4][4] = {{2.0f * c.m, 0.0f, 0.0f, 0.0f},
                                                {0.0f, 4.0f, 0.0f, 0.0f},
                                                {0.0f, 0.0f, 101.0f * c100, 1.0f},
                                                {0.0f, 0.0f, -101.0f * c100, 0.0f}};
        ExpectMatrix(projection, expectedProjection, c.swap ? "swapped projection" : "projection");
    }
    EXPECT_EQ(Calls("SetViewport").back(), "SetViewport(0, 0, 512, 512, 0, 1)");

    // An off-centre orthographic frustum: the x offset changes sign with the swap flag.
    const NiFrustum ortho(0.0f, 2.0f, 1.0f, 0.0f, 0.0f, 10.0f, true, 0.25f, 0.75f);
    for (const Case c : {Case{false, 1.0f}, Case{true, -1.0f}})
    {
        renderer.SetLeftRightSwap(c.swap);
        renderer.SetCameraData(location, direction, up, right, ortho, NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f));
        d3d::Matrix projection;
        Device().GetTransform(d3d::TS_PROJECTION, projection);
        const float expected[4][4] = {{1.0f * c.m, 0.0f, 0.0f, 0.0f},
                                      {0.0f, 2.0f, 0.0f, 0.0f},
                                      {0.0f, 0.0f, 0.1f, 0.0f},
                                      {-1.0f * c.m, -1.0f, 0.0f, 1.0f}};
        ExpectMatrix(projection, expected, c.swap ? "swapped ortho" : "ortho");
    }
    EXPECT_EQ(Calls("SetViewport").back(), "SetViewport(0, 0, 1024, 1024, 0.25, 0.75)");
    EXPECT_FLOAT_EQ(renderer.GetNearDepth(), 0.0f);
    EXPECT_FLOAT_EQ(renderer.GetDepthRange(), 10.0f);

    NiPoint3 gotLocation;
    NiPoint3 gotDirection;
    NiPoint3 gotUp;
    NiPoint3 gotRight;
    NiFrustum gotFrustum;
    NiRect<float> gotPort;
    renderer.GetCameraData(gotLocation, gotDirection, gotUp, gotRight, gotFrustum, gotPort);
    EXPECT_EQ(gotLocation, location);
    EXPECT_EQ(gotDirection, direction);
    EXPECT_EQ(gotUp, up);
    EXPECT_EQ(gotRight, right);
    EXPECT_TRUE(gotFrustum == ortho);
    EXPECT_FLOAT_EQ(gotPort.m_right, 1.0f);
}

TEST_F(NiDX9RendererFrameTest, ScreenSpaceCameraMapsPixelsOnTheTarget)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    NiRenderTargetGroupPtr group = MakeTargetGroup(800, 600);
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(group, 0));
    renderer.SetScreenSpaceCameraData();
    d3d::Matrix view;
    d3d::Matrix projection;
    Device().GetTransform(d3d::TS_VIEW, view);
    Device().GetTransform(d3d::TS_PROJECTION, projection);
    const float expectedView[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f},
                                      {0.0f, -1.0f, 0.0f, 0.0f},
                                      {0.0f, 0.0f, 1.0f, 0.0f},
                                      {-0.5f, 0.5f, 1.0f, 1.0f}};
    ExpectMatrix(view, expectedView, "view");
    const float expectedProjection[4][4] = {{2.0f, 0.0f, 0.0f, 0.0f},
                                            {0.0f, 2.0f, 0.0f, 0.0f},
                                            {0.0f, 0.0f, 1.0001e-4f, 0.0f},
                                            {-1.0f / 800.0f, 1.0f / 600.0f, -1.0001e-4f, 1.0f}};
    ExpectMatrix(projection, expectedProjection, "projection");
    EXPECT_EQ(Calls("SetViewport").back(), "SetViewport(0, 0, 800, 600, 0, 1)");
    const NiFrustum& frustum = renderer.GetScreenSpaceFrustum();
    EXPECT_FLOAT_EQ(frustum.m_fLeft, 1.0f / 1600.0f - 0.5f);
    EXPECT_FLOAT_EQ(frustum.m_fRight, 1.0f / 1600.0f + 0.5f);
    EXPECT_FLOAT_EQ(frustum.m_fTop, 0.5f - 1.0f / 1200.0f);
    EXPECT_FLOAT_EQ(frustum.m_fBottom, -0.5f - 1.0f / 1200.0f);
    EXPECT_TRUE(frustum.m_bOrtho);
    EXPECT_FLOAT_EQ(renderer.GetDepthRange(), 9999.0f);

    const NiRect<float> half(0.5f, 1.0f, 0.5f, 0.0f);
    renderer.SetScreenSpaceCameraData(&half);
    EXPECT_EQ(Calls("SetViewport").back(), "SetViewport(400, 300, 400, 300, 0, 1)");
    // Half a pixel of the viewport, so that a quad in a corner still meets texel centres.
    Device().GetTransform(d3d::TS_PROJECTION, projection);
    EXPECT_FLOAT_EQ(projection.m[3][0], -1.0f / 400.0f);
    EXPECT_FLOAT_EQ(projection.m[3][1], 1.0f / 300.0f);
    EXPECT_FLOAT_EQ(renderer.GetScreenSpaceFrustum().m_fLeft, 1.0f / 800.0f - 0.5f);
}

TEST_F(NiDX9RendererFrameTest, CameraDataWhileTheDeviceIsLostChangesNothing)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    const d3d::Matrix before = renderer.GetProjectionMatrix();
    Device().SetCooperativeLevel(d3d::kErrorDeviceLost);
    ASSERT_FALSE(NiDX9Renderer::LostDeviceRestore(&renderer));
    ASSERT_TRUE(renderer.IsDeviceLost());
    Log().Clear();
    renderer.Do_SetCameraData(NiPoint3(5, 5, 5), NiPoint3(0, 0, 1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0),
                              NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 1.0f, 2.0f, true),
                              NiRect<float>(0, 1, 1, 0));
    renderer.Do_ClearBuffer(nullptr, NiRenderer::CLEAR_ALL);
    EXPECT_TRUE(Log().GetCalls().empty());
    EXPECT_EQ(std::memcmp(&before, &renderer.GetProjectionMatrix(), sizeof(before)), 0);
    EXPECT_TRUE(renderer.Do_EndUsingRenderTargetGroup());
    EXPECT_TRUE(renderer.Do_EndFrame());
    EXPECT_TRUE(renderer.Do_DisplayFrame());
}

TEST_F(NiDX9RendererFrameTest, AGroupThatCannotBeBoundFallsBackToTheDefaultGroup)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    NiRenderTargetGroupPtr group = MakeTargetGroup(64, 64);
    auto* data = dynamic_cast<NiDX92DBufferData*>(group->GetBufferRendererData(0));
    ASSERT_NE(data, nullptr);
    data->Shutdown();
    ASSERT_TRUE(renderer.BeginFrame());
    EXPECT_FALSE(renderer.BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_BACKBUFFER));
    EXPECT_EQ(renderer.GetCurrentRenderTargetGroup(), renderer.GetDefaultRenderTargetGroup());
    EXPECT_EQ(Calls("Clear").size(), 1u);
    EXPECT_FALSE(renderer.IsRenderTargetGroupActive());
}

TEST_F(NiDX9RendererFrameTest, BindingTheSameTargetsAgainMakesNoDeviceCall)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    ASSERT_TRUE(renderer.BeginFrame());
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
        ASSERT_TRUE(renderer.EndUsingRenderTargetGroup());
    }
    EXPECT_EQ(Calls("SetRenderTarget").size(), 1u);
    EXPECT_EQ(Calls("SetDepthStencilSurface").size(), 0u);
    // A group without depth data unbinds the depth surface once.
    NiRenderTargetGroupPtr group = MakeTargetGroup(64, 64);
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(group, 0));
    EXPECT_EQ(Calls("SetDepthStencilSurface"), (std::vector<std::string>{"SetDepthStencilSurface(null)"}));
    ASSERT_TRUE(renderer.EndUsingRenderTargetGroup());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(group, 0));
    EXPECT_EQ(Calls("SetDepthStencilSurface").size(), 1u);
}

TEST_F(NiDX9RendererFrameTest, GroupValidationChecksSizesFormatsAndDepth)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    EXPECT_TRUE(renderer.ValidateRenderTargetGroup(renderer.GetDefaultRenderTargetGroup()));
    EXPECT_FALSE(renderer.ValidateRenderTargetGroup(nullptr));

    NiRenderTargetGroupPtr pair = NiRenderTargetGroup::Create(m_spRenderer, 2);
    ASSERT_NE(pair, nullptr);
    NiRenderTargetGroupPtr a = MakeTargetGroup(64, 64);
    NiRenderTargetGroupPtr b = MakeTargetGroup(64, 64);
    NiRenderTargetGroupPtr c = MakeTargetGroup(32, 64);
    pair->AttachBuffer(a->GetBuffer(0), 0);
    EXPECT_FALSE(renderer.ValidateRenderTargetGroup(pair)) << "a missing buffer";
    pair->AttachBuffer(b->GetBuffer(0), 1);
    EXPECT_TRUE(renderer.ValidateRenderTargetGroup(pair));
    pair->AttachBuffer(c->GetBuffer(0), 1);
    EXPECT_FALSE(renderer.ValidateRenderTargetGroup(pair)) << "sizes differ";

    // The default depth buffer is large enough for a small target, not for a larger one.
    NiDepthStencilBuffer* depth = renderer.GetDefaultDepthStencilBuffer();
    EXPECT_TRUE(renderer.IsDepthBufferCompatible(a->GetBuffer(0), depth));
    EXPECT_TRUE(renderer.IsDepthBufferCompatible(a->GetBuffer(0), nullptr));
    EXPECT_FALSE(renderer.IsDepthBufferCompatible(nullptr, depth));
    NiRenderTargetGroupPtr large = MakeTargetGroup(2048, 64);
    EXPECT_FALSE(renderer.IsDepthBufferCompatible(large->GetBuffer(0), depth));
    NiRenderTargetGroupPtr tooMany = NiRenderTargetGroup::Create(m_spRenderer, 5);
    EXPECT_EQ(tooMany, nullptr);
}

TEST_F(NiDX9RendererFrameTest, DepthStencilFormatsAndBuffersComeFromTheAdapter)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    const NiPixelFormat* back = renderer.GetDefaultBackBuffer()->GetPixelFormat();
    const NiPixelFormat* depth = renderer.GetDefaultDepthStencilFormat(back);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*depth), d3d::FMT_D24S8);
    EXPECT_EQ(renderer.FindClosestDepthStencilFormat(back, 32, 8), depth);
    const NiPixelFormat* plain = renderer.FindClosestDepthStencilFormat(back, 16, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*plain), d3d::FMT_D16);

    NiDepthStencilBufferPtr buffer = NiDepthStencilBuffer::Create(300, 200, depth, 0x100);
    ASSERT_NE(buffer, nullptr);
    auto* data = dynamic_cast<NiDX9AdditionalDepthStencilBufferData*>(buffer->GetRendererData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(NiDX9AdditionalDepthStencilBufferData::GetRegisteredCount(), 1u);
    const std::vector<std::string> made = Calls("CreateDepthStencilSurface");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].rfind("CreateDepthStencilSurface(300, 200, 75, 0, #", 0), 0u) << made[0];
    EXPECT_TRUE(NiDX9DepthStencilBufferData::HasValidDepthBuffer(data));
    EXPECT_TRUE(NiDX9DepthStencilBufferData::HasValidStencilBuffer(data));
    buffer = nullptr;
    EXPECT_EQ(NiDX9AdditionalDepthStencilBufferData::GetRegisteredCount(), 0u);

    // A colour format is no depth/stencil format for this adapter.
    EXPECT_EQ(NiDepthStencilBuffer::Create(16, 16, back, 0x100), nullptr);
}
} // namespace

namespace
{
using NiDX9RendererCopyTest = NiDX9RendererFrameTest;

TEST_F(NiDX9RendererCopyTest, ScreenshotsCopyTheTargetRowsWithinItsBounds)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    NiRenderTargetGroupPtr group = MakeTargetGroup(64, 32);
    auto* data = dynamic_cast<NiDX92DBufferData*>(group->GetBufferRendererData(0));
    d3d::LockedRect locked;
    ASSERT_EQ(data->GetSurface()->LockRect(locked, nullptr, 0), d3d::kOk);
    for (uint32_t row = 0; row < 32; ++row)
    {
        auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + row * locked.pitch);
        for (uint32_t column = 0; column < 64; ++column)
        {
            pixels[column] = (row << 8) | column;
        }
    }
    data->GetSurface()->UnlockRect();

    const NiRect<uint32_t> beyond(10, 100, 20, 100);
    NiPixelDataPtr shot = renderer.TakeScreenShot(&beyond, group);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetWidth(), 54u);
    EXPECT_EQ(shot->GetHeight(), 12u);
    const auto* copied = reinterpret_cast<const uint32_t*>(shot->GetPixels());
    EXPECT_EQ(copied[0], (20u << 8) | 10u);
    EXPECT_EQ(copied[54 * 11 + 53], (31u << 8) | 63u);

    const NiRect<uint32_t> atTheEdge(64, 70, 0, 10);
    EXPECT_EQ(renderer.TakeScreenShot(&atTheEdge, group), nullptr);
    NiPixelDataPtr whole = renderer.TakeScreenShot(nullptr, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), 1024u);
    EXPECT_EQ(whole->GetHeight(), 1024u);
    EXPECT_FALSE(renderer.SaveScreenShot("shot.png", 3));
}

TEST_F(NiDX9RendererCopyTest, FastCopyNeedsMatchingFormatsAndCopyDoesNot)
{
    NiDX9Renderer& renderer = *m_spRenderer;
    NiRenderTargetGroupPtr a = MakeTargetGroup(64, 64);
    NiRenderTargetGroupPtr b = MakeTargetGroup(64, 64);
    Ni2DBuffer* back = renderer.GetDefaultBackBuffer();
    const NiRect<uint32_t> rect(0, 16, 0, 8);
    Log().Clear();
    EXPECT_TRUE(renderer.FastCopy(a->GetBuffer(0), b->GetBuffer(0), &rect, 4, 5));
    EXPECT_FALSE(renderer.FastCopy(a->GetBuffer(0), back, nullptr, 0, 0));
    EXPECT_TRUE(renderer.Copy(a->GetBuffer(0), back, nullptr, &rect, 2));
    const std::vector<std::string> copies = Calls("StretchRect");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0].find("{0 0 16 8}, #"), std::string::npos) << copies[0];
    EXPECT_NE(copies[0].find("{4 5 20 13}, 0)"), std::string::npos) << copies[0];
    EXPECT_NE(copies[1].find("{0 0 64 64}, #"), std::string::npos) << copies[1];
    EXPECT_NE(copies[1].find("{0 0 16 8}, 2)"), std::string::npos) << copies[1];
}
} // namespace
