// Vectors, colours, bounds, planes, frustum planes and the scalar helpers.
#include "MathTestSupport.h"

#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiFrustumPlanes.h"
#include "engine/core/math/NiMath.h"
#include "engine/core/math/NiTransform.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

TEST(NiPoint3, UnitCrossOfParallelVectorsIsZero)
{
    EXPECT_EQ(NiPoint3::UnitCross({1, 2, 3}, {2, 4, 6}), NiPoint3::ZERO);
    ExpectNear(NiPoint3::UnitCross({2, 0, 0}, {0, 3, 0}), {0, 0, 1});
}

TEST(NiPoint3, UnitizeOfATinyVectorGivesZero)
{
    NiPoint3 tiny(1e-8f, 0, 0);
    tiny.Unitize();
    EXPECT_EQ(tiny, NiPoint3::ZERO);
    // Shorter than the threshold: no direction, and the length answered is 0, not 1e-7.
    NiPoint3 belowThreshold(0, 0, 1e-7f);
    EXPECT_EQ(belowThreshold.Unitize(), 0.0f);
    EXPECT_EQ(belowThreshold, NiPoint3::ZERO);
    NiPoint3 v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.Unitize(), 5.0f);
    ExpectNear(v, {0.6f, 0, 0.8f});
}

TEST(NiPoint3, UnitizeVectorsIsCloseToExactAndKeepsZero)
{
    struct Padded
    {
        NiPoint3 v;
        float extra;
    };
    Padded items[4] = {{{3, 0, 4}, 7}, {{0, 0, 0}, 7}, {{1e6f, -2e6f, 5}, 7}, {{0.001f, 0.002f, -0.002f}, 7}};
    NiPoint3::UnitizeVectors(&items[0].v, 4, sizeof(Padded));
    ExpectNear(items[0].v, {0.6f, 0, 0.8f}, 0.01f);
    EXPECT_EQ(items[1].v, NiPoint3::ZERO);
    for (const Padded& item : items)
    {
        EXPECT_EQ(item.extra, 7.0f); // the stride skips what lies between vectors
        if (item.v != NiPoint3::ZERO)
        {
            EXPECT_NEAR(item.v.Length(), 1.0f, 0.01f);
        }
    }
}

TEST(NiFastSqrt, StaysWithinTheTablesResolution)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float value = std::exp2(exponent(rng));
        EXPECT_NEAR(NiFastSqrt(value) / std::sqrt(value), 1.0f, 0.005f) << value;
    }
    EXPECT_FLOAT_EQ(NiFastSqrt(4.0f), 2.0f);
    EXPECT_FLOAT_EQ(NiFastSqrt(1.0f), 1.0f);
}

TEST(NiFastATan2, FollowsTheTrueArctangentInEveryQuadrant)
{
    EXPECT_EQ(NiFastATan2(0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(NiFastATan2(0.0f, -2.0f), NI_PI);
    EXPECT_FLOAT_EQ(NiFastATan2(3.0f, 0.0f), NI_HALF_PI);
    for (float angle = -3.1f; angle < 3.14f; angle += 0.1f)
        EXPECT_NEAR(NiFastATan2(std::sin(angle) * 2.0f, std::cos(angle) * 2.0f), angle, 1e-4f) << angle;
}

TEST(NiASinACos, ClampOutsideTheDomain)
{
    EXPECT_EQ(NiASin(-2.0f), -NI_HALF_PI);
    EXPECT_EQ(NiASin(1.0f), NI_HALF_PI);
    EXPECT_EQ(NiACos(-1.5f), NI_PI);
    EXPECT_EQ(NiACos(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(NiACos(0.0f), NI_HALF_PI);
}

TEST(NiColor, ScaleAndClamp)
{
    NiColor c(2, 1, 0.5f);
    c.Scale();
    EXPECT_EQ(c, NiColor(1, 0.5f, 0.25f));
    NiColorA ca(2, 1, 0.5f, 3);
    ca.Scale();
    EXPECT_EQ(ca, NiColorA(1, 0.5f, 0.25f, 1));
    NiColor clamped(1.5f, -0.5f, 0.25f);
    clamped.Clamp();
    EXPECT_EQ(clamped, NiColor(1, -0.5f, 0.25f)); // values below 0 are left alone
}

TEST(NiBound, ComputeFromData)
{
    NiBound bound(NiPoint3(9, 9, 9), 9);
    bound.ComputeFromData(0, nullptr);
    EXPECT_EQ(bound, NiBound(NiPoint3::ZERO, 0));
    const NiPoint3 one(1, 2, 3);
    bound.ComputeFromData(1, &one);
    EXPECT_EQ(bound, NiBound(one, 0));
    const NiPoint3 box[] = {{-1, 0, 0}, {3, 0, 0}, {1, 2, 0}};
    bound.ComputeFromData(3, box);
    EXPECT_EQ(bound.GetCenter(), NiPoint3(1, 1, 0));
    EXPECT_FLOAT_EQ(bound.GetRadius(), std::sqrt(5.0f));
}

// Every count around the block size, against the box centre and farthest point worked out one
// point at a time: the centre and radius are the same to the bit.
TEST(NiBound, ComputeFromDataMatchesThePointByPointBound)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    for (unsigned int count = 1; count <= 41; ++count)
    {
        std::vector<NiPoint3> points(count);
        for (NiPoint3& point : points)
            point = NiPoint3(coordinate(random), coordinate(random), coordinate(random));
        NiPoint3 low = points[0];
        NiPoint3 high = points[0];
        for (const NiPoint3& point : points)
        {
            low = NiPoint3(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
            high = NiPoint3(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
        }
        const NiPoint3 centre = (low + high) * 0.5f;
        float largest = 0.0f;
        for (const NiPoint3& point : points)
            largest = std::max(largest, (point - centre).SqrLength());
        NiBound bound;
        bound.ComputeFromData(count, points.data());
        EXPECT_EQ(bound.GetCenter(), centre) << count;
        EXPECT_EQ(bound.GetRadius(), std::sqrt(largest)) << count;
    }
}

// The extreme point in each position of a block, and a NaN coordinate passed over.
TEST(NiBound, ComputeFromDataFindsTheExtremesAnywhere)
{
    for (unsigned int far = 0; far < 9; ++far)
    {
        std::vector<NiPoint3> points(9, NiPoint3(1, 1, 1));
        points[far] = NiPoint3(-7, 9, 1);
        NiBound bound;
        bound.ComputeFromData(9, points.data());
        EXPECT_EQ(bound.GetCenter(), NiPoint3(-3, 5, 1)) << far;
        EXPECT_FLOAT_EQ(bound.GetRadius(), std::sqrt(32.0f)) << far;
    }
    std::vector<NiPoint3> withNan(6, NiPoint3(2, 0, 0));
    withNan[5] = NiPoint3(-2, 0, 0);
    withNan[2] = NiPoint3(std::nanf(""), 0, 0);
    NiBound bound;
    bound.ComputeFromData(6, withNan.data());
    EXPECT_EQ(bound.GetCenter(), NiPoint3(0, 0, 0));
    EXPECT_EQ(bound.GetRadius(), 2.0f);
}

TEST(NiBound, Merge)
{
    struct Case
    {
        NiBound own, other, expected;
    };
    const Case cases[] = {
        // Apart: the smallest sphere around both.
        {NiBound({0, 0, 0}, 1), NiBound({4, 0, 0}, 1), NiBound({2, 0, 0}, 3)},
        // The other contains this one: it becomes the other.
        {NiBound({1, 0, 0}, 1), NiBound({0, 0, 0}, 5), NiBound({0, 0, 0}, 5)},
        // This one contains the other: unchanged.
        {NiBound({0, 0, 0}, 5), NiBound({1, 0, 0}, 1), NiBound({0, 0, 0}, 5)},
        // Same centre: the larger.
        {NiBound({2, 2, 2}, 1), NiBound({2, 2, 2}, 3), NiBound({2, 2, 2}, 3)},
    };
    for (const Case& c : cases)
    {
        NiBound merged = c.own;
        merged.Merge(c.other);
        ExpectNear(merged.GetCenter(), c.expected.GetCenter());
        EXPECT_FLOAT_EQ(merged.GetRadius(), c.expected.GetRadius());
        EXPECT_TRUE(c.own.IsWithin(merged));
        EXPECT_TRUE(c.other.IsWithin(merged));
    }
}

TEST(NiBound, SetToUnionMergesEveryEntry)
{
    const NiBound bounds[] = {NiBound({0, 0, 0}, 1), NiBound({4, 0, 0}, 1), NiBound({0, 10, 0}, 0.5f)};
    NiBound all;
    all.SetToUnion(bounds, 3);
    for (const NiBound& b : bounds)
        EXPECT_TRUE(b.IsWithin(all));
}

TEST(NiBound, MovingSpheres)
{
    const NiPoint3 still(0, 0, 0);
    float time = -1;
    NiPoint3 point, normal;

    // At rest and overlapping: contact at time 0, the midpoint of the centres.
    const NiBound a({0, 0, 0}, 1), b({1.5f, 0, 0}, 1);
    EXPECT_TRUE(NiBound::TestIntersect(1, a, still, b, still));
    ASSERT_TRUE(NiBound::FindIntersect(1, a, still, b, still, time, point, normal));
    EXPECT_EQ(time, 0.0f);
    ExpectNear(point, {0.75f, 0, 0});
    ExpectNear(normal, {1, 0, 0});

    // Flying apart without overlap: never.
    const NiBound c({0, 0, 0}, 1), d({3, 0, 0}, 1);
    EXPECT_FALSE(NiBound::TestIntersect(10, c, {-1, 0, 0}, d, {1, 0, 0}));
    EXPECT_FALSE(NiBound::FindIntersect(10, c, {-1, 0, 0}, d, {1, 0, 0}, time, point, normal));

    // Approaching head on: they touch when the gap of 8 closes at speed 2, at time 4.
    const NiBound e({0, 0, 0}, 1), f({10, 0, 0}, 1);
    EXPECT_FALSE(NiBound::TestIntersect(3.9f, e, {2, 0, 0}, f, still));
    EXPECT_TRUE(NiBound::TestIntersect(4.1f, e, {2, 0, 0}, f, still));
    ASSERT_TRUE(NiBound::FindIntersect(5, e, {2, 0, 0}, f, still, time, point, normal));
    EXPECT_NEAR(time, 4.0f, 1e-4f);
    ExpectNear(point, {9, 0, 0}, 1e-4f);
    ExpectNear(normal, {1, 0, 0});
}

TEST(NiPlane, ThroughThreePoints)
{
    const NiPlane plane(NiPoint3(0, 0, 2), NiPoint3(1, 0, 2), NiPoint3(0, 1, 2));
    ExpectNear(plane.GetNormal(), {0, 0, -1});
    EXPECT_FLOAT_EQ(plane.GetConstant(), -2.0f);
    EXPECT_EQ(NiPlane(NiPoint3(0, 1, 0), NiPoint3(5, 3, 5)).GetConstant(), 3.0f);
}

TEST(NiFrustumPlanes, DefaultCameraNearPlaneFacesItsViewDirection)
{
    const NiFrustumPlanes planes{NiFrustum(), NiTransform()};
    EXPECT_EQ(planes.GetPlane(NiFrustumPlanes::NEAR_PLANE).GetNormal(), NiPoint3(1, 0, 0));
    EXPECT_EQ(planes.GetPlane(NiFrustumPlanes::NEAR_PLANE).GetConstant(), 1.0f);
}

TEST(NiFrustumPlanes, InsidePointsArePositiveOnAllSixPlanes)
{
    NiTransform camera;
    camera.m_Translate = NiPoint3(5, -2, 1);
    camera.m_Rotate.MakeZRotation(0.7f);
    for (const bool ortho : {false, true})
    {
        const NiFrustum frustum(-0.5f, 0.5f, 0.4f, -0.4f, 1.0f, 100.0f, ortho);
        const NiFrustumPlanes planes(frustum, camera);
        const NiPoint3 direction = camera.m_Rotate.GetCol(0);
        const NiPoint3 up = camera.m_Rotate.GetCol(1);
        const NiPoint3 right = camera.m_Rotate.GetCol(2);
        // A point straight ahead is inside; one behind, beyond the far plane or far to the side is not.
        const NiPoint3 inside = camera.m_Translate + direction * 10.0f + up * 0.1f + right * 0.1f;
        const NiPoint3 outside[] = {camera.m_Translate - direction, camera.m_Translate + direction * 200.0f,
                                    camera.m_Translate + direction * 10.0f + right * 50.0f,
                                    camera.m_Translate + direction * 10.0f - up * 50.0f};
        for (unsigned int i = 0; i < NiFrustumPlanes::MAX_PLANES; ++i)
            EXPECT_GT(planes.GetPlane(i).Distance(inside), 0.0f) << i << (ortho ? " ortho" : "");
        for (const NiPoint3& p : outside)
        {
            bool anyNegative = false;
            for (unsigned int i = 0; i < NiFrustumPlanes::MAX_PLANES; ++i)
                anyNegative = anyNegative || planes.GetPlane(i).Distance(p) < 0.0f;
            EXPECT_TRUE(anyNegative);
        }
    }
}
