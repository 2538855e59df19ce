// BSP and sort-adjust nodes: the plane's sides and the child order, the two-slot child array,
// the sorting marks, and the file forms including old files and out-of-range modes.
#include "engine/core/NiInit.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/scene/NiBSPNode.h"
#include "engine/scene/NiBillboardNode.h"
#include "engine/scene/NiSortAdjustNode.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

namespace
{
class SwitchBSPBillboardNodesTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

TEST_F(SwitchBSPBillboardNodesTest, BSPHandsTheFarSideFirst)
{
    NiBSPNodePtr bsp = new NiBSPNode;
    NiNode* front = new NiNode;
    NiNode* back = new NiNode;
    bsp->AttachChild(front);
    bsp->AttachChild(back);
    bsp->SetModelPlane(NiPlane(NiPoint3(1, 0, 0), 0.0f));
    bsp->SetTranslate(NiPoint3(2, 0, 0));
    bsp->Update(0.0f);
    EXPECT_FLOAT_EQ(bsp->GetWorldPlane().GetConstant(), 2.0f);

    struct Case
    {
        const char* m_name;
        NiPoint3 m_eye;
        NiPoint3 m_direction;
        NiAVObject* m_first;
    };
    const Case cases[] = {
        {"camera on the positive side", NiPoint3(5, 0, 0), NiPoint3(-1, 0, 0), front},
        {"camera on the negative side", NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), back},
        {"on the plane, looking to the negative side", NiPoint3(2, 3, 0), NiPoint3(-1, 0, 0), back},
    };
    for (const Case& c : cases)
    {
        NiAVObject* order[2] = {};
        ASSERT_EQ(bsp->GetChildrenInDrawOrder(c.m_eye, c.m_direction, order), 2u) << c.m_name;
        EXPECT_EQ(order[0], c.m_first) << c.m_name;
    }
    back->SetAppCulled(true);
    NiAVObject* order[2] = {};
    ASSERT_EQ(bsp->GetChildrenInDrawOrder(NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), order), 1u);
    EXPECT_EQ(order[0], front);
}

TEST_F(SwitchBSPBillboardNodesTest, BSPRefusesAThirdChildAndRoundTrips)
{
    NiBSPNodePtr bsp = new NiBSPNode;
    bsp->AttachChild(new NiNode);
    bsp->AttachChild(new NiNode);
    NiNodePtr third = new NiNode;
    bsp->AttachChild(third);
    EXPECT_EQ(bsp->GetChildCount(), 2u);
    EXPECT_EQ(third->GetParent(), nullptr);
    EXPECT_EQ(bsp->GetChildCapacity(), 2u);
    bsp->SetModelPlane(NiPlane(NiPoint3(0, 1, 0), 4.0f));
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({bsp})));
    auto* loaded = NiDynamicCast(NiBSPNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(bsp->IsEqual(loaded));
    EXPECT_EQ(loaded->GetModelPlane(), NiPlane(NiPoint3(0, 1, 0), 4.0f));
    NiBSPNodePtr clone = static_cast<NiBSPNode*>(bsp->Clone());
    EXPECT_TRUE(clone->IsEqual(bsp));
}

TEST_F(SwitchBSPBillboardNodesTest, SortAdjustMarksWhatItsSubtreeAppends)
{
    NiNodePtr a = new NiNode;
    NiNodePtr b = new NiNode;
    b->SetFlags(static_cast<uint16_t>(b->GetFlags() | NiAVObject::NEVER_SORT_MASK));
    NiAVObject* appended[] = {a, b};
    NiSortAdjustNodePtr node = new NiSortAdjustNode;
    node->SetSortingMode(NiSortAdjustNode::SORTING_OFF);
    node->AdjustSorting(appended, 2);
    EXPECT_NE(a->GetFlags() & NiAVObject::NEVER_SORT_MASK, 0);
    node->SetSortingMode(NiSortAdjustNode::SORTING_INHERIT);
    node->AdjustSorting(appended, 2);
    EXPECT_EQ(a->GetFlags() & NiAVObject::NEVER_SORT_MASK, 0);
    EXPECT_EQ(b->GetFlags() & NiAVObject::NEVER_SORT_MASK, 0);
}

// A file of one sort-adjust node with the given mode, in the old layout (10.1.0.100, with the
// extra link) or the current one.
std::vector<uint8_t> SortAdjustFile(bool old, int32_t mode)
{
    if (!old)
    {
        NiSortAdjustNodePtr node = new NiSortAdjustNode;
        std::vector<uint8_t> bytes = niftest::SaveScene({node});
        const uint32_t raw = static_cast<uint32_t>(mode);
        for (int i = 0; i < 4; ++i)
        {
            bytes[bytes.size() - 12 + i] = static_cast<uint8_t>(raw >> (8 * i));
        }
        return bytes;
    }
    niftest::NifBytes b;
    b.Header(0x0A010064, 1);
    b.U16(1).Text("NiSortAdjustNode").U16(0).U32(0);
    b.U32(0).Text("sorted").U32(0).U32(0xFFFFFFFF).U16(0x0110).F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i)
    {
        b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    b.F32(1.0f).U32(0).U32(0xFFFFFFFF).U32(0).U32(0);
    b.U32(static_cast<uint32_t>(mode)).U32(0xFFFFFFFF);
    b.U32(1).U32(0);
    return b.Get();
}

TEST_F(SwitchBSPBillboardNodesTest, SortAdjustModesFromFiles)
{
    struct Case
    {
        bool m_old;
        int32_t m_stored;
        int32_t m_read;
    };
    const Case cases[] = {{false, 1, 1}, {false, 5, 0}, {false, -1, -1}, {true, 1, 1}, {true, 2, 0}};
    for (const Case& c : cases)
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, SortAdjustFile(c.m_old, c.m_stored))) << c.m_stored;
        auto* node = NiDynamicCast(NiSortAdjustNode, stream.GetObjectAt(0));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetSortingMode(), c.m_read) << c.m_old << " " << c.m_stored;
    }
}

void ExpectColumns(const NiMatrix3& m, const NiPoint3& c0, const NiPoint3& c1, const NiPoint3& c2)
{
    const NiPoint3 expected[3] = {c0, c1, c2};
    for (unsigned int c = 0; c < 3; ++c)
    {
        const NiPoint3 col = m.GetCol(c);
        EXPECT_NEAR(col.x, expected[c].x, 1e-5f) << "column " << c;
        EXPECT_NEAR(col.y, expected[c].y, 1e-5f) << "column " << c;
        EXPECT_NEAR(col.z, expected[c].z, 1e-5f) << "column " << c;
    }
}

TEST_F(SwitchBSPBillboardNodesTest, BillboardModesTurnTowardTheCamera)
{
    NiTransform camera; // looking along +x, up +y, right +z
    struct Case
    {
        const char* m_name;
        uint16_t m_mode;
        NiPoint3 m_eye;
        NiPoint3 m_c0;
        NiPoint3 m_c1;
        NiPoint3 m_c2;
    };
    const Case cases[] = {
        {"rotate about up, camera straight above", NiBillboardNode::ROTATE_ABOUT_UP, NiPoint3(0, 9, 0),
         NiPoint3(1, 0, 0), NiPoint3(0, 1, 0), NiPoint3(0, 0, 1)},
        {"rotate about up, camera along +x", NiBillboardNode::ROTATE_ABOUT_UP, NiPoint3(4, 0, 0),
         NiPoint3(0, 0, -1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0)},
        {"rigid face camera", NiBillboardNode::RIGID_FACE_CAMERA, NiPoint3(-4, 0, 0), NiPoint3(0, 0, 1),
         NiPoint3(0, 1, 0), NiPoint3(-1, 0, 0)},
        {"rigid face center from exactly behind", NiBillboardNode::RIGID_FACE_CENTER, NiPoint3(5, 0, 0),
         NiPoint3(0, 0, -1), NiPoint3(0, -1, 0), NiPoint3(1, 0, 0)},
        {"always face camera", NiBillboardNode::ALWAYS_FACE_CAMERA, NiPoint3(-4, 0, 0), NiPoint3(0, 0, 1),
         NiPoint3(0, 1, 0), NiPoint3(-1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        NiBillboardNodePtr node = new NiBillboardNode;
        node->SetMode(c.m_mode);
        camera.m_Translate = c.m_eye;
        node->RotateToCamera(camera);
        SCOPED_TRACE(c.m_name);
        ExpectColumns(node->GetWorldTransform().m_Rotate, c.m_c0, c.m_c1, c.m_c2);
    }
}

TEST_F(SwitchBSPBillboardNodesTest, BillboardBoundHoldsItsChildrenUnderAnyTurn)
{
    NiBillboardNodePtr node = new NiBillboardNode;
    node->SetWorldBound(NiBound(NiPoint3(1, 1, 1), 2.0f));
    node->UpdateWorldBound();
    EXPECT_EQ(node->GetWorldBound(), NiBound(NiPoint3(1, 1, 1), 2.0f)) << "no children: kept";
    NiTriShape* child =
        new NiTriShape(4, geomtest::EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0, 0,
                       2, geomtest::EngineArray(geomtest::SquareTriangles()));
    child->SetTranslate(NiPoint3(3, 0, 0));
    node->AttachChild(child);
    node->SetTranslate(NiPoint3(0, 0, 2));
    node->Update(1.0f);
    const NiBound& childBound = child->GetWorldBound();
    ASSERT_GT(childBound.GetRadius(), 0.0f);
    EXPECT_EQ(node->GetWorldBound().GetCenter(), NiPoint3(0, 0, 2));
    EXPECT_NEAR(node->GetWorldBound().GetRadius(),
                childBound.GetRadius() + (childBound.GetCenter() - NiPoint3(0, 0, 2)).Length(), 1e-5f);

    node->SetMode(NiBillboardNode::RIGID_FACE_CAMERA);
    std::vector<uint8_t> bytes = niftest::SaveScene({node});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = NiDynamicCast(NiBillboardNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(node->IsEqual(loaded));
    EXPECT_TRUE(loaded->GetUpdateControllers());
}
} // namespace
