// Culling scenes that hold switch, BSP, sort-adjust and billboard nodes: a switch shows only its active child
// (bringing a stale one up to date first), a BSP node hands the far side first, a sort-adjust node marks what
// its subtree appends, and a billboard turns to the camera before its children are culled.
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/scene/NiBSPNode.h"
#include "engine/scene/NiBillboardNode.h"
#include "engine/scene/NiSortAdjustNode.h"
#include "engine/scene/NiSwitchNode.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class SwitchBSPBillboardCullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        // At the origin looking along +x (up +y, right +z), 45 degrees to each side.
        m_camera = new NiCamera;
        m_camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 1000));
        m_camera->Update(0.0f);
    }
    void TearDown() override
    {
        m_camera = nullptr;
        NiShutdown();
    }

    // What a cull from the camera appends, in order.
    std::vector<NiGeometry*> Cull(NiAVObject* scene)
    {
        NiVisibleArray visible(4, 4);
        NiCullingProcess culler(&visible);
        culler.Cull(m_camera, scene, nullptr);
        std::vector<NiGeometry*> seen;
        for (uint32_t i = 0; i < visible.GetCount(); ++i)
        {
            seen.push_back(visible.GetPointerAt(i));
        }
        return seen;
    }

    NiCameraPtr m_camera;
};

NiTriShape* MakeCullLeaf()
{
    return new NiTriShape(4, geomtest::EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0,
                          0, 2, geomtest::EngineArray(geomtest::SquareTriangles()));
}

using Geometries = std::vector<NiGeometry*>;

TEST_F(SwitchBSPBillboardCullTest, ASwitchShowsOnlyItsActiveChildInEitherUpdateMode)
{
    NiSwitchNodePtr node = new NiSwitchNode;
    NiTriShape* leaves[3] = {MakeCullLeaf(), MakeCullLeaf(), MakeCullLeaf()};
    for (NiTriShape* leaf : leaves)
    {
        node->AttachChild(leaf);
    }
    node->SetTranslate(NiPoint3(10, 0, 0));
    for (bool onlyActive : {true, false})
    {
        node->SetUpdateOnlyActiveChild(onlyActive);
        node->SetIndex(1);
        node->Update(0.0f);
        EXPECT_EQ(Cull(node), (Geometries{leaves[1]})) << onlyActive;
        node->SetIndex(-1);
        EXPECT_TRUE(Cull(node).empty()) << onlyActive;
        node->SetIndex(2);
        leaves[2]->SetAppCulled(true);
        EXPECT_TRUE(Cull(node).empty()) << onlyActive;
        leaves[2]->SetAppCulled(false);
    }
}

TEST_F(SwitchBSPBillboardCullTest, AStaleSwitchChildIsBroughtUpToDateWhenCulled)
{
    NiSwitchNodePtr node = new NiSwitchNode;
    NiTriShape* first = MakeCullLeaf();
    NiTriShape* second = MakeCullLeaf();
    node->AttachChild(first);
    node->AttachChild(second);
    node->SetIndex(0);
    node->SetTranslate(NiPoint3(10, 0, 0));
    node->Update(0.0f);
    node->SetTranslate(NiPoint3(20, 0, 0));
    node->Update(0.5f);
    // The second child missed both updates.
    EXPECT_EQ(second->GetWorldTranslate(), NiPoint3(0, 0, 0));
    node->SetIndex(1);
    EXPECT_EQ(Cull(node), (Geometries{second}));
    EXPECT_EQ(second->GetWorldTranslate(), NiPoint3(20, 0, 0));
    EXPECT_EQ(node->GetChildRevision(1), node->GetUpdateRevision());
}

TEST_F(SwitchBSPBillboardCullTest, ABSPNodeHandsTheSideAwayFromTheCameraFirst)
{
    NiBSPNodePtr bsp = new NiBSPNode;
    NiTriShape* first = MakeCullLeaf();
    NiTriShape* second = MakeCullLeaf();
    bsp->AttachChild(first);
    bsp->AttachChild(second);
    bsp->SetTranslate(NiPoint3(10, 0, 0));
    struct Case
    {
        const char* m_name;
        NiPoint3 m_normal;
        Geometries m_order;
    };
    const Case cases[] = {
        // The plane through the node faces the camera: the camera is on its positive side.
        {"camera on the positive side", NiPoint3(-1, 0, 0), {first, second}},
        {"camera on the negative side", NiPoint3(1, 0, 0), {second, first}},
    };
    for (const Case& c : cases)
    {
        bsp->SetModelPlane(NiPlane(c.m_normal, 0.0f));
        bsp->Update(0.0f);
        EXPECT_EQ(Cull(bsp), c.m_order) << c.m_name;
    }
    second->SetAppCulled(true);
    EXPECT_EQ(Cull(bsp), (Geometries{first}));
}

TEST_F(SwitchBSPBillboardCullTest, ASortAdjustNodeMarksOnlyWhatItsSubtreeAppends)
{
    NiNodePtr root = new NiNode;
    NiTriShape* outside = MakeCullLeaf();
    NiSortAdjustNode* adjust = new NiSortAdjustNode;
    NiTriShape* inside = MakeCullLeaf();
    NiTriShape* deeper = MakeCullLeaf();
    NiNode* group = new NiNode;
    group->AttachChild(deeper);
    adjust->AttachChild(inside);
    adjust->AttachChild(group);
    root->AttachChild(outside);
    root->AttachChild(adjust);
    root->SetTranslate(NiPoint3(10, 0, 0));
    root->Update(0.0f);

    const auto neverSort = [](const NiAVObject* object)
    { return (object->GetFlags() & NiAVObject::NEVER_SORT_MASK) != 0; };

    adjust->SetSortingMode(NiSortAdjustNode::SORTING_OFF);
    ASSERT_EQ(Cull(root).size(), 3u);
    EXPECT_TRUE(neverSort(inside));
    EXPECT_TRUE(neverSort(deeper));
    EXPECT_FALSE(neverSort(outside));

    // Inherit mode clears the mark even where something else set it.
    outside->SetFlags(static_cast<uint16_t>(outside->GetFlags() | NiAVObject::NEVER_SORT_MASK));
    for (int32_t mode : {static_cast<int32_t>(NiSortAdjustNode::SORTING_INHERIT), -1})
    {
        deeper->SetFlags(static_cast<uint16_t>(deeper->GetFlags() | NiAVObject::NEVER_SORT_MASK));
        adjust->SetSortingMode(mode);
        ASSERT_EQ(Cull(root).size(), 3u);
        EXPECT_FALSE(neverSort(inside)) << mode;
        EXPECT_FALSE(neverSort(deeper)) << mode;
        EXPECT_TRUE(neverSort(outside)) << mode;
    }
}

TEST_F(SwitchBSPBillboardCullTest, ABillboardTurnsToTheCullingCameraBeforeItsChildren)
{
    const uint16_t modes[] = {NiBillboardNode::ALWAYS_FACE_CAMERA, NiBillboardNode::ROTATE_ABOUT_UP,
                              NiBillboardNode::RIGID_FACE_CAMERA, NiBillboardNode::ALWAYS_FACE_CENTER,
                              NiBillboardNode::RIGID_FACE_CENTER};
    // A camera off to one side and tilted, so that every mode turns the node differently.
    NiMatrix3 turn;
    turn.MakeZRotation(0.3f);
    NiMatrix3 yaw;
    yaw.MakeYRotation(-0.2f);
    m_camera->SetRotate(yaw * turn);
    m_camera->SetTranslate(NiPoint3(0, 2, 1));
    m_camera->Update(0.0f);

    for (uint16_t mode : modes)
    {
        SCOPED_TRACE(mode);
        NiNodePtr root = new NiNode;
        root->SetTranslate(NiPoint3(10, 0, 0));
        NiBillboardNode* billboard = new NiBillboardNode;
        billboard->SetMode(mode);
        NiTriShape* leaf = MakeCullLeaf();
        leaf->SetTranslate(NiPoint3(0, 0, 1));
        billboard->AttachChild(leaf);
        root->AttachChild(billboard);
        root->Update(0.0f);
        const NiMatrix3 before = billboard->GetWorldRotate();

        EXPECT_EQ(Cull(root), (Geometries{leaf}));

        // The same turn made by hand, on a twin placed the same way.
        NiBillboardNodePtr twin = new NiBillboardNode;
        twin->SetMode(mode);
        twin->SetTranslate(NiPoint3(10, 0, 0));
        twin->Update(0.0f);
        twin->RotateToCamera(m_camera->GetWorldTransform());
        const NiMatrix3& turned = billboard->GetWorldRotate();
        EXPECT_EQ(turned, twin->GetWorldRotate());
        EXPECT_NE(turned, before);
        // The child was updated under the new rotation.
        const NiPoint3 expected = billboard->GetWorldTranslate() + turned * NiPoint3(0, 0, 1);
        EXPECT_NEAR((leaf->GetWorldTranslate() - expected).Length(), 0.0f, 1e-5f);
    }
}
} // namespace
