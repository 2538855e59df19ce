// Ray picking: the front hit and its interpolated values, back faces, scaled geometry, the sort
// orders, switch nodes, app-culled subtrees, strips, bound hits, unsafe geometry, and record
// reuse without allocation.
#include "engine/collision/NiPick.h"

#include "engine/collision/NiCollisionUtils.h"
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiTriStrips.h"
#include "engine/core/NiTriStripsData.h"
#include "engine/scene/NiSwitchNode.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class PickTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

// The triangle (0,0,0), (1,0,0), (0,1,0) facing +z, with texture coordinates equal to x and y,
// vertex normals (0,0,1) and one colour per corner.
NiTriShape* MakeTriangle(float height = 0.0f)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};
    const std::vector<NiPoint3> normals(3, NiPoint3(0, 0, 1));
    const std::vector<NiColorA> colors = {NiColorA(1, 0, 0, 1), NiColorA(0, 1, 0, 1), NiColorA(0, 0, 1, 0)};
    const std::vector<NiPoint2> uvs = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1)};
    const std::vector<uint16_t> list = {0, 1, 2};
    auto* shape = new NiTriShape(3, geomtest::EngineArray(positions), geomtest::EngineArray(normals),
                                 geomtest::EngineArray(colors), geomtest::EngineArray(uvs), 1, 0, 1,
                                 geomtest::EngineArray(list));
    shape->SetTranslate(NiPoint3(0, 0, height));
    return shape;
}

void ExpectPoint(const NiPoint3& actual, const NiPoint3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST_F(PickTest, AFrontHitReportsPointDistanceTriangleAndInterpolatedValues)
{
    NiAVObjectPtr shape = MakeTriangle();
    shape->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(shape);
    pick.m_bWantTexCoord = true;
    pick.m_bWantNormal = true;
    pick.m_bWantColor = true;

    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 1.0f), NiPoint3(0, 0, -1)));
    ASSERT_EQ(pick.GetHitArray().GetUsed(), 1u);
    const NiPick::Hit& hit = *pick.GetHitArray().GetHit(0);
    EXPECT_EQ(hit.m_spHitObject, shape);
    ExpectPoint(hit.m_kHitPoint, NiPoint3(0.25f, 0.25f, 0.0f));
    EXPECT_FLOAT_EQ(hit.m_fRayDistance, 1.0f);
    EXPECT_EQ(hit.m_usTriangle, 0u);
    EXPECT_EQ(hit.m_ausVertex[0], 0u);
    EXPECT_EQ(hit.m_ausVertex[1], 1u);
    EXPECT_EQ(hit.m_ausVertex[2], 2u);
    EXPECT_FLOAT_EQ(hit.m_kTexCoord.x, 0.25f);
    EXPECT_FLOAT_EQ(hit.m_kTexCoord.y, 0.25f);
    ExpectPoint(hit.m_kHitNormal, NiPoint3(0, 0, 1));
    EXPECT_FLOAT_EQ(hit.m_kHitColor.r, 0.5f);
    EXPECT_FLOAT_EQ(hit.m_kHitColor.g, 0.25f);
    EXPECT_FLOAT_EQ(hit.m_kHitColor.b, 0.25f);
    EXPECT_FLOAT_EQ(hit.m_kHitColor.a, 0.75f);
}

TEST_F(PickTest, WithoutRequestsTheOptionalValuesKeepTheirDefaults)
{
    NiAVObjectPtr shape = MakeTriangle();
    shape->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(shape);
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 1.0f), NiPoint3(0, 0, -1)));
    const NiPick::Hit& hit = *pick.GetHitArray().GetHit(0);
    EXPECT_EQ(hit.m_kTexCoord, NiPoint2(0, 0));
    EXPECT_EQ(hit.m_kHitNormal, NiPoint3(0, 0, 0));
    EXPECT_EQ(hit.m_kHitColor, NiColorA(1, 1, 1, 1));
}

TEST_F(PickTest, ABackFaceIsRejectedByDefaultAndHitWhenBackFacesAreWanted)
{
    NiAVObjectPtr shape = MakeTriangle();
    shape->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(shape);
    EXPECT_FALSE(pick.PickObjects(NiPoint3(0.25f, 0.25f, -1.0f), NiPoint3(0, 0, 1)));
    EXPECT_EQ(pick.GetHitArray().GetUsed(), 0u);

    pick.m_bFrontFacesOnly = false;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, -1.0f), NiPoint3(0, 0, 1)));
    const NiPick::Hit& hit = *pick.GetHitArray().GetHit(0);
    EXPECT_FLOAT_EQ(hit.m_fRayDistance, 1.0f);
    ExpectPoint(hit.m_kHitPoint, NiPoint3(0.25f, 0.25f, 0.0f));
}

TEST_F(PickTest, AScaledGeometryReportsWorldDistanceAndPointInTheAskedSpace)
{
    NiAVObjectPtr shape = MakeTriangle();
    shape->SetScale(2.0f);
    shape->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(shape);
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.5f, 0.5f, 2.0f), NiPoint3(0, 0, -1)));
    EXPECT_FLOAT_EQ(pick.GetHitArray().GetHit(0)->m_fRayDistance, 2.0f);
    ExpectPoint(pick.GetHitArray().GetHit(0)->m_kHitPoint, NiPoint3(0.5f, 0.5f, 0.0f));

    pick.m_eSpace = NiPick::SPACE_MODEL;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.5f, 0.5f, 2.0f), NiPoint3(0, 0, -1)));
    EXPECT_FLOAT_EQ(pick.GetHitArray().GetHit(0)->m_fRayDistance, 2.0f);
    ExpectPoint(pick.GetHitArray().GetHit(0)->m_kHitPoint, NiPoint3(0.25f, 0.25f, 0.0f));
}

TEST_F(PickTest, ARotatedGeometryIsTestedInItsModelSpaceAndItsNormalTurnedBack)
{
    NiAVObjectPtr shape = MakeTriangle();
    NiMatrix3 rotation;
    rotation.MakeXRotation(3.14159265f); // faces -z in the world
    shape->SetRotate(rotation);
    shape->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(shape);
    pick.m_bWantNormal = true;
    const NiPoint3 start = shape->GetWorldRotate() * NiPoint3(0.25f, 0.25f, 0.0f) + NiPoint3(0, 0, -3);
    ASSERT_TRUE(pick.PickObjects(start, NiPoint3(0, 0, 1)));
    EXPECT_NEAR(pick.GetHitArray().GetHit(0)->m_fRayDistance, 3.0f, 1e-5f);
    ExpectPoint(pick.GetHitArray().GetHit(0)->m_kHitNormal, shape->GetWorldRotate() * NiPoint3(0, 0, 1));
    EXPECT_FALSE(pick.PickObjects(start + NiPoint3(0, 0, 6), NiPoint3(0, 0, -1)));
}

struct SortCase
{
    const char* name;
    std::vector<float> distances; // in traversal order, objects named A, B, C
    NiPick::Gather gather;
    NiPick::Order order;
    std::string expected;
};

class PickSortTest : public PickTest, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(PickSortTest, RecordsComeInTheOrderTheSettingsAsk)
{
    const SortCase& c = GetParam();
    NiNodePtr root = new NiNode;
    std::vector<NiAVObject*> shapes;
    for (float distance : c.distances)
    {
        NiTriShape* shape = MakeTriangle(10.0f - distance);
        root->AttachChild(shape);
        shapes.push_back(shape);
    }
    root->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(root);
    pick.m_eGather = c.gather;
    pick.m_eOrder = c.order;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 10.0f), NiPoint3(0, 0, -1)));
    std::string order;
    for (uint32_t i = 0; i < pick.GetHitArray().GetUsed(); ++i)
    {
        for (size_t k = 0; k < shapes.size(); ++k)
        {
            if (pick.GetHitArray().GetHit(i)->m_spHitObject == shapes[k])
            {
                order += static_cast<char>('A' + k);
            }
        }
    }
    EXPECT_EQ(order, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PickSortTest,
    ::testing::Values(
        SortCase{
            "EqualFirstPairIsExchanged", {5, 5, 3}, NiPick::GATHER_ALL, NiPick::ORDER_BY_DISTANCE, "CBA"},
        SortCase{"SortIsNotStable", {5, 3, 5}, NiPick::GATHER_ALL, NiPick::ORDER_BY_DISTANCE, "BAC"},
        SortCase{"AsFoundKeepsTraversalOrder", {5, 3, 4}, NiPick::GATHER_ALL, NiPick::ORDER_AS_FOUND, "ABC"},
        SortCase{
            "FirstAsFoundStopsAtTheFirstHit", {5, 3, 4}, NiPick::GATHER_FIRST, NiPick::ORDER_AS_FOUND, "A"},
        SortCase{"FirstNearestTakesTheEarlierOfEquals",
                 {4, 3, 3},
                 NiPick::GATHER_FIRST,
                 NiPick::ORDER_BY_DISTANCE,
                 "B"}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(PickTest, FirstNearestKeepsTheOtherRecordsForReuse)
{
    NiNodePtr root = new NiNode;
    root->AttachChild(MakeTriangle(1.0f));
    root->AttachChild(MakeTriangle(2.0f));
    root->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(root);
    pick.m_eGather = NiPick::GATHER_FIRST;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 10.0f), NiPoint3(0, 0, -1)));
    EXPECT_EQ(pick.GetHitArray().GetUsed(), 1u);
    EXPECT_EQ(pick.GetHitArray().GetSize(), 2u);
    EXPECT_FLOAT_EQ(pick.GetHitArray().GetHit(0)->m_fRayDistance, 8.0f);
}

TEST_F(PickTest, ASwitchNodeVisitsOnlyItsActiveChild)
{
    NiPointer<NiSwitchNode> root = new NiSwitchNode;
    NiAVObject* first = MakeTriangle(1.0f);
    NiAVObject* second = MakeTriangle(2.0f);
    root->AttachChild(first);
    root->AttachChild(second);
    root->SetIndex(1);
    root->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(root);
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 10.0f), NiPoint3(0, 0, -1)));
    ASSERT_EQ(pick.GetHitArray().GetUsed(), 1u);
    EXPECT_EQ(pick.GetHitArray().GetHit(0)->m_spHitObject, second);

    root->SetIndex(-1);
    EXPECT_FALSE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 10.0f), NiPoint3(0, 0, -1)));
    root->SetIndex(5);
    EXPECT_FALSE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 10.0f), NiPoint3(0, 0, -1)));
}

TEST_F(PickTest, AnAppCulledSubtreeIsSkippedOnlyWhenAsked)
{
    NiNodePtr root = new NiNode;
    NiNode* hidden = new NiNode;
    hidden->AttachChild(MakeTriangle(1.0f));
    hidden->SetAppCulled(true);
    root->AttachChild(hidden);
    NiAVObject* shown = MakeTriangle(2.0f);
    root->AttachChild(shown);
    root->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(root);
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 10.0f), NiPoint3(0, 0, -1)));
    EXPECT_EQ(pick.GetHitArray().GetUsed(), 2u);

    pick.m_bSkipAppCulled = true;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 10.0f), NiPoint3(0, 0, -1)));
    ASSERT_EQ(pick.GetHitArray().GetUsed(), 1u);
    EXPECT_EQ(pick.GetHitArray().GetHit(0)->m_spHitObject, shown);
}

TEST_F(PickTest, AStripKeepsOneWindingAndSkipsRepeatedIndices)
{
    // Strip 0 1 2 3 is the square's two triangles; strip 4 4 5 6 starts with a repeated pair.
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                             NiPoint3(1, 1, 0), NiPoint3(5, 5, 0), NiPoint3(6, 5, 0),
                                             NiPoint3(5, 6, 0)};
    const std::vector<uint16_t> lengths = {4, 4};
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 4, 5, 6};
    NiPointer<NiTriStrips> strips = new NiTriStrips(
        new NiTriStripsData(7, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 4, 2,
                            geomtest::EngineArray(lengths), geomtest::EngineArray(indices)));
    strips->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(strips);
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.75f, 0.75f, 1.0f), NiPoint3(0, 0, -1)));
    ASSERT_EQ(pick.GetHitArray().GetUsed(), 1u);
    const NiPick::Hit& hit = *pick.GetHitArray().GetHit(0);
    EXPECT_EQ(hit.m_usTriangle, 1u);
    EXPECT_EQ(hit.m_ausVertex[0], 2u);
    EXPECT_EQ(hit.m_ausVertex[1], 1u);
    EXPECT_EQ(hit.m_ausVertex[2], 3u);

    // The repeated-pair triangle (4, 4, 5) is skipped, the next one (5, 4, 6 after the swap)
    // faces -z and is met from below only.
    pick.m_bFrontFacesOnly = false;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(5.25f, 5.25f, 1.0f), NiPoint3(0, 0, -1)));
    ASSERT_EQ(pick.GetHitArray().GetUsed(), 1u);
    EXPECT_EQ(pick.GetHitArray().GetHit(0)->m_usTriangle, 3u);
}

TEST_F(PickTest, BoundHitsRecordObjectsWithZeroedFields)
{
    NiNodePtr root = new NiNode;
    NiAVObject* shape = MakeTriangle();
    root->AttachChild(shape);
    root->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(root);
    pick.m_bWantTexCoord = true;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 1.0f), NiPoint3(0, 0, -1)));

    // All: one bound record for the geometry, then its triangle hit, in traversal order.
    pick.m_eTest = NiPick::TEST_BOUNDS;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 1.0f), NiPoint3(0, 0, -1)));
    ASSERT_EQ(pick.GetHitArray().GetUsed(), 2u);
    const NiPick::Hit& bound = *pick.GetHitArray().GetHit(0);
    EXPECT_EQ(bound.m_spHitObject, shape);
    EXPECT_EQ(bound.m_fRayDistance, 0.0f);
    EXPECT_EQ(bound.m_kTexCoord, NiPoint2(0, 0));
    EXPECT_EQ(bound.m_kHitColor, NiColorA(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(pick.GetHitArray().GetHit(1)->m_fRayDistance, 1.0f);

    // First: the node itself, without visiting its children.
    pick.m_eGather = NiPick::GATHER_FIRST;
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 1.0f), NiPoint3(0, 0, -1)));
    ASSERT_EQ(pick.GetHitArray().GetUsed(), 1u);
    EXPECT_EQ(pick.GetHitArray().GetHit(0)->m_spHitObject, root);
}

TEST_F(PickTest, AZeroScaleGeometryIsSkipped)
{
    NiAVObjectPtr shape = MakeTriangle();
    shape->SetScale(0.0f);
    shape->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(shape);
    EXPECT_FALSE(pick.PickObjects(NiPoint3(0, 0, 1), NiPoint3(0, 0, -1)));
}

TEST_F(PickTest, ANodeMarkOnAGeometryFromAFileDoesNotMakeItANode)
{
    NiAVObjectPtr shape = MakeTriangle();
    shape->SetFlags(static_cast<uint16_t>(shape->GetFlags() | NiAVObject::IS_NODE_MASK));
    shape->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(shape);
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 1.0f), NiPoint3(0, 0, -1)));
    EXPECT_EQ(pick.GetHitArray().GetHit(0)->m_spHitObject, shape);
}

TEST_F(PickTest, TrianglesWithIndicesPastTheVerticesAreSkipped)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};
    const std::vector<uint16_t> list = {0, 1, 9, 0, 1, 2};
    NiAVObjectPtr shape = new NiTriShape(3, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0, 0,
                                         2, geomtest::EngineArray(list));
    shape->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(shape);
    ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 1.0f), NiPoint3(0, 0, -1)));
    ASSERT_EQ(pick.GetHitArray().GetUsed(), 1u);
    EXPECT_EQ(pick.GetHitArray().GetHit(0)->m_usTriangle, 1u);
}

TEST_F(PickTest, ANullRootOrAMissGivesNoRecords)
{
    NiPick pick;
    EXPECT_FALSE(pick.PickObjects(NiPoint3(0, 0, 1), NiPoint3(0, 0, -1)));
    NiAVObjectPtr shape = MakeTriangle();
    shape->Update(0.0f);
    pick.SetPickRoot(shape);
    EXPECT_FALSE(pick.PickObjects(NiPoint3(5, 5, 1), NiPoint3(0, 0, -1)));
    EXPECT_EQ(pick.GetHitArray().GetUsed(), 0u);
}

struct TriangleCase
{
    const char* name;
    NiPoint3 start;
    NiPoint3 direction;
    bool hit;
};

class IntersectTriangleTest : public ::testing::TestWithParam<TriangleCase>
{
};

TEST_P(IntersectTriangleTest, BoundsCountAsHits)
{
    const TriangleCase& c = GetParam();
    NiPoint3 point;
    float t = -1.0f;
    float u = -1.0f;
    float v = -1.0f;
    EXPECT_EQ(NiPick::IntersectTriangle(NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0), c.start,
                                        c.direction, true, point, t, u, v),
              c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntersectTriangleTest,
    ::testing::Values(TriangleCase{"Interior", NiPoint3(0.25f, 0.25f, 1), NiPoint3(0, 0, -1), true},
                      TriangleCase{"Vertex", NiPoint3(0, 0, 1), NiPoint3(0, 0, -1), true},
                      TriangleCase{"Edge", NiPoint3(0.5f, 0.5f, 1), NiPoint3(0, 0, -1), true},
                      TriangleCase{"StartOnThePlane", NiPoint3(0.25f, 0.25f, 0), NiPoint3(0, 0, -1), true},
                      TriangleCase{"InThePlane", NiPoint3(-1, 0.25f, 0), NiPoint3(1, 0, 0), false},
                      TriangleCase{"Outside", NiPoint3(0.75f, 0.75f, 1), NiPoint3(0, 0, -1), false},
                      TriangleCase{"Behind", NiPoint3(0.25f, 0.25f, -1), NiPoint3(0, 0, -1), false}),
    [](const ::testing::TestParamInfo<TriangleCase>& info) { return std::string(info.param.name); });

struct BoundCase
{
    const char* name;
    NiPoint3 start;
    NiPoint3 direction;
    bool meets;
};

class RayBoundTest : public PickTest, public ::testing::WithParamInterface<BoundCase>
{
};

TEST_P(RayBoundTest, TheRayMeetsTheUnitSphereAsExpected)
{
    const BoundCase& c = GetParam();
    NiNodePtr node = new NiNode;
    node->SetWorldBound(NiBound(NiPoint3(0, 0, 0), 1.0f));
    EXPECT_EQ(RayHitsWorldBound(c.start, c.direction, *node), c.meets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RayBoundTest,
    ::testing::Values(BoundCase{"Toward", NiPoint3(0, 0, 5), NiPoint3(0, 0, -1), true},
                      BoundCase{"PassingBeside", NiPoint3(0, 2, 5), NiPoint3(0, 0, -1), false},
                      BoundCase{"Grazing", NiPoint3(0, 1, 5), NiPoint3(0, 0, -1), true},
                      BoundCase{"InsideAwayFromCentre", NiPoint3(0, 0, 0.5f), NiPoint3(0, 0, 1), true},
                      BoundCase{"OutsidePointingAway", NiPoint3(0, 0, 5), NiPoint3(0, 0, 1), false},
                      BoundCase{"UnnormalisedDirection", NiPoint3(0, 0, 5), NiPoint3(0, 0, -7), true}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// Counts every block the engine allocates while switched on.
class CountingAllocator : public NiAllocator
{
public:
    void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurate, const char* file,
                   int line, const char* function) override
    {
        m_count += m_counting ? 1 : 0;
        return m_inner.Allocate(size, alignment, event, accurate, file, line, function);
    }
    void Deallocate(void* memory, NiMemEventType event, size_t size) override
    {
        m_inner.Deallocate(memory, event, size);
    }
    void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event, bool accurate,
                     size_t oldSize, const char* file, int line, const char* function) override
    {
        m_count += m_counting ? 1 : 0;
        return m_inner.Reallocate(memory, size, alignment, event, accurate, oldSize, file, line, function);
    }
    bool TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file, int line,
                       const char* function) override
    {
        return m_inner.TrackAllocate(memory, size, event, file, line, function);
    }
    bool TrackDeallocate(const void* memory, NiMemEventType event) override
    {
        return m_inner.TrackDeallocate(memory, event);
    }
    void Initialize() override { m_inner.Initialize(); }
    void Shutdown() override { m_inner.Shutdown(); }
    bool VerifyAddress(const void* memory) override { return m_inner.VerifyAddress(memory); }

    bool m_counting = false;
    unsigned m_count = 0;

private:
    NiDefaultAllocator m_inner;
};

TEST(PickAllocationTest, ALaterPickWithFewerHitsAllocatesNothing)
{
    CountingAllocator allocator;
    NiInitOptions options(&allocator, false);
    NiInit(&options);
    {
        NiNodePtr root = new NiNode;
        for (int i = 0; i < 12; ++i)
        {
            root->AttachChild(MakeTriangle(static_cast<float>(i)));
        }
        root->Update(0.0f);
        NiPick pick;
        pick.SetPickRoot(root);
        pick.m_bWantTexCoord = true;
        ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 20.0f), NiPoint3(0, 0, -1)));
        EXPECT_EQ(pick.GetHitArray().GetUsed(), 12u);
        EXPECT_EQ(pick.GetHitArray().GetAllocatedSize(), 16u); // grown by 8 at a time

        allocator.m_counting = true;
        ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 5.5f), NiPoint3(0, 0, -1)));
        ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 20.0f), NiPoint3(0, 0, -1)));
        allocator.m_counting = false;
        EXPECT_EQ(allocator.m_count, 0u);
        EXPECT_EQ(pick.GetHitArray().GetUsed(), 12u);

        ASSERT_TRUE(pick.PickObjects(NiPoint3(0.25f, 0.25f, 5.5f), NiPoint3(0, 0, -1)));
        EXPECT_EQ(pick.GetHitArray().GetUsed(), 6u);
        EXPECT_EQ(pick.GetHitArray().GetSize(), 12u);
        EXPECT_FLOAT_EQ(pick.GetHitArray().GetHit(0)->m_fRayDistance, 0.5f);
    }
    NiShutdown();
}
} // namespace
