// Culling: sphere-against-plane sides, the plane mask handed down a subtree and restored for
// siblings, app-culled objects, the cull-a-scene entry, and visible-array growth.
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiVisibleArray.h"

#include "tests/engine/core/SceneTestObjects.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using CullingTest = EngineTest;

struct Seen
{
    const NiAVObject* object;
    unsigned int mask;
};

// A leaf that notes when the culling process finds it visible, and the planes still active then.
class SeenLeaf : public scenetest::TestLeaf
{
public:
    SeenLeaf(float radius, std::vector<Seen>& seen) : TestLeaf(radius), m_seen(seen) {}
    void OnVisible(NiCullingProcess& culler) override
    {
        m_seen.push_back({this, culler.GetFrustumPlanes().GetActivePlanes()});
    }

private:
    std::vector<Seen>& m_seen;
};

NiCameraPtr MakeCamera()
{
    // At the origin looking along +x; near 1, far 100, 45 degrees to each side.
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 100));
    camera->Update(0.0f);
    return camera;
}

NiAVObjectPtr Place(NiAVObject* object, const NiPoint3& at)
{
    object->SetTranslate(at);
    object->Update(0.0f);
    return object;
}

TEST(NiPlaneSides, TouchingSpheresCountAsOnTheSideTheyTouch)
{
    const NiPlane plane(NiPoint3(1, 0, 0), 1.0f);
    struct Case
    {
        float centre;
        float radius;
        int side;
    };
    const Case cases[] = {
        {0.0f, 1.0f, NiPlane::NEGATIVE_SIDE}, {2.0f, 1.0f, NiPlane::POSITIVE_SIDE},
        {1.5f, 1.0f, NiPlane::NO_SIDE},       {-5.0f, 0.0f, NiPlane::NEGATIVE_SIDE},
        {1.0f, 0.0f, NiPlane::NEGATIVE_SIDE},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(plane.WhichSide(NiBound(NiPoint3(c.centre, 7, -3), c.radius)), c.side) << c.centre;
    }
    EXPECT_FLOAT_EQ(plane.Distance(NiPoint3(3, 1, 1)), 2.0f);
    EXPECT_FLOAT_EQ(plane.Dot(NiPoint3(3, 1, 1)), 3.0f);
}

TEST(NiFrustumPlanesMask, StartsWithAllSixActive)
{
    NiFrustumPlanes planes;
    EXPECT_EQ(planes.GetActivePlanes(), 63u);
    planes.DisablePlane(2);
    EXPECT_FALSE(planes.IsPlaneActive(2));
    EXPECT_EQ(planes.GetActivePlanes(), 59u);
    planes.SetActivePlanes(0);
    EXPECT_FALSE(planes.AreAnyPlanesActive());
    planes.EnableAllPlanes();
    EXPECT_EQ(planes.GetActivePlanes(), 63u);
    EXPECT_EQ(NiFrustumPlanes().GetPlane(0), NiPlane());
}

TEST_F(CullingTest, SpheresTouchingTheNearPlaneFromOutsideAreCulled)
{
    struct Case
    {
        float centre;
        float radius;
        bool visible;
    };
    // The near plane is x = 1; the side planes are far away from these spheres.
    const Case cases[] = {
        {0.0f, 1.0f, false}, {0.0f, 1.0001f, true}, {2.0f, 1.0f, true}, {-3.0f, 1.0f, false}};
    NiCameraPtr camera = MakeCamera();
    for (const Case& c : cases)
    {
        std::vector<Seen> seen;
        NiNodePtr root = new NiNode;
        root->AttachChild(new SeenLeaf(c.radius, seen));
        Place(root, NiPoint3(c.centre, 0, 0));
        NiVisibleArray array(4, 4);
        NiCullingProcess culler(&array);
        culler.Cull(camera, root, nullptr);
        EXPECT_EQ(seen.size(), c.visible ? 1u : 0u) << c.centre << " " << c.radius;
    }
}

TEST_F(CullingTest, ASphereTouchingAPlaneFromInsideSwitchesItOffForItsChildren)
{
    NiCameraPtr camera = MakeCamera();
    std::vector<Seen> seen;
    // The parent's bound (radius 1 at x = 2) touches the near plane from inside.
    NiNodePtr parent = new NiNode;
    parent->AttachChild(new SeenLeaf(1.0f, seen));
    NiNodePtr straddling = new NiNode;
    straddling->AttachChild(new SeenLeaf(1.5f, seen));
    NiNodePtr root = new NiNode;
    root->AttachChild(parent);
    root->AttachChild(straddling);
    Place(parent, NiPoint3(2, 0, 0));
    Place(straddling, NiPoint3(2, 0, 0));
    root->Update(0.0f);

    NiVisibleArray array(4, 4);
    NiCullingProcess culler(&array);
    culler.Cull(camera, root, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].mask & 1u, 0u);
    // The sibling started again from the root's planes: its sphere straddles the near plane.
    EXPECT_EQ(seen[1].mask & 1u, 1u);
    // The mask is whole again after the walk.
    EXPECT_EQ(culler.GetFrustumPlanes().GetActivePlanes(), 63u);
    EXPECT_EQ(culler.GetCamera(), nullptr);
}

TEST_F(CullingTest, WithNoActivePlanesEveryObjectIsVisible)
{
    std::vector<Seen> seen;
    NiAVObjectPtr farAway = Place(new SeenLeaf(1.0f, seen), NiPoint3(-1000, 0, 0));
    NiVisibleArray array(4, 4);
    NiCullingProcess culler(&array);
    culler.GetFrustumPlanes().SetActivePlanes(0);
    culler.ProcessObject(farAway);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(CullingTest, AppCulledChildrenAndEmptyNodesAreSkipped)
{
    NiCameraPtr camera = MakeCamera();
    std::vector<Seen> seen;
    NiNodePtr root = new NiNode;
    SeenLeaf* hidden = new SeenLeaf(1.0f, seen);
    hidden->SetAppCulled(true);
    root->AttachChild(hidden);
    root->AttachChild(new SeenLeaf(1.0f, seen));
    NiNodePtr empty = new NiNode;
    root->AttachChild(empty);
    Place(root, NiPoint3(10, 0, 0));
    NiVisibleArray array(4, 4);
    NiCullingProcess culler(&array);
    culler.Cull(camera, root, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].object, hidden);

    root->SetAppCulled(true);
    seen.clear();
    culler.Cull(camera, root, nullptr);
    EXPECT_TRUE(seen.empty());
}

TEST_F(CullingTest, NothingIsCulledWithoutCameraSceneOrArray)
{
    NiCameraPtr camera = MakeCamera();
    std::vector<Seen> seen;
    NiAVObjectPtr leaf = Place(new SeenLeaf(1.0f, seen), NiPoint3(10, 0, 0));
    NiCullingProcess noArray(nullptr);
    noArray.Cull(camera, leaf, nullptr);
    noArray.Cull(nullptr, leaf, nullptr);
    EXPECT_TRUE(seen.empty());
    NiVisibleArray passed(4, 4);
    noArray.Cull(camera, leaf, &passed);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(noArray.GetVisibleSet(), nullptr);
}

TEST_F(CullingTest, CullSceneNeedsARendererAndSetsItsCamera)
{
    NiCameraPtr camera = MakeCamera();
    std::vector<Seen> seen;
    NiNodePtr root = new NiNode;
    root->AttachChild(new SeenLeaf(1.0f, seen));
    Place(root, NiPoint3(10, 0, 0));
    NiVisibleArray array(4, 4);
    NiCullingProcess culler(&array);
    EXPECT_EQ(NiCullScene(camera, root, culler, array), 0u);
    EXPECT_TRUE(seen.empty());

    TestRenderer renderer;
    ASSERT_TRUE(renderer.BeginInternalFrame());
    EXPECT_EQ(NiCullScene(camera, root, culler, array), 0u);
    EXPECT_EQ(seen.size(), 1u);
    ASSERT_EQ(renderer.GetCameraRecords().size(), 1u);
    EXPECT_EQ(renderer.GetCameraRecords()[0].direction, NiPoint3(1, 0, 0));
    EXPECT_EQ(NiCullScene(camera, nullptr, culler, array), 0u);
}

TEST_F(CullingTest, SetFrustumRebuildsPlanesOnlyWithACamera)
{
    NiVisibleArray array(4, 4);
    NiCullingProcess culler(&array);
    EXPECT_EQ(culler.GetFrustum(), NiFrustum(0, 0, 0, 0, 0, 0, false));
    culler.GetFrustumPlanes().SetActivePlanes(5);
    culler.SetFrustum(NiFrustum(-1, 1, 1, -1, 1, 10));
    EXPECT_EQ(culler.GetFrustumPlanes().GetActivePlanes(), 5u);
    EXPECT_EQ(culler.GetFrustumPlanes().GetPlane(0), NiPlane());
    EXPECT_FALSE(culler.GetUseVirtualAppend());
    EXPECT_TRUE(NiCullingProcess(&array, true).GetUseVirtualAppend());
}

// Distinct addresses for the array to hold; the array never looks behind them.
struct CullingSlots
{
    alignas(NiGeometry) unsigned char storage[8][sizeof(NiGeometry)] = {};
    NiGeometry& operator[](size_t i) { return *reinterpret_cast<NiGeometry*>(&storage[i]); }
};

TEST_F(CullingTest, VisibleArrayGrowsByItsStepAndShrinksWithoutLosingThePrefix)
{
    CullingSlots slots;
    NiVisibleArray array(2, 0);
    EXPECT_EQ(array.GetGrowBy(), 1u);
    array.SetGrowBy(3);
    for (size_t i = 0; i < 5; ++i)
    {
        array.Add(slots[i]);
    }
    EXPECT_EQ(array.GetCount(), 5u);
    EXPECT_EQ(array.GetAllocatedSize(), 5u);
    array.Add(slots[5]);
    EXPECT_EQ(array.GetAllocatedSize(), 8u);
    EXPECT_EQ(&array.GetAt(5), &slots[5]);

    array.SetAllocatedSize(2);
    EXPECT_EQ(array.GetCount(), 2u);
    EXPECT_EQ(&array.GetAt(0), &slots[0]);
    EXPECT_EQ(&array.GetAt(1), &slots[1]);
    EXPECT_EQ(array.GetPointerAt(2), nullptr);

    array.SetAllocatedSize(0);
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetAllocatedSize(), 0u);
    array.Add(slots[7]);
    EXPECT_EQ(array.GetCount(), 1u);
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetAllocatedSize(), 3u);
}
} // namespace
