// Distance kernels: the fixtures of the end and interior cases, parallel and degenerate shapes,
// the box fit, and a sampled cross-check that every kernel returns the minimum and parameters
// that rebuild it.
#include "engine/collision/NiSqrDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr float kTolerance = 1e-5f;

TEST(SqrDistanceTest, APointBeyondASegmentEndTakesThatEnd)
{
    const NiSegment segment{NiPoint3(0, 0, 0), NiPoint3(2, 0, 0)};
    float s = -1.0f;
    EXPECT_FLOAT_EQ(NiSqrDistance::Compute(NiPoint3(3, 1, 0), segment, s), 2.0f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(NiSqrDistance::Compute(NiPoint3(-1, 1, 0), segment, s), 2.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(NiSqrDistance::Compute(NiPoint3(1, 1, 0), segment, s), 1.0f);
    EXPECT_FLOAT_EQ(s, 0.5f);
}

TEST(SqrDistanceTest, APointOutsideABoxGetsTheClampedBoxCoordinates)
{
    const NiBox box;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    EXPECT_FLOAT_EQ(NiSqrDistance::Compute(NiPoint3(3, 0, 0), box, b0, b1, b2), 4.0f);
    EXPECT_EQ(b0, 1.0f);
    EXPECT_EQ(b1, 0.0f);
    EXPECT_EQ(b2, 0.0f);
    EXPECT_EQ(box.BoxPointAt(b0, b1, b2), NiPoint3(1, 0, 0));
}

TEST(SqrDistanceTest, CrossingSegmentsMeetInsideBoth)
{
    float s = 0.0f;
    float t = 0.0f;
    const float d = NiSqrDistance::Compute(NiSegment{NiPoint3(-1, 0, 1), NiPoint3(2, 0, 0)},
                                           NiSegment{NiPoint3(0, -1, 0), NiPoint3(0, 4, 0)}, s, t);
    EXPECT_NEAR(d, 1.0f, kTolerance);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.25f);
}

TEST(SqrDistanceTest, ParallelSegmentsUseAnEndPoint)
{
    float s = 0.0f;
    float t = 0.0f;
    // Overlapping side by side, one unit apart.
    EXPECT_NEAR(NiSqrDistance::Compute(NiSegment{NiPoint3(0, 0, 0), NiPoint3(2, 0, 0)},
                                       NiSegment{NiPoint3(1, 1, 0), NiPoint3(2, 0, 0)}, s, t),
                1.0f, kTolerance);
    // In line, a gap of 1 between the end of one and the start of the other, opposite directions.
    EXPECT_NEAR(NiSqrDistance::Compute(NiSegment{NiPoint3(0, 0, 0), NiPoint3(1, 0, 0)},
                                       NiSegment{NiPoint3(3, 0, 0), NiPoint3(-1, 0, 0)}, s, t),
                1.0f, kTolerance);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(t, 1.0f);
    // A segment of no length is a point.
    EXPECT_NEAR(NiSqrDistance::Compute(NiSegment{NiPoint3(1, 2, 0), NiPoint3(0, 0, 0)},
                                       NiSegment{NiPoint3(0, 0, 0), NiPoint3(2, 0, 0)}, s, t),
                4.0f, kTolerance);
    EXPECT_FLOAT_EQ(t, 0.5f);
}

TEST(SqrDistanceTest, APointOverATriangleProjectsIntoIt)
{
    const NiTrigon triangle{NiPoint3(0, 0, 0), NiPoint3(2, 0, 0), NiPoint3(0, 2, 0)};
    float s = 0.0f;
    float t = 0.0f;
    EXPECT_NEAR(NiSqrDistance::Compute(NiPoint3(0.5f, 0.5f, 3), triangle, s, t), 9.0f, kTolerance);
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 0.25f);
    // Beyond the long edge: the closest point is its middle.
    EXPECT_NEAR(NiSqrDistance::Compute(NiPoint3(2, 2, 0), triangle, s, t), 2.0f, kTolerance);
    EXPECT_NEAR(s, 0.5f, kTolerance);
    EXPECT_NEAR(t, 0.5f, kTolerance);
}

TEST(SqrDistanceTest, AZeroAreaTriangleFallsBackToItsEdges)
{
    // Collinear corners: the interior formula would divide by zero.
    const NiTrigon triangle{NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(2, 0, 0)};
    float s = 0.0f;
    float t = 0.0f;
    const float d = NiSqrDistance::Compute(NiPoint3(1.5f, 1, 0), triangle, s, t);
    EXPECT_FALSE(std::isnan(d));
    EXPECT_NEAR(d, 1.0f, kTolerance);
    EXPECT_NEAR((triangle.PointAt(s, t) - NiPoint3(1.5f, 0, 0)).Length(), 0.0f, kTolerance);
    // All three corners in one point.
    const NiTrigon point{NiPoint3(1, 1, 1), NiPoint3(0, 0, 0), NiPoint3(0, 0, 0)};
    EXPECT_NEAR(NiSqrDistance::Compute(NiPoint3(1, 1, 3), point, s, t), 4.0f, kTolerance);
}

TEST(SqrDistanceTest, ADegenerateParallelogramIsItsLongerEdge)
{
    const NiParallelogram face{NiPoint3(0, 0, 0), NiPoint3(4, 0, 0), NiPoint3(2, 0, 0)};
    float s = -1.0f;
    float t = -1.0f;
    EXPECT_NEAR(NiSqrDistance::Compute(NiPoint3(3, 1, 0), face, s, t), 1.0f, kTolerance);
    EXPECT_FLOAT_EQ(s, 0.75f);
    EXPECT_EQ(t, 0.0f);
}

TEST(SqrDistanceTest, ASegmentThroughATriangleHasDistanceZeroAtTheCrossing)
{
    const NiTrigon triangle{NiPoint3(0, 0, 0), NiPoint3(2, 0, 0), NiPoint3(0, 2, 0)};
    float r = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
    EXPECT_EQ(
        NiSqrDistance::Compute(NiSegment{NiPoint3(0.5f, 0.5f, 1), NiPoint3(0, 0, -4)}, triangle, r, s, t),
        0.0f);
    EXPECT_FLOAT_EQ(r, 0.25f);
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 0.25f);
}

TEST(SqrDistanceTest, ASegmentInTheTrianglePlaneUsesEdgesAndEnds)
{
    const NiTrigon triangle{NiPoint3(0, 0, 0), NiPoint3(2, 0, 0), NiPoint3(0, 2, 0)};
    float r = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
    EXPECT_NEAR(NiSqrDistance::Compute(NiSegment{NiPoint3(3, -1, 0), NiPoint3(0, -2, 0)}, triangle, r, s, t),
                2.0f, kTolerance);
    EXPECT_EQ(r, 0.0f);
    EXPECT_NEAR(s, 1.0f, kTolerance);
    EXPECT_NEAR(t, 0.0f, kTolerance);
}

TEST(SqrDistanceTest, ASegmentParallelToABoxFaceIsClampedToTheSlabs)
{
    const NiBox box;
    float s = 0.0f;
    float b[3];
    // One direction component: along x at y = 3.
    EXPECT_NEAR(
        NiSqrDistance::Compute(NiSegment{NiPoint3(-5, 3, 0), NiPoint3(10, 0, 0)}, box, s, b[0], b[1], b[2]),
        4.0f, kTolerance);
    EXPECT_NEAR(b[1], 1.0f, kTolerance);
    // Two components, passing a corner region outside.
    EXPECT_NEAR(
        NiSqrDistance::Compute(NiSegment{NiPoint3(-2, 4, 0), NiPoint3(6, -6, 0)}, box, s, b[0], b[1], b[2]),
        0.0f, kTolerance);
    // Ending before the box: the end point.
    EXPECT_NEAR(
        NiSqrDistance::Compute(NiSegment{NiPoint3(-5, 0, 0), NiPoint3(2, 0, 0)}, box, s, b[0], b[1], b[2]),
        4.0f, kTolerance);
    EXPECT_EQ(s, 1.0f);
}

TEST(SqrDistanceTest, ATriangleAboveAParallelogramIsItsHeightAway)
{
    const NiTrigon triangle{NiPoint3(0.2f, 0.2f, 2), NiPoint3(0.5f, 0, 0), NiPoint3(0, 0.5f, 0)};
    const NiParallelogram face{NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};
    float s0 = 0.0f;
    float t0 = 0.0f;
    float s1 = 0.0f;
    float t1 = 0.0f;
    EXPECT_NEAR(NiSqrDistance::Compute(triangle, face, s0, t0, s1, t1), 4.0f, kTolerance);
    EXPECT_NEAR((triangle.PointAt(s0, t0) - face.PointAt(s1, t1)).SqrLength(), 4.0f, kTolerance);
}

TEST(SqrDistanceTest, ABoxFittedToFlatPointsKeepsTheWorldAxes)
{
    const NiPoint3 points[] = {NiPoint3(0, 0, 5), NiPoint3(2, 0, 5), NiPoint3(0, 4, 5)};
    const NiBox box = NiBox::ComputeFromPoints(3, points);
    EXPECT_EQ(box.m_akAxis[0], NiPoint3(1, 0, 0));
    EXPECT_EQ(box.m_akAxis[2], NiPoint3(0, 0, 1));
    EXPECT_FLOAT_EQ(box.m_afExtent[0], 1.0f);
    EXPECT_FLOAT_EQ(box.m_afExtent[1], 2.0f);
    EXPECT_FLOAT_EQ(box.m_afExtent[2], 0.1f);
    EXPECT_EQ(box.m_kCenter, NiPoint3(1, 2, 5));
}

TEST(SqrDistanceTest, ABoxFittedToScatteredPointsContainsThemAll)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    NiPoint3 points[40];
    for (NiPoint3& p : points)
    {
        p = NiPoint3(value(random), value(random) * 0.3f + 1.0f, value(random) + p.x);
    }
    const NiBox box = NiBox::ComputeFromPoints(40, points);
    for (const NiPoint3& p : points)
    {
        float b[3];
        EXPECT_LT(NiSqrDistance::Compute(p, box, b[0], b[1], b[2]), 1e-6f);
    }
    EXPECT_NEAR(box.m_akAxis[0] * box.m_akAxis[1], 0.0f, 1e-5f);
}

// Random shapes: the kernel's distance is rebuilt by its parameters and no sampled pair of
// points is nearer.
class SampledDistanceTest : public ::testing::Test
{
protected:
    NiPoint3 RandomPoint() { return NiPoint3(m_value(m_random), m_value(m_random), m_value(m_random)); }
    std::mt19937 m_random{11};
    std::uniform_real_distribution<float> m_value{-2.0f, 2.0f};
    static constexpr int kSteps = 24;
};

TEST_F(SampledDistanceTest, SegmentToTriangleIsTheMinimum)
{
    for (int round = 0; round < 60; ++round)
    {
        const NiSegment segment{RandomPoint(), RandomPoint()};
        const NiTrigon triangle{RandomPoint(), RandomPoint(), RandomPoint()};
        float r = 0.0f;
        float s = 0.0f;
        float t = 0.0f;
        const float d = NiSqrDistance::Compute(segment, triangle, r, s, t);
        EXPECT_NEAR((segment.PointAt(r) - triangle.PointAt(s, t)).SqrLength(), d, 1e-3f);
        EXPECT_GE(s, -1e-5f);
        EXPECT_GE(t, -1e-5f);
        EXPECT_LE(s + t, 1.0f + 1e-5f);
        for (int i = 0; i <= kSteps; ++i)
        {
            for (int j = 0; j <= kSteps; ++j)
            {
                for (int k = 0; i + j <= kSteps && k <= kSteps; k += 4)
                {
                    const NiPoint3 a = segment.PointAt(k / float(kSteps));
                    const NiPoint3 b = triangle.PointAt(i / float(kSteps), j / float(kSteps));
                    ASSERT_GE((a - b).SqrLength() + 1e-3f, d);
                }
            }
        }
    }
}

TEST_F(SampledDistanceTest, SegmentToSegmentAndBoxAreTheMinimum)
{
    for (int round = 0; round < 100; ++round)
    {
        const NiSegment first{RandomPoint(), RandomPoint()};
        const NiSegment second{RandomPoint(), RandomPoint()};
        float s0 = 0.0f;
        float s1 = 0.0f;
        const float d = NiSqrDistance::Compute(first, second, s0, s1);
        EXPECT_NEAR((first.PointAt(s0) - second.PointAt(s1)).SqrLength(), d, 1e-4f);

        NiBox box;
        box.m_afExtent[0] = 0.5f;
        box.m_afExtent[2] = 0.25f;
        box.m_kCenter = RandomPoint() * 0.5f;
        float r = 0.0f;
        float b[3];
        const float boxDistance = NiSqrDistance::Compute(first, box, r, b[0], b[1], b[2]);
        EXPECT_NEAR((first.PointAt(r) - box.BoxPointAt(b[0], b[1], b[2])).SqrLength(), boxDistance, 1e-4f);
        for (int i = 0; i <= 200; ++i)
        {
            const NiPoint3 a = first.PointAt(i / 200.0f);
            float q = 0.0f;
            ASSERT_GE(NiSqrDistance::Compute(a, second, q) + 1e-4f, d);
            ASSERT_GE(NiSqrDistance::Compute(a, box, b[0], b[1], b[2]) + 1e-4f, boxDistance);
        }
    }
}

TEST_F(SampledDistanceTest, TriangleToParallelogramIsTheMinimum)
{
    for (int round = 0; round < 30; ++round)
    {
        const NiTrigon triangle{RandomPoint(), RandomPoint(), RandomPoint()};
        const NiParallelogram face{RandomPoint(), RandomPoint(), RandomPoint()};
        float s0 = 0.0f;
        float t0 = 0.0f;
        float s1 = 0.0f;
        float t1 = 0.0f;
        const float d = NiSqrDistance::Compute(triangle, face, s0, t0, s1, t1);
        EXPECT_NEAR((triangle.PointAt(s0, t0) - face.PointAt(s1, t1)).SqrLength(), d, 1e-3f);
        for (int i = 0; i <= 12; ++i)
        {
            for (int j = 0; i + j <= 12; ++j)
            {
                float s = 0.0f;
                float t = 0.0f;
                ASSERT_GE(NiSqrDistance::Compute(triangle.PointAt(i / 12.0f, j / 12.0f), face, s, t) + 1e-3f,
                          d);
            }
        }
    }
}
} // namespace
