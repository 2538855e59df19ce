// Moving boxes and moving triangles by separating axes: overlap tests over the interval, the time
// of first contact and the contact point of the deciding axis.
#include "engine/collision/NiMovingPrimitives.h"

#include "engine/core/math/NiMatrix3.h"

#include <gtest/gtest.h>

#include <random>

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

// The moving-box test as it was before it worked from the rotation between the frames: each of
// the 15 axes made by cross products, both radii projected on it, then the 6 axes across the
// motion. The axis that separates the boxes (0-20), or -1.
int SeparatingAxisByProjection(const NiBox& a, const NiPoint3& va, const NiBox& b, const NiPoint3& vb,
                               float time)
{
    const NiPoint3 d = b.m_kCenter - a.m_kCenter;
    const NiPoint3 w = vb - va;
    const NiPoint3 dEnd = d + w * time;
    for (int k = 0; k < 15; ++k)
    {
        const NiPoint3 axis = NiMovingPrimitives::BoxPairAxis(a, b, k);
        const float r = NiMovingPrimitives::ProjectedRadius(a, b, axis);
        const float s0 = axis * d;
        const float s1 = axis * dEnd;
        if ((s0 > r && s1 > r) || (s0 < -r && s1 < -r))
        {
            return k;
        }
    }
    for (int k = 0; k < 6; ++k)
    {
        const NiPoint3 axis = (k < 3 ? a.m_akAxis[k] : b.m_akAxis[k - 3]).Cross(w);
        if (std::fabs(axis * d) > NiMovingPrimitives::ProjectedRadius(a, b, axis))
        {
            return 15 + k;
        }
    }
    return -1;
}

TEST(MovingPrimitivesTest, MovingBoxesAnswerAsWithAxesProjectedOneByOne)
{
    std::mt19937 random(157);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    std::uniform_real_distribution<float> extent(0.05f, 3.0f);
    std::uniform_real_distribution<float> place(-6.0f, 6.0f);
    std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
    std::uniform_real_distribution<float> span(0.0f, 2.5f);
    std::uniform_int_distribution<int> kind(0, 4);
    const auto frame = [&](NiBox& box, int shape, const NiMatrix3& shared)
    {
        NiMatrix3 rotation;
        if (shape == 0)
        {
            rotation.MakeIdentity();
        }
        else if (shape == 1)
        {
            // Quarter turns: axes exactly parallel to the other box's.
            rotation.FromEulerAnglesXYZ(1.5707964f * static_cast<float>(random() % 4), 0.0f,
                                        1.5707964f * static_cast<float>(random() % 4));
        }
        else if (shape == 2)
        {
            rotation = shared;
        }
        else
        {
            rotation.FromEulerAnglesXYZ(angle(random), angle(random), angle(random));
        }
        for (int i = 0; i < 3; ++i)
        {
            box.m_akAxis[i] = rotation.GetCol(i);
            box.m_afExtent[i] = extent(random);
        }
        // A triangle's box is flat.
        if (shape == 4)
        {
            box.m_afExtent[2] = 0.0f;
        }
    };
    // Cases decided by a face axis, an edge cross, an axis across the motion, or none.
    int decided[4] = {};
    for (int i = 0; i < 20000; ++i)
    {
        NiMatrix3 shared;
        shared.FromEulerAnglesXYZ(angle(random), angle(random), angle(random));
        NiBox a;
        NiBox b;
        frame(a, kind(random), shared);
        frame(b, kind(random), shared);
        a.m_kCenter = NiPoint3(place(random), place(random), place(random));
        b.m_kCenter = NiPoint3(place(random), place(random), place(random));
        const NiPoint3 va =
            i % 3 == 0 ? NiPoint3::ZERO : NiPoint3(speed(random), speed(random), speed(random));
        const NiPoint3 vb(speed(random), speed(random), speed(random));
        const float time = span(random);
        const int axis = SeparatingAxisByProjection(a, va, b, vb, time);
        ASSERT_EQ(NiMovingPrimitives::TestMovingBoxes(a, va, b, vb, time), axis < 0) << i;
        ++decided[axis < 0 ? 3 : axis < 6 ? 0 : axis < 15 ? 1 : 2];
    }
    for (const int count : decided)
    {
        EXPECT_GT(count, 200);
    }
}
} // namespace
