// Renderer base: the frame-state table, the recursive renderer lock around target groups, the
// camera and clear guards, default material, pixel mappings and the scene-drawing entry.
#include "engine/core/NiRenderer.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiVisibleArray.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace
{
using RendererTest = EngineTest;

enum class Op
{
    BeginFrame,
    EndFrame,
    DisplayFrame,
    BeginOffScreen,
    EndOffScreen,
    BeginInternal,
    EndInternal
};

bool RunOp(NiRenderer& renderer, Op op)
{
    switch (op)
    {
    case Op::BeginFrame:
        return renderer.BeginFrame();
    case Op::EndFrame:
        return renderer.EndFrame();
    case Op::DisplayFrame:
        return renderer.DisplayFrame();
    case Op::BeginOffScreen:
        return renderer.BeginOffScreenFrame();
    case Op::EndOffScreen:
        return renderer.EndOffScreenFrame();
    case Op::BeginInternal:
        return renderer.BeginInternalFrame();
    case Op::EndInternal:
        return renderer.EndInternalFrame();
    }
    return false;
}

// Puts a renderer into a frame state through the public operations.
void Enter(NiRenderer& renderer, uint32_t state)
{
    switch (state)
    {
    case 1:
        ASSERT_TRUE(renderer.BeginFrame());
        break;
    case 2:
        ASSERT_TRUE(renderer.BeginOffScreenFrame());
        break;
    case 3:
        ASSERT_TRUE(renderer.BeginFrame());
        ASSERT_TRUE(renderer.EndFrame());
        break;
    case 4:
        ASSERT_TRUE(renderer.BeginInternalFrame());
        break;
    default:
        break;
    }
    ASSERT_EQ(renderer.GetFrameState(), state);
}

struct Transition
{
    uint32_t from;
    Op op;
    bool result;
    uint32_t to;
};

TEST_F(RendererTest, FrameStateTableHoldsForEveryStateAndOperation)
{
    // Every operation from every state: the listed transitions succeed, all others fail and
    // leave the state alone.
    const Transition table[] = {
        {0, Op::BeginFrame, true, 1},     {0, Op::EndFrame, false, 0},       {0, Op::DisplayFrame, false, 0},
        {0, Op::BeginOffScreen, true, 2}, {0, Op::EndOffScreen, false, 0},   {0, Op::BeginInternal, true, 4},
        {0, Op::EndInternal, false, 0},   {1, Op::BeginFrame, false, 1},     {1, Op::EndFrame, true, 3},
        {1, Op::DisplayFrame, false, 1},  {1, Op::BeginOffScreen, false, 1}, {1, Op::EndOffScreen, false, 1},
        {1, Op::BeginInternal, true, 4},  {1, Op::EndInternal, false, 1},    {2, Op::BeginFrame, false, 2},
        {2, Op::EndFrame, false, 2},      {2, Op::DisplayFrame, false, 2},   {2, Op::EndOffScreen, true, 0},
        {2, Op::BeginInternal, true, 4},  {3, Op::BeginFrame, false, 3},     {3, Op::DisplayFrame, true, 0},
        {3, Op::EndOffScreen, false, 3},  {3, Op::BeginInternal, true, 4},   {4, Op::BeginFrame, false, 4},
        {4, Op::BeginInternal, false, 4}, {4, Op::DisplayFrame, false, 4},   {4, Op::EndInternal, true, 0},
    };
    for (const Transition& row : table)
    {
        TestRenderer renderer;
        Enter(renderer, row.from);
        EXPECT_EQ(RunOp(renderer, row.op), row.result)
            << "from " << row.from << " op " << static_cast<int>(row.op);
        EXPECT_EQ(renderer.GetFrameState(), row.to)
            << "from " << row.from << " op " << static_cast<int>(row.op);
    }
}

TEST_F(RendererTest, InternalFrameRestoresTheSavedState)
{
    for (uint32_t state : {1u, 2u, 3u})
    {
        TestRenderer renderer;
        Enter(renderer, state);
        ASSERT_TRUE(renderer.BeginInternalFrame());
        EXPECT_TRUE(renderer.EndInternalFrame());
        EXPECT_EQ(renderer.GetFrameState(), state);
    }
}

TEST_F(RendererTest, DisplayedFramesAreCountedAndAFailedEndClosesTheFrame)
{
    TestRenderer renderer;
    EXPECT_TRUE(renderer.BeginFrame());
    EXPECT_FALSE(renderer.DisplayFrame());
    EXPECT_TRUE(renderer.EndFrame());
    EXPECT_TRUE(renderer.DisplayFrame());
    EXPECT_EQ(renderer.GetFrameID(), 1u);

    renderer.SetEndFrameResult(false);
    EXPECT_TRUE(renderer.BeginFrame());
    EXPECT_FALSE(renderer.EndFrame());
    EXPECT_EQ(renderer.GetFrameState(), 0u);
    EXPECT_TRUE(renderer.BeginFrame());
    EXPECT_EQ(renderer.GetFrameID(), 1u);

    // The device saw one scene per frame and one present.
    EXPECT_EQ(renderer.GetLog().Count("BeginScene"), 3u);
    EXPECT_EQ(renderer.GetLog().Count("Present"), 1u);
}

TEST_F(RendererTest, ALostDeviceRefusesTheFrame)
{
    TestRenderer renderer;
    renderer.SetBeginFrameResult(false);
    EXPECT_FALSE(renderer.BeginFrame());
    EXPECT_FALSE(renderer.BeginOffScreenFrame());
    EXPECT_EQ(renderer.GetFrameState(), 0u);
}

TEST_F(RendererTest, GroupUseIsRefusedOutsideFramesAndTwiceInAFrame)
{
    TestRenderer renderer;
    NiRenderTargetGroup* group = renderer.GetDefaultRenderTargetGroup();
    EXPECT_FALSE(renderer.BeginUsingRenderTargetGroup(group, 0));
    ASSERT_TRUE(renderer.BeginFrame());
    EXPECT_FALSE(renderer.BeginUsingRenderTargetGroup(nullptr, 0));
    EXPECT_EQ(renderer.GetRendererLockDepth(), 0u);
    EXPECT_TRUE(renderer.BeginUsingRenderTargetGroup(group, 0));
    EXPECT_FALSE(renderer.BeginUsingRenderTargetGroup(group, 0));
    EXPECT_EQ(renderer.GetRendererLockDepth(), 1u);
    EXPECT_TRUE(renderer.EndUsingRenderTargetGroup());
    EXPECT_FALSE(renderer.EndUsingRenderTargetGroup());
    EXPECT_EQ(renderer.GetRendererLockDepth(), 0u);
    EXPECT_EQ(renderer.GetLockRendererCalls(), 1u);
    EXPECT_EQ(renderer.GetUnlockRendererCalls(), 1u);
}

TEST_F(RendererTest, NestedGroupUseInAnInternalFrameHoldsTheLockOncePerLevel)
{
    TestRenderer renderer;
    NiRenderTargetGroup* group = renderer.GetDefaultRenderTargetGroup();
    ASSERT_TRUE(renderer.BeginInternalFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(group, 0));
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(group, 0));
    EXPECT_EQ(renderer.GetRendererLockDepth(), 2u);
    EXPECT_EQ(renderer.GetRendererLockOwner(), NiCriticalSection::GetCurrentThreadID());
    EXPECT_EQ(renderer.GetLockRendererCalls(), 1u);

    EXPECT_TRUE(renderer.EndUsingRenderTargetGroup());
    EXPECT_EQ(renderer.GetRendererLockDepth(), 1u);
    EXPECT_EQ(renderer.GetUnlockRendererCalls(), 0u);
    EXPECT_TRUE(renderer.EndUsingRenderTargetGroup());
    EXPECT_EQ(renderer.GetRendererLockDepth(), 0u);
    EXPECT_EQ(renderer.GetRendererLockOwner(), 0u);
    EXPECT_EQ(renderer.GetUnlockRendererCalls(), 1u);
}

TEST_F(RendererTest, AFailedBeginLeavesTheLockAgain)
{
    TestRenderer renderer;
    ASSERT_TRUE(renderer.BeginFrame());
    renderer.SetBeginGroupResult(false);
    EXPECT_FALSE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    EXPECT_EQ(renderer.GetRendererLockDepth(), 0u);
    EXPECT_EQ(renderer.GetRendererLockOwner(), 0u);
    EXPECT_EQ(renderer.GetLockRendererCalls(), 1u);
    EXPECT_EQ(renderer.GetUnlockRendererCalls(), 1u);
    EXPECT_FALSE(renderer.IsRenderTargetGroupActive());
}

TEST_F(RendererTest, TheDrawingThreadHoldsTheRendererForThePass)
{
    TestRenderer renderer;
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    const uint64_t drawer = NiCriticalSection::GetCurrentThreadID();
    uint64_t seenOwner = 0;
    std::thread other([&] { seenOwner = renderer.GetRendererLockOwner(); });
    other.join();
    EXPECT_EQ(seenOwner, drawer);
    ASSERT_TRUE(renderer.EndUsingRenderTargetGroup());
    EXPECT_EQ(renderer.GetRendererLockOwner(), 0u);
}

TEST_F(RendererTest, CameraDataAndClearsNeedAGroupOrAnInternalFrame)
{
    TestRenderer renderer;
    NiCameraPtr camera = new NiCamera;
    ASSERT_TRUE(renderer.BeginFrame());
    renderer.SetCameraData(camera);
    renderer.ClearBuffer(nullptr, NiRenderer::CLEAR_ALL);
    renderer.SetScreenSpaceCameraData();
    EXPECT_TRUE(renderer.GetCameraRecords().empty());
    EXPECT_TRUE(renderer.GetClears().empty());
    EXPECT_TRUE(renderer.GetScreenSpaceViewports().empty());

    ASSERT_TRUE(renderer.BeginInternalFrame());
    renderer.SetCameraData(camera);
    renderer.ClearBuffer(nullptr, NiRenderer::CLEAR_BACKBUFFER);
    renderer.SetScreenSpaceCameraData();
    EXPECT_EQ(renderer.GetCameraRecords().size(), 1u);
    EXPECT_EQ(renderer.GetClears().size(), 1u);
    EXPECT_EQ(renderer.GetScreenSpaceViewports().size(), 1u);
}

TEST_F(RendererTest, CameraDataReachesTheDeviceAsViewTransformAndViewport)
{
    TestRenderer renderer;
    NiCameraPtr camera = new NiCamera;
    camera->SetTranslate(NiPoint3(1, 2, 3));
    camera->SetViewPort(NiRect<float>(0.5f, 1.0f, 1.0f, 0.5f));
    camera->Update(0.0f);
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    renderer.GetLog().Clear();
    renderer.SetCameraData(camera);

    ASSERT_EQ(renderer.GetCameraRecords().size(), 1u);
    const TestRenderer::CameraRecord& record = renderer.GetCameraRecords()[0];
    EXPECT_EQ(record.location, NiPoint3(1, 2, 3));
    EXPECT_EQ(record.direction, NiPoint3(1, 0, 0));
    EXPECT_EQ(record.up, NiPoint3(0, 1, 0));
    EXPECT_EQ(record.right, NiPoint3(0, 0, 1));
    const std::vector<std::string> views = renderer.GetLog().Find("SetTransform");
    ASSERT_EQ(views.size(), 2u);
    // View rows: camera x = right, y = up, z = direction; the eye goes to the origin.
    EXPECT_EQ(views[0], "SetTransform(2, [0 0 1 0 0 1 0 0 1 0 0 0 -3 -2 -1 1])");
    EXPECT_EQ(renderer.GetLog().Find("SetViewport").at(0), "SetViewport(320, 0, 320, 240, 0, 1)");
}

TEST_F(RendererTest, GetCameraDataSetsTheCameraRelativeToItsParent)
{
    TestRenderer renderer;
    NiNodePtr parent = new NiNode;
    parent->SetTranslate(NiPoint3(10, 0, 0));
    NiCameraPtr camera = new NiCamera;
    parent->AttachChild(camera);
    parent->Update(0.0f);

    ASSERT_TRUE(renderer.BeginInternalFrame());
    const NiFrustum frustum(-1, 1, 1, -1, 2, 50, false);
    renderer.SetCameraData(NiPoint3(12, 3, 4), NiPoint3(0, 1, 0), NiPoint3(0, 0, 1), NiPoint3(1, 0, 0),
                           frustum, NiRect<float>(0, 0.5f, 0.5f, 0));
    renderer.GetCameraData(camera);
    parent->Update(0.0f);
    EXPECT_EQ(camera->GetTranslate(), NiPoint3(2, 3, 4));
    EXPECT_EQ(camera->GetWorldLocation(), NiPoint3(12, 3, 4));
    EXPECT_EQ(camera->GetWorldDirection(), NiPoint3(0, 1, 0));
    EXPECT_EQ(camera->GetViewFrustum(), frustum);
    EXPECT_EQ(camera->GetViewPort(), NiRect<float>(0, 0.5f, 0.5f, 0));
}

TEST_F(RendererTest, MapsWindowPointsToBufferFractions)
{
    TestRenderer renderer(640, 480);
    float u = -1.0f;
    float v = -1.0f;
    ASSERT_TRUE(NiRenderer::MapWindowPointToBufferPoint(0, 0, u, v));
    EXPECT_FLOAT_EQ(u, 0.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    ASSERT_TRUE(NiRenderer::MapWindowPointToBufferPoint(640, 480, u, v));
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
    ASSERT_TRUE(NiRenderer::MapWindowPointToBufferPoint(160, 120, u, v));
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.75f);

    NiRenderTargetGroupPtr empty = NiRenderTargetGroup::Create(&renderer, 1u);
    EXPECT_FALSE(NiRenderer::MapWindowPointToBufferPoint(1, 1, u, v, empty));
}

TEST_F(RendererTest, WithoutARendererNothingMapsOrDraws)
{
    float u = 0.0f;
    float v = 0.0f;
    EXPECT_FALSE(NiRenderer::MapWindowPointToBufferPoint(0, 0, u, v));

    NiVisibleArray array(4, 4);
    NiCullingProcess culler(&array);
    NiNodePtr scene = new NiNode;
    NiCameraPtr camera = new NiCamera;
    EXPECT_EQ(NiDrawScene(camera, scene, culler), 0u);
    // The purge forwarders do nothing without a renderer.
    NiRenderer::RemoveEffect(nullptr);
    NiRenderer::RemovePalette(nullptr);
}

TEST_F(RendererTest, ConvertsBetweenPixelsAndFractionsAndClampsIntoTheSafeZone)
{
    TestRenderer renderer(800, 600);
    uint32_t x = 0;
    uint32_t y = 0;
    renderer.ConvertFromNDCToPixels(0.5f, 0.25f, x, y);
    EXPECT_EQ(x, 400u);
    EXPECT_EQ(y, 150u);
    float fx = 0.0f;
    float fy = 0.0f;
    renderer.ConvertFromPixelsToNDC(200, 300, fx, fy);
    EXPECT_FLOAT_EQ(fx, 0.25f);
    EXPECT_FLOAT_EQ(fy, 0.5f);

    renderer.SetSafeZone(NiRect<float>(0.1f, 0.9f, 0.05f, 0.95f));
    x = 10;
    y = 590;
    renderer.ForceInSafeZone(x, y);
    EXPECT_EQ(x, 80u);
    EXPECT_EQ(y, 570u);
    x = 400;
    y = 300;
    renderer.ForceInSafeZone(x, y);
    EXPECT_EQ(x, 400u);
    EXPECT_EQ(y, 300u);
}

TEST_F(RendererTest, DefaultMaterialStartsEmptyAndNullRestoresTheInitialOne)
{
    TestRenderer renderer;
    EXPECT_EQ(renderer.GetDefaultMaterial(), nullptr);
    ASSERT_NE(renderer.GetInitialDefaultMaterial(), nullptr);
    EXPECT_STREQ(renderer.GetInitialDefaultMaterial()->GetName(), "NiStandardMaterial");

    renderer.SetDefaultMaterial(nullptr);
    EXPECT_EQ(renderer.GetDefaultMaterial(), renderer.GetInitialDefaultMaterial());

    NiMaterialPtr other = new NiSingleShaderMaterial(NiFixedString("Other"));
    renderer.SetDefaultMaterial(other);
    const uint32_t references = other->GetRefCount();
    renderer.SetDefaultMaterial(other);
    EXPECT_EQ(other->GetRefCount(), references);
    EXPECT_EQ(renderer.GetDefaultMaterial(), other);
}

TEST_F(RendererTest, OnlyOneRendererIsCurrentAndTheSharedObjectIgnoresNull)
{
    {
        TestRenderer renderer;
        EXPECT_EQ(NiRenderer::GetRenderer(), &renderer);
        NiObjectPtr object = new NiNode;
        EXPECT_EQ(renderer.SetSharedObject(object), object);
        EXPECT_EQ(renderer.SetSharedObject(nullptr), nullptr);
        EXPECT_EQ(renderer.GetSharedObject(), object);
    }
    EXPECT_EQ(NiRenderer::GetRenderer(), nullptr);
}

TEST_F(RendererTest, DefaultProgramCachesUseTheProcessWideSettings)
{
    TestRenderer renderer;
    std::snprintf(NiRenderer::GetProgramCacheSettings().m_directory, 260, "%s", "cache/shaders");
    NiGPUProgramCache* vertexCache = nullptr;
    NiGPUProgramCache* pixelCache = nullptr;
    renderer.CreateMaterialGPUProgramCaches(vertexCache, pixelCache);
    EXPECT_EQ(renderer.GetProgramCacheDirectory(), "cache/shaders");
    NiRenderer::GetProgramCacheSettings().m_directory[0] = '\0';
}

TEST_F(RendererTest, PurgingAllRendererDataWalksTheScene)
{
    TestRenderer renderer;
    NiNodePtr root = new NiNode;
    NiNodePtr child = new NiNode;
    root->AttachChild(child);
    renderer.PurgeAllRendererData(root);
    ASSERT_FALSE(renderer.GetEvents().empty());
    EXPECT_EQ(renderer.GetEvents()[0], "PurgeAllTextures null");
    NiRenderer::RemoveEffect(nullptr);
    EXPECT_EQ(renderer.GetEvents().back(), "PurgeEffect null");
}

TEST_F(RendererTest, ScreenRectsAreMeasuredFromTheirCorner)
{
    TestRenderer renderer(640, 480);
    NiRect<uint32_t> rect;
    ASSERT_TRUE(
        renderer.ComputeScreenRectForTexture(64, 32, 10, 20, NiRenderer::CORNER_BOTTOM_RIGHT, false, rect));
    EXPECT_EQ(rect, NiRect<uint32_t>(566, 630, 428, 460));
    ASSERT_TRUE(
        renderer.ComputeScreenRectForTexture(64, 32, 10, 20, NiRenderer::CORNER_TOP_LEFT, false, rect));
    EXPECT_EQ(rect, NiRect<uint32_t>(10, 74, 20, 52));
}
} // namespace
