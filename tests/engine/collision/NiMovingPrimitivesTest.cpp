// Moving boxes and moving triangles by separating axes: overlap tests over the interval, the time
// of first contact and the contact point of the deciding axis.
#include "engine/collision/NiMovingPrimitives.h"

#include <gtest/gtest.h>

namespace
{
NiBox UnitAxisBox(const NiPoint3& center)
{
    NiBox box;
    box.m_kCenter = center;
    box.m_akAxis[0] = NiPoint3::UNIT_X;
    box.m_akAxis[1] = NiPoint3::UNIT_Y;
    box.m_akAxis[2] = NiPoint3::UNIT_Z;
    box.m_afExtent[0] = box.m_afExtent[1] = box.m_afExtent[2] = 1.0f;
    return box;
}

TEST(MovingPrimitivesTest, BoxesAtRestThatOverlapTouchAtTimeZeroWithoutAPoint)
{
    const NiBox a = UnitAxisBox(NiPoint3(0, 0, 0));
    const NiBox b = UnitAxisBox(NiPoint3(1.5f, 0, 0));
    EXPECT_TRUE(NiMovingPrimitives::TestMovingBoxes(a, NiPoint3::ZERO, b, NiPoint3::ZERO, 1.0f));
    float time = -1.0f;
    NiPoint3 point(7, 7, 7);
    ASSERT_TRUE(
        NiMovingPrimitives::FindMovingBoxContact(a, NiPoint3::ZERO, b, NiPoint3(4, 0, 0), 1.0f, time, point));
    EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(point, NiPoint3(7, 7, 7));
}

TEST(MovingPrimitivesTest, ABoxApproachingAlongAFaceAxisTouchesAtTheFacingFaceCentre)
{
    const NiBox a = UnitAxisBox(NiPoint3(0, 0, 0));
    const NiBox b = UnitAxisBox(NiPoint3(6, 0, 0));
    const NiPoint3 vb(-2, 0, 0);
    EXPECT_FALSE(NiMovingPrimitives::TestMovingBoxes(a, NiPoint3::ZERO, b, vb, 1.9f));
    EXPECT_TRUE(NiMovingPrimitives::TestMovingBoxes(a, NiPoint3::ZERO, b, vb, 2.1f));
    float time = -1.0f;
    NiPoint3 point;
    EXPECT_FALSE(NiMovingPrimitives::FindMovingBoxContact(a, NiPoint3::ZERO, b, vb, 1.9f, time, point));
    ASSERT_TRUE(NiMovingPrimitives::FindMovingBoxContact(a, NiPoint3::ZERO, b, vb, 10.0f, time, point));
    EXPECT_FLOAT_EQ(time, 2.0f);
    // B's face is parallel to A's: the centre of B's facing face at the contact time.
    EXPECT_EQ(point, NiPoint3(1, 0, 0));
}

TEST(MovingPrimitivesTest, BoxesPassingBesideEachOtherAreSeparatedByAVelocityAxis)
{
    const NiBox a = UnitAxisBox(NiPoint3(0, 0, 0));
    const NiBox b = UnitAxisBox(NiPoint3(6, 6, 0));
    // Diagonal motion: B's path stays clear of A, though every face axis overlaps at some time.
    EXPECT_FALSE(NiMovingPrimitives::TestMovingBoxes(a, NiPoint3::ZERO, b, NiPoint3(-1, -0.2f, 0), 20.0f));
    EXPECT_TRUE(NiMovingPrimitives::TestMovingBoxes(a, NiPoint3::ZERO, b, NiPoint3(-1, -1, 0), 20.0f));
}

TEST(MovingPrimitivesTest, CoplanarOverlappingTrianglesAtRestTouchAtTheSmallerCentroid)
{
    const NiPoint3 a0(0, 0, 0), a1(4, 0, 0), a2(0, 4, 0);
    const NiPoint3 b0(1, 1, 0), b1(2, 1, 0), b2(1, 2, 0);
    NiMovingTrianglePair pair(&a0, &a1, &a2, NiPoint3::ZERO, NiPoint3::ZERO, &b0, &b1, &b2);
    EXPECT_TRUE(pair.Test(1.0f));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(pair.Find(1.0f, time, point, na, nb));
    EXPECT_EQ(time, 0.0f);
    EXPECT_NEAR(point.x, 4.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(point.y, 4.0f / 3.0f, 1e-5f);
    EXPECT_EQ(na, NiPoint3(0, 0, 1));

    const NiPoint3 c0(10, 10, 0), c1(11, 10, 0), c2(10, 11, 0);
    NiMovingTrianglePair apart(&a0, &a1, &a2, NiPoint3::ZERO, NiPoint3::ZERO, &c0, &c1, &c2);
    EXPECT_FALSE(apart.Test(1.0f));
}

TEST(MovingPrimitivesTest, AVertexReachingTheFaceExactlyAtTheEndCountsAsContact)
{
    const NiPoint3 a0(0, 0, 0), a1(4, 0, 0), a2(0, 4, 0);
    // B points down at A's face from height 2 and falls at speed 1.
    const NiPoint3 b0(1, 1, 2), b1(1, 2, 3), b2(2, 1, 3);
    const NiPoint3 vb(0, 0, -1);
    NiMovingTrianglePair early(&a0, &a1, &a2, vb, NiPoint3::ZERO, &b0, &b1, &b2);
    EXPECT_FALSE(early.Test(1.5f));
    NiMovingTrianglePair exact(&a0, &a1, &a2, vb, NiPoint3::ZERO, &b0, &b1, &b2);
    EXPECT_TRUE(exact.Test(2.0f));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    NiMovingTrianglePair find(&a0, &a1, &a2, vb, NiPoint3::ZERO, &b0, &b1, &b2);
    ASSERT_TRUE(find.Find(2.0f, time, point, na, nb));
    EXPECT_FLOAT_EQ(time, 2.0f);
    EXPECT_EQ(point, NiPoint3(1, 1, 0));
}
TEST(MovingPrimitivesTest, FacesMeetingWithNoVertexInsideTouchWhereTheirEdgesCross)
{
    // A star of two triangles: B falls flat onto A and no vertex of either lies inside the other.
    const NiPoint3 a0(0, 0, 0), a1(4, 0, 0), a2(2, 4, 0);
    const NiPoint3 b0(2, -1.5f, 1), b1(4.5f, 2.5f, 1), b2(-0.5f, 2.5f, 1);
    NiMovingTrianglePair pair(&a0, &a1, &a2, NiPoint3(0, 0, -1), NiPoint3::ZERO, &b0, &b1, &b2);
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(pair.Find(2.0f, time, point, na, nb));
    EXPECT_FLOAT_EQ(time, 1.0f);
    // A's first edge meets B's first edge before B's last edge.
    EXPECT_NEAR(point.x, 2.9375f, 1e-5f);
    EXPECT_NEAR(point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(point.z, 0.0f, 1e-5f);
}
} // namespace
