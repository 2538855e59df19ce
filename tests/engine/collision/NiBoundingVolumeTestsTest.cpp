// Pair and triangle tests of moving bounding volumes through the dispatch tables: closed forms
// for spheres and half-spaces, the exchange of operands, swept boxes, solver-backed finds, unions
// and triangles.
#include "engine/collision/NiBoundingVolumeTests.h"

#include "engine/collision/NiBoxBV.h"
#include "engine/collision/NiCapsuleBV.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/collision/NiHalfSpaceBV.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/collision/NiUnionBV.h"
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

namespace
{
using Tests = NiBoundingVolumeTests;

class BoundingVolumeTestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiCollisionLibrary::StaticSetup();
        NiInit(nullptr);
    }
    void TearDown() override { NiShutdown(); }
};

NiBox MakeAxisBox(const NiPoint3& center, float e0, float e1, float e2)
{
    NiBox box;
    box.m_kCenter = center;
    box.m_akAxis[0] = NiPoint3::UNIT_X;
    box.m_akAxis[1] = NiPoint3::UNIT_Y;
    box.m_akAxis[2] = NiPoint3::UNIT_Z;
    box.m_afExtent[0] = e0;
    box.m_afExtent[1] = e1;
    box.m_afExtent[2] = e2;
    return box;
}

void ExpectNearPoint(const NiPoint3& actual, const NiPoint3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

const NiPoint3 kAtRest = NiPoint3::ZERO;

TEST_F(BoundingVolumeTestsTest, StartUpFillsTheTablesAndShutdownClearsThem)
{
    EXPECT_TRUE(Tests::TablesExist());
    int pairTests = 0;
    int pairFinds = 0;
    for (uint32_t i = 0; i < Tests::kPairEntries; ++i)
    {
        pairTests += Tests::GetPairTest(i) != nullptr;
        pairFinds += Tests::GetPairFind(i) != nullptr;
    }
    // Six plain pairs, four union pairs and union-union, four half-space pairs; the find has the
    // union's entry for the obsolete kind too.
    EXPECT_EQ(pairTests, 15);
    EXPECT_EQ(pairFinds, 16);
    EXPECT_EQ(Tests::GetTriangleTest(NiBoundingVolume::LOZENGE_BV), nullptr);
    EXPECT_NE(Tests::GetTriangleFind(NiBoundingVolume::HALFSPACE_BV), nullptr);
    NiShutdown();
    EXPECT_FALSE(Tests::TablesExist());
    EXPECT_EQ(Tests::GetPairTest(0), nullptr);
    NiInit(nullptr);
}

TEST_F(BoundingVolumeTestsTest, UnitSpheresFourApartClosingAtSpeedOneMeetAtTimeTwo)
{
    NiSphereBV a(NiPoint3(0, 0, 0), 1.0f);
    NiSphereBV b(NiPoint3(4, 0, 0), 1.0f);
    const NiPoint3 vb(-1, 0, 0);
    EXPECT_FALSE(Tests::TestBoundingVolumes(1.0f, a, kAtRest, b, vb));
    EXPECT_TRUE(Tests::TestBoundingVolumes(2.0f, a, kAtRest, b, vb));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    EXPECT_FALSE(Tests::FindBoundingVolumes(1.0f, a, kAtRest, b, vb, time, point, true, na, nb));
    ASSERT_TRUE(Tests::FindBoundingVolumes(2.0f, a, kAtRest, b, vb, time, point, true, na, nb));
    EXPECT_FLOAT_EQ(time, 2.0f);
    ExpectNearPoint(point, NiPoint3(1, 0, 0));
    ExpectNearPoint(na, NiPoint3(1, 0, 0));
    ExpectNearPoint(nb, NiPoint3(-1, 0, 0));
}

TEST_F(BoundingVolumeTestsTest, SpheresTouchingAtRestMeetAtTimeZeroMidway)
{
    NiSphereBV a(NiPoint3(0, 0, 0), 1.0f);
    NiSphereBV b(NiPoint3(2, 0, 0), 1.0f);
    EXPECT_TRUE(Tests::TestBoundingVolumes(1.0f, a, kAtRest, b, kAtRest));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(Tests::FindBoundingVolumes(1.0f, a, kAtRest, b, kAtRest, time, point, false, na, nb));
    EXPECT_EQ(time, 0.0f);
    ExpectNearPoint(point, NiPoint3(1, 0, 0));
    // At rest the normals are written even when not asked for.
    ExpectNearPoint(na, NiPoint3(1, 0, 0));
}

struct HalfSpaceCase
{
    float constantB;
    NiPoint3 velocityB;
    float time;
    bool touch;
};

TEST_F(BoundingVolumeTestsTest, AntiparallelHalfSpaces)
{
    const HalfSpaceCase cases[] = {
        {1.0f, NiPoint3(0, 0, 0), 10.0f, false}, // y >= 1 and y <= -1
        {-2.0f, NiPoint3(0, 0, 0), 1.0f, true},  // y >= 1 and y <= 2
        {1.0f, NiPoint3(0, 1, 0), 1.0f, false},  // closing at 1: the gap of 2 needs time 2
        {1.0f, NiPoint3(0, 1, 0), 2.0f, true},   {1.0f, NiPoint3(0, -1, 0), 100.0f, false}, // moving apart
    };
    for (const HalfSpaceCase& c : cases)
    {
        NiHalfSpaceBV a(NiPoint3(0, 1, 0), 1.0f);
        NiHalfSpaceBV b(NiPoint3(0, -1, 0), c.constantB);
        EXPECT_EQ(Tests::TestBoundingVolumes(c.time, a, kAtRest, b, c.velocityB), c.touch) << c.constantB;
        float time = -1.0f;
        NiPoint3 point;
        NiPoint3 na;
        NiPoint3 nb;
        EXPECT_EQ(Tests::FindBoundingVolumes(c.time, a, kAtRest, b, c.velocityB, time, point, true, na, nb),
                  c.touch);
    }
    NiHalfSpaceBV a(NiPoint3(0, 1, 0), 1.0f);
    NiHalfSpaceBV b(NiPoint3(0, -1, 0), 1.0f);
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(
        Tests::FindBoundingVolumes(2.0f, a, kAtRest, b, NiPoint3(0, 1, 0), time, point, true, na, nb));
    EXPECT_FLOAT_EQ(time, 2.0f);
    ExpectNearPoint(na, NiPoint3(0, -1, 0));
    ExpectNearPoint(nb, NiPoint3(0, 1, 0));
}

TEST_F(BoundingVolumeTestsTest, NonParallelHalfSpacesAlwaysMeetOnTheirCommonLine)
{
    NiHalfSpaceBV a(NiPoint3(1, 0, 0), 2.0f);
    NiHalfSpaceBV b(NiPoint3(0, 1, 0), 3.0f);
    EXPECT_TRUE(Tests::TestBoundingVolumes(0.0f, a, kAtRest, b, kAtRest));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(Tests::FindBoundingVolumes(0.0f, a, kAtRest, b, kAtRest, time, point, true, na, nb));
    ExpectNearPoint(point, NiPoint3(2, 3, 0));
    ExpectNearPoint(na, NiPoint3(-1, 0, 0));
    ExpectNearPoint(nb, NiPoint3(0, -1, 0));
}

TEST_F(BoundingVolumeTestsTest, ASphereBehindAHalfSpaceMovingAwayNeverTouches)
{
    NiHalfSpaceBV h(NiPoint3(0, 1, 0), 0.0f);
    NiSphereBV s(NiPoint3(0, -5, 0), 1.0f);
    EXPECT_FALSE(Tests::TestBoundingVolumes(1e6f, h, kAtRest, s, NiPoint3(0, -1, 0)));
    EXPECT_FALSE(Tests::TestBoundingVolumes(1e6f, s, NiPoint3(0, -1, 0), h, kAtRest));
    // Moving toward the solid it touches when its reach crosses the plane at time 4.
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 ns;
    NiPoint3 nh;
    ASSERT_TRUE(
        Tests::FindBoundingVolumes(10.0f, s, NiPoint3(0, 1, 0), h, kAtRest, time, point, true, ns, nh));
    EXPECT_FLOAT_EQ(time, 4.0f);
    ExpectNearPoint(point, NiPoint3(0, 0, 0));
    // Exchanged entry: normal A still belongs to the sphere and points into the solid.
    ExpectNearPoint(ns, NiPoint3(0, 1, 0));
    ExpectNearPoint(nh, NiPoint3(0, -1, 0));
}

TEST_F(BoundingVolumeTestsTest, SphereAgainstBoxIsAnsweredByTheBoxEntryWithNormalsKeptOnTheirSides)
{
    NiSphereBV s(NiPoint3(5, 0, 0), 1.0f);
    NiBoxBV box(MakeAxisBox(NiPoint3(0, 0, 0), 1, 1, 1));
    const NiPoint3 vs(-1, 0, 0);
    EXPECT_FALSE(Tests::TestBoundingVolumes(2.9f, s, vs, box, kAtRest));
    EXPECT_TRUE(Tests::TestBoundingVolumes(3.1f, s, vs, box, kAtRest));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 ns;
    NiPoint3 nb;
    ASSERT_TRUE(Tests::FindBoundingVolumes(10.0f, s, vs, box, kAtRest, time, point, true, ns, nb));
    EXPECT_NEAR(time, 3.0f, 1e-3f);
    ExpectNearPoint(point, NiPoint3(1, 0, 0), 1e-3f);
    ExpectNearPoint(ns, NiPoint3(-1, 0, 0), 1e-3f);
    ExpectNearPoint(nb, NiPoint3(1, 0, 0), 1e-3f);
}

TEST_F(BoundingVolumeTestsTest, SweptBoxesFindTheEntryTimeAndTheFacingVertex)
{
    NiBoxBV a(MakeAxisBox(NiPoint3(0, 0, 0), 1, 1, 1));
    NiBoxBV b(MakeAxisBox(NiPoint3(5, 0.5f, 0.5f), 1, 1, 1));
    const NiPoint3 vb(-1, 0, 0);
    EXPECT_FALSE(Tests::TestBoundingVolumes(2.9f, a, kAtRest, b, vb));
    EXPECT_TRUE(Tests::TestBoundingVolumes(3.1f, a, kAtRest, b, vb));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(Tests::FindBoundingVolumes(10.0f, a, kAtRest, b, vb, time, point, true, na, nb));
    EXPECT_FLOAT_EQ(time, 3.0f);
    ExpectNearPoint(na, NiPoint3(1, 0, 0));
    ExpectNearPoint(nb, NiPoint3(-1, 0, 0));
    // On A's face x = 1, inside both boxes.
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    EXPECT_GE(point.y, -0.5f - 1e-5f);
    EXPECT_LE(point.y, 1.0f + 1e-5f);

    // Passing beside each other: a velocity axis separates them.
    NiBoxBV c(MakeAxisBox(NiPoint3(5, 3, 0), 1, 1, 1));
    EXPECT_FALSE(Tests::TestBoundingVolumes(10.0f, a, kAtRest, c, vb));
    EXPECT_FALSE(Tests::FindBoundingVolumes(10.0f, a, kAtRest, c, vb, time, point, true, na, nb));
}

TEST_F(BoundingVolumeTestsTest, OverlappingBoxesMovingApartTouchAtTimeZero)
{
    NiBoxBV a(MakeAxisBox(NiPoint3(0, 0, 0), 1, 1, 1));
    NiBoxBV b(MakeAxisBox(NiPoint3(1, 0, 0), 1, 1, 1));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(
        Tests::FindBoundingVolumes(1.0f, a, kAtRest, b, NiPoint3(5, 0, 0), time, point, true, na, nb));
    EXPECT_EQ(time, 0.0f);
    ExpectNearPoint(point, NiPoint3(0.5f, 0, 0));
    ExpectNearPoint(na, NiPoint3(1, 0, 0));
}

TEST_F(BoundingVolumeTestsTest, CapsulesAgainstSpheresAndCapsules)
{
    NiCapsuleBV capsule(NiPoint3(0, 0, 0), NiPoint3(0, 0, 1), 3.0f, 1.0f); // segment z in [-2, 2]
    NiSphereBV sphere(NiPoint3(5, 0, 1), 1.0f);
    const NiPoint3 vs(-1, 0, 0);
    EXPECT_FALSE(Tests::TestBoundingVolumes(2.9f, capsule, kAtRest, sphere, vs));
    EXPECT_TRUE(Tests::TestBoundingVolumes(3.1f, sphere, vs, capsule, kAtRest));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(Tests::FindBoundingVolumes(10.0f, capsule, kAtRest, sphere, vs, time, point, true, na, nb));
    EXPECT_NEAR(time, 3.0f, 1e-3f);
    ExpectNearPoint(na, NiPoint3(1, 0, 0), 1e-3f);

    NiCapsuleBV other(NiPoint3(6, 0, 0), NiPoint3(0, 1, 0), 3.0f, 1.0f);
    EXPECT_FALSE(Tests::TestBoundingVolumes(3.9f, capsule, kAtRest, other, vs));
    EXPECT_TRUE(Tests::TestBoundingVolumes(4.1f, capsule, kAtRest, other, vs));
    ASSERT_TRUE(Tests::FindBoundingVolumes(10.0f, capsule, kAtRest, other, vs, time, point, true, na, nb));
    EXPECT_NEAR(time, 4.0f, 1e-3f);
}

TEST_F(BoundingVolumeTestsTest, AUnionRecordsTheMemberThatAnswered)
{
    NiUnionBV u;
    u.AddBoundingVolume(new NiSphereBV(NiPoint3(-10, 0, 0), 1.0f));
    u.AddBoundingVolume(new NiSphereBV(NiPoint3(0, 0, 0), 1.0f));
    NiSphereBV s(NiPoint3(1.5f, 0, 0), 1.0f);
    EXPECT_TRUE(Tests::TestBoundingVolumes(0.0f, s, kAtRest, u, kAtRest));
    EXPECT_EQ(u.GetContactMemberIndex(), 1u);

    NiUnionBV other;
    other.AddBoundingVolume(new NiSphereBV(NiPoint3(50, 0, 0), 1.0f));
    other.AddBoundingVolume(new NiSphereBV(NiPoint3(50, 0, 0), 1.0f));
    other.AddBoundingVolume(new NiSphereBV(NiPoint3(-10, 1, 0), 1.0f));
    other.RemoveBoundingVolume(other.GetBoundingVolume(1));
    EXPECT_TRUE(Tests::TestBoundingVolumes(0.0f, u, kAtRest, other, kAtRest));
    EXPECT_EQ(u.GetContactMemberIndex(), 0u);
    EXPECT_EQ(other.GetContactMemberIndex(), 2u);

    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 nu;
    NiPoint3 ns;
    ASSERT_TRUE(Tests::FindBoundingVolumes(0.0f, u, kAtRest, s, kAtRest, time, point, true, nu, ns));
    ExpectNearPoint(nu, NiPoint3(1, 0, 0));
    EXPECT_EQ(u.GetContactMemberIndex(), 1u);
}

TEST_F(BoundingVolumeTestsTest, VolumesAgainstAMovingTriangle)
{
    // A triangle in the plane x = 0 moving toward +x at speed 1.
    const NiPoint3 p0(0, -2, -2);
    const NiPoint3 p1(0, 4, -2);
    const NiPoint3 p2(0, -2, 4);
    const NiPoint3 vt(1, 0, 0);
    NiSphereBV sphere(NiPoint3(5, 0, 0), 1.0f);
    NiBoxBV box(MakeAxisBox(NiPoint3(5, 0, 0), 1, 1, 1));
    NiCapsuleBV capsule(NiPoint3(5, 0, 0), NiPoint3(0, 1, 0), 2.0f, 1.0f);
    NiHalfSpaceBV half(NiPoint3(1, 0, 0), 4.0f);
    const NiBoundingVolume* volumes[] = {&sphere, &box, &capsule, &half};
    const float expectedTime[] = {4.0f, 4.0f, 4.0f, 4.0f};
    for (int i = 0; i < 4; ++i)
    {
        const NiBoundingVolume& v = *volumes[i];
        EXPECT_FALSE(Tests::TestVolumeTriangle(3.9f, v, kAtRest, &p0, &p1, &p2, vt)) << i;
        EXPECT_TRUE(Tests::TestVolumeTriangle(4.1f, v, kAtRest, &p0, &p1, &p2, vt)) << i;
        float time = -1.0f;
        NiPoint3 point;
        NiPoint3 nv;
        NiPoint3 nt;
        EXPECT_FALSE(
            Tests::FindVolumeTriangle(3.9f, v, kAtRest, &p0, &p1, &p2, vt, time, point, true, nv, nt))
            << i;
        ASSERT_TRUE(
            Tests::FindVolumeTriangle(10.0f, v, kAtRest, &p0, &p1, &p2, vt, time, point, true, nv, nt))
            << i;
        EXPECT_NEAR(time, expectedTime[i], 2e-3f) << i;
        EXPECT_NEAR(point.x, 4.0f, 2e-3f) << i;
    }
    NiUnionBV u;
    u.AddBoundingVolume(new NiSphereBV(NiPoint3(50, 0, 0), 1.0f));
    u.AddBoundingVolume(new NiSphereBV(NiPoint3(5, 0, 0), 1.0f));
    EXPECT_TRUE(Tests::TestVolumeTriangle(4.1f, u, kAtRest, &p0, &p1, &p2, vt));
    EXPECT_EQ(u.GetContactMemberIndex(), 1u);
}
} // namespace
