// Camera: near-plane clamps, aspect and bound fitting, look-at, picking rays, screen projection,
// cloning, comparison and the scene-file round trip.
#include "engine/core/NiCamera.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/engine/core/SceneTestObjects.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using CameraTest = EngineTest;
using niftest::NifBytes;

constexpr uint32_t kVersion = 0x14030009;

void ExpectCameraNear(const NiPoint3& actual, const NiPoint3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, DefaultsMatchAUnitFrustumAndTheWholeTarget)
{
    NiCameraPtr camera = new NiCamera;
    const NiFrustum& f = camera->GetViewFrustum();
    EXPECT_EQ(f, NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 2.0f, false));
    EXPECT_EQ(f.m_fMinDepth, 0.0f);
    EXPECT_EQ(f.m_fMaxDepth, 1.0f);
    EXPECT_EQ(camera->GetViewPort(), NiRect<float>(0, 1, 1, 0));
    EXPECT_FLOAT_EQ(camera->GetMinNearPlaneDist(), 0.1f);
    EXPECT_FLOAT_EQ(camera->GetMaxFarNearRatio(), 10000.0f);
    EXPECT_FLOAT_EQ(camera->GetLODAdjust(), 1.0f);
}

TEST_F(CameraTest, NearPlaneIsClampedByTheRatioAndTheMinimumDistance)
{
    struct Case
    {
        float nearDistance;
        float farDistance;
        float expectedNear;
    };
    const Case cases[] = {{0.001f, 10000.0f, 1.0f}, {0.001f, 10.0f, 0.1f}, {5.0f, 10.0f, 5.0f}};
    for (const Case& c : cases)
    {
        NiCameraPtr camera = new NiCamera;
        camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, c.nearDistance, c.farDistance, false, 0.25f, 0.75f));
        EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fNear, c.expectedNear)
            << c.nearDistance << " " << c.farDistance;
        EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fFar, c.farDistance);
        EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fMaxDepth, 0.75f);
    }
}

TEST_F(CameraTest, AspectRatioKeepsOneAxis)
{
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 100));
    camera->AdjustAspectRatio(2.0f, true);
    EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fTop, 0.5f);
    EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fBottom, -0.5f);
    camera->AdjustAspectRatio(4.0f, false);
    EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fLeft, -2.0f);
    EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fRight, 2.0f);
}

TEST_F(CameraTest, FitsNearAndFarToABoundInFront)
{
    NiCameraPtr camera = new NiCamera;
    EXPECT_FALSE(camera->FitNearAndFarToBound(NiBound(NiPoint3(-10, 0, 0), 5)));
    EXPECT_TRUE(camera->FitNearAndFarToBound(NiBound(NiPoint3(20, 0, 0), 5)));
    EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fNear, 15.0f);
    EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fFar, 25.0f);
    // A bound around the eye keeps the minimum near distance.
    EXPECT_TRUE(camera->FitNearAndFarToBound(NiBound(NiPoint3(0, 0, 0), 5)));
    EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fNear, 0.1f);
}

TEST_F(CameraTest, LookAtTurnsTheCameraAndRefusesDegenerateTargets)
{
    NiCameraPtr camera = new NiCamera;
    ASSERT_TRUE(camera->LookAtWorldPoint(NiPoint3(0, 10, 0), NiPoint3(0, 0, 1)));
    ExpectCameraNear(camera->GetWorldDirection(), NiPoint3(0, 1, 0));
    ExpectCameraNear(camera->GetWorldUpVector(), NiPoint3(0, 0, 1));
    ExpectCameraNear(camera->GetWorldRightVector(), NiPoint3(1, 0, 0));
    // The same handedness as the identity orientation: right = direction x up.
    ExpectCameraNear(camera->GetWorldDirection().Cross(camera->GetWorldUpVector()),
                     camera->GetWorldRightVector());

    const NiMatrix3 before = camera->GetRotate();
    EXPECT_FALSE(camera->LookAtWorldPoint(NiPoint3(0, 0, 10), NiPoint3(0, 0, 1)));
    EXPECT_EQ(camera->GetRotate(), before);
    EXPECT_FALSE(camera->LookAtWorldPoint(NiPoint3(0, 0, 0), NiPoint3(0, 0, 1)));
    EXPECT_EQ(camera->GetRotate(), before);
}

TEST_F(CameraTest, LookAtUnderARotatedParentSetsTheLocalRotation)
{
    NiNodePtr parent = new NiNode;
    NiMatrix3 turn;
    turn.MakeZRotation(0.7f);
    parent->SetRotate(turn);
    NiCameraPtr camera = new NiCamera;
    parent->AttachChild(camera);
    parent->Update(0.0f);
    ASSERT_TRUE(camera->LookAtWorldPoint(NiPoint3(0, 0, -5), NiPoint3(1, 0, 0)));
    ExpectCameraNear(camera->GetWorldDirection(), NiPoint3(0, 0, -1));
    parent->Update(0.0f);
    ExpectCameraNear(camera->GetWorldDirection(), NiPoint3(0, 0, -1));
}

TEST_F(CameraTest, WorldPointsProjectIntoTheViewport)
{
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 100));
    camera->Update(0.0f);
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_TRUE(camera->WorldPtToScreenPt(NiPoint3(10, 0, 0), x, y));
    EXPECT_NEAR(x, 0.5f, 1e-6f);
    EXPECT_NEAR(y, 0.5f, 1e-6f);
    // Right is +z and up is +y: a point at the right edge of the frustum.
    EXPECT_TRUE(camera->WorldPtToScreenPt(NiPoint3(10, 5, 10), x, y));
    EXPECT_NEAR(x, 1.0f, 1e-5f);
    EXPECT_NEAR(y, 0.75f, 1e-5f);
    EXPECT_FALSE(camera->WorldPtToScreenPt(NiPoint3(10, 0, 20), x, y));
    EXPECT_NEAR(x, 1.5f, 1e-5f);

    EXPECT_FALSE(camera->WorldPtToScreenPt(NiPoint3(-1, 0, 0), x, y));
    EXPECT_EQ(x, 3.4028235e38f);
    EXPECT_EQ(y, 3.4028235e38f);
    float z = 0.0f;
    EXPECT_FALSE(camera->WorldPtToScreenPt3(NiPoint3(-1, 0, 0), x, y, z));
    EXPECT_EQ(z, 3.4028235e38f);
    EXPECT_TRUE(camera->WorldPtToScreenPt3(NiPoint3(100, 0, 0), x, y, z));
    EXPECT_NEAR(z, 1.0f, 1e-5f);
    EXPECT_TRUE(camera->WorldPtToScreenPt3(NiPoint3(1, 0, 0), x, y, z));
    EXPECT_NEAR(z, 0.0f, 1e-5f);
}

TEST_F(CameraTest, OrthographicProjectionIgnoresDistance)
{
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-10, 10, 10, -10, 1, 100, true));
    camera->Update(0.0f);
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_TRUE(camera->WorldPtToScreenPt(NiPoint3(50, 5, 5), x, y));
    EXPECT_NEAR(x, 0.75f, 1e-5f);
    EXPECT_NEAR(y, 0.75f, 1e-5f);
}

TEST_F(CameraTest, PickingRaysGoThroughTheWindowPoint)
{
    TestRenderer renderer(640, 480);
    NiCameraPtr camera = new NiCamera;
    camera->SetTranslate(NiPoint3(1, 2, 3));
    camera->Update(0.0f);
    NiPoint3 origin;
    NiPoint3 direction;
    ASSERT_TRUE(camera->WindowPointToRay(320, 240, origin, direction));
    ExpectCameraNear(origin, NiPoint3(1, 2, 3));
    ExpectCameraNear(direction, NiPoint3(1, 0, 0));

    // The top-left corner: view-plane point (left, top) = (-0.5, 0.5).
    ASSERT_TRUE(camera->WindowPointToRay(0, 0, origin, direction));
    const float length = std::sqrt(1.5f);
    ExpectCameraNear(direction, NiPoint3(1 / length, 0.5f / length, -0.5f / length));

    camera->SetViewPort(NiRect<float>(0, 0.5f, 1, 0));
    EXPECT_FALSE(camera->WindowPointToRay(500, 240, origin, direction));

    camera->SetViewFrustum(NiFrustum(-4, 4, 3, -3, 1, 10, true));
    camera->SetViewPort(NiRect<float>(0, 1, 1, 0));
    ASSERT_TRUE(camera->WindowPointToRay(640, 240, origin, direction));
    ExpectCameraNear(direction, NiPoint3(1, 0, 0));
    ExpectCameraNear(origin, NiPoint3(1, 2, 7));
}

TEST_F(CameraTest, PickingNeedsARenderer)
{
    NiCameraPtr camera = new NiCamera;
    NiPoint3 origin;
    NiPoint3 direction;
    EXPECT_FALSE(camera->WindowPointToRay(0, 0, origin, direction));
}

TEST_F(CameraTest, ScreenSizeOfABound)
{
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-1, 1, 0.5f, -0.5f, 1, 100));
    camera->Update(0.0f);
    float width = 0.0f;
    float height = 0.0f;
    camera->GetScreenSize(NiBound(NiPoint3(10, 0, 0), 1), 0.001f, width, height);
    EXPECT_NEAR(width, 0.1f, 1e-6f);
    EXPECT_NEAR(height, 0.2f, 1e-6f);
    camera->GetScreenSize(NiBound(NiPoint3(0, 5, 0), 1), 0.001f, width, height);
    EXPECT_EQ(width, 3.4028235e38f);

    NiPoint3 low;
    NiPoint3 high;
    camera->GetScreenBox(NiBound(NiPoint3(50, 0, 0), 10), low, high);
    EXPECT_NEAR(low.z, 39.0f / 99.0f, 1e-5f);
    EXPECT_NEAR(high.z, 59.0f / 99.0f, 1e-5f);
}

TEST_F(CameraTest, WorldBoundFollowsTheEyeAndKeepsItsRadius)
{
    NiCameraPtr camera = new NiCamera;
    NiBound bound(NiPoint3(0, 0, 0), 3.0f);
    camera->SetWorldBound(bound);
    camera->SetTranslate(NiPoint3(4, 5, 6));
    camera->Update(0.0f);
    EXPECT_EQ(camera->GetWorldBound().GetCenter(), NiPoint3(4, 5, 6));
    EXPECT_FLOAT_EQ(camera->GetWorldBound().GetRadius(), 3.0f);
}

TEST_F(CameraTest, ClonesCompareEqualAndEqualityIgnoresTheDepthRange)
{
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-2, 2, 1, -1, 3, 300, false, 0.2f, 0.8f));
    camera->SetViewPort(NiRect<float>(0.1f, 0.9f, 0.8f, 0.2f));
    camera->SetLODAdjust(2.5f);
    camera->SetMinNearPlaneDist(0.5f);
    NiCloningProcess cloning;
    NiCameraPtr clone = static_cast<NiCamera*>(camera->CreateClone(cloning));
    EXPECT_TRUE(camera->IsEqual(clone));
    EXPECT_FLOAT_EQ(clone->GetMinNearPlaneDist(), 0.5f);
    EXPECT_FLOAT_EQ(clone->GetViewFrustum().m_fMaxDepth, 0.8f);

    NiFrustum depthOnly = camera->GetViewFrustum();
    depthOnly.m_fMinDepth = 0.0f;
    clone->SetViewFrustum(depthOnly);
    EXPECT_TRUE(camera->IsEqual(clone));
    clone->SetLODAdjust(1.0f);
    EXPECT_FALSE(camera->IsEqual(clone));
}

TEST_F(CameraTest, SceneFileRoundTripKeepsFrustumViewportAndDetail)
{
    NiCameraPtr camera = new NiCamera;
    camera->SetName("Eye");
    camera->SetViewFrustum(NiFrustum(-2, 2, 1.5f, -1.5f, 3, 300, true, 0.3f, 0.6f));
    camera->SetViewPort(NiRect<float>(0.1f, 0.9f, 0.8f, 0.2f));
    camera->SetLODAdjust(2.5f);
    camera->SetMaxFarNearRatio(50.0f);
    const std::vector<uint8_t> bytes = niftest::SaveScene({camera});

    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    ASSERT_EQ(stream.GetObjectCount(), 1u);
    auto* loaded = NiDynamicCast(NiCamera, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(camera->IsEqual(loaded));
    EXPECT_TRUE(loaded->GetViewFrustum().m_bOrtho);
    // Depth range and the near-plane limits are not stored.
    EXPECT_EQ(loaded->GetViewFrustum().m_fMinDepth, 0.0f);
    EXPECT_EQ(loaded->GetViewFrustum().m_fMaxDepth, 1.0f);
    EXPECT_FLOAT_EQ(loaded->GetMaxFarNearRatio(), 10000.0f);
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

TEST_F(CameraTest, OldLinkFieldsAreReadAndDropped)
{
    // A camera whose unused link and link lists name a node: the load keeps the fields aligned
    // and the camera does not hold the node.
    NifBytes b;
    b.Header(kVersion, 2).U16(2).Text("NiCamera").Text("NiNode").U16(0).U16(1);
    const uint32_t cameraSize = 74 + 2 + 24 + 1 + 16 + 4 + 4 + 8 + 4;
    b.U32(cameraSize).U32(niftest::kEmptyNodeRecordSize);
    b.U32(1).U32(4).Text("Node").U32(0);
    // Camera: the object part of a node record without children and effects.
    b.U32(0xFFFFFFFF).U32(0).U32(0xFFFFFFFF).U16(0x0010);
    b.F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i)
    {
        b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    b.F32(1.0f).U32(0).U32(0xFFFFFFFF);
    b.U16(7);
    b.F32(-1).F32(1).F32(0.75f).F32(-0.75f).F32(2).F32(40);
    b.U8(0);
    b.F32(0).F32(1).F32(1).F32(0);
    b.F32(1.25f);
    b.U32(1);
    b.U32(1).U32(1);
    b.U32(0);
    b.NodeRecord(0);
    b.U32(1).U32(0);

    NiStream stream;
    const std::vector<uint8_t>& bytes = b.Get();
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiCamera, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetViewFrustum(), NiFrustum(-1, 1, 0.75f, -0.75f, 2, 40, false));
    EXPECT_FLOAT_EQ(loaded->GetLODAdjust(), 1.25f);
}

TEST_F(CameraTest, ViewerLinesDescribeFrustumAndViewport)
{
    NiCameraPtr camera = new NiCamera;
    const std::vector<std::string> lines = scenetest::TakeViewerStrings(camera);
    EXPECT_TRUE(scenetest::Contains(lines, "m_kViewFrustum = (N=1,F=2,L=-0.5,R=0.5,T=0.5,B=-0.5,O=0)"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_kPort = (L=0,R=1,T=1,B=0)"));
}
} // namespace
