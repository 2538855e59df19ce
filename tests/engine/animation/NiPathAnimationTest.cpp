// Path animation: places along the path by key time and by arc length, the facing axes, bank,
// single-key paths, the interpolator's cached answer and the blocks.
#include "engine/animation/NiPathAnimation.h"

#include "engine/animation/NiQuatTransform.h"
#include "engine/core/NiNode.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using animtest::MakeKeys;

namespace
{
void PathExpectNear(const NiPoint3& a, const NiPoint3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// An L-shaped path: (0,0,0) -> (10,0,0) -> (10,10,0), key times 0, 1, 2; percent = time.
void PathFill(NiPathCore& path, std::vector<PositionKey> points = {})
{
    if (points.empty())
    {
        points = {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(10, 0, 0)}, {2, NiPoint3(10, 10, 0)}};
    }
    path.SetPositionKeys(MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN, points),
                         static_cast<uint32_t>(points.size()), INTERP_LIN);
    path.SetPercentKeys(MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{-10, -10}, {10, 10}}), 2, INTERP_LIN);
}

NiPoint3 PathPlaceAt(NiPathInterpolator* interpolator, float time)
{
    NiQuatTransform value;
    EXPECT_TRUE(interpolator->EvaluateTransform(time, nullptr, value));
    return value.GetTranslate();
}
} // namespace

TEST(PathAnimation, PlacesByKeyTime)
{
    NiPathInterpolatorPtr interpolator = new NiPathInterpolator;
    PathFill(interpolator->Path());
    const struct
    {
        float m_percent;
        NiPoint3 m_place;
    } cases[] = {
        {-1.0f, {0, 0, 0}}, {0.0f, {0, 0, 0}}, {0.5f, {5, 0, 0}}, {1.5f, {10, 5, 0}}, {3.0f, {10, 10, 0}}};
    for (const auto& c : cases)
    {
        PathExpectNear(PathPlaceAt(interpolator, c.m_percent), c.m_place);
    }
}

TEST(PathAnimation, ConstantSpeedWrapsPercents)
{
    NiPathInterpolatorPtr interpolator = new NiPathInterpolator;
    PathFill(interpolator->Path(),
             {{0, NiPoint3(0, 0, 0)}, {0.9f, NiPoint3(10, 0, 0)}, {1, NiPoint3(10, 10, 0)}});
    interpolator->Path().SetConstantSpeed(true);
    EXPECT_NEAR(interpolator->Path().GetPathLength(), 20.0f, 1e-3f);
    const struct
    {
        float m_percent;
        NiPoint3 m_place;
    } cases[] = {{0.25f, {5, 0, 0}},  {1.25f, {5, 0, 0}},  {-0.25f, {10, 5, 0}},
                 {0.75f, {10, 5, 0}}, {1.0f, {10, 10, 0}}, {0.0f, {0, 0, 0}}};
    for (const auto& c : cases)
    {
        PathExpectNear(PathPlaceAt(interpolator, c.m_percent), c.m_place);
    }
}

TEST(PathAnimation, FacingAxesPointAlongThePath)
{
    const struct
    {
        uint16_t m_axis;
        int m_column;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases)
    {
        NiNodePtr object = new NiNode;
        NiPathControllerPtr controller = new NiPathController;
        PathFill(controller->Path());
        controller->SetPercentKeys(MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 0}, {2, 2}}), 2,
                                   INTERP_LIN);
        EXPECT_EQ(controller->GetEndKeyTime(), 2.0f);
        controller->Path().SetBit(NiPathCore::PATH_FOLLOW, true);
        controller->Path().m_usFacingAxis = c.m_axis;
        controller->SetTarget(object);
        controller->Update(0.5f);
        PathExpectNear(object->GetTranslate(), NiPoint3(5, 0, 0));
        PathExpectNear(object->GetRotate().GetCol(static_cast<unsigned>(c.m_column)), NiPoint3(1, 0, 0));
        // Without the curve frame the object keeps its up axis as near world up as it can.
        if (c.m_axis == 0)
        {
            PathExpectNear(object->GetRotate().GetCol(2), NiPoint3(0, 0, 1));
        }
    }
}

TEST(PathAnimation, VerticalTangentFallsBackToTheWorldXAxis)
{
    NiPathCore path;
    PathFill(path, {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(0, 0, 10)}});
    const NiMatrix3 m = path.PathRotation(0, 1, 0.5f);
    PathExpectNear(m.GetCol(0), NiPoint3(0, 0, 1));
    EXPECT_NEAR(m.GetCol(1).Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(m.GetCol(2).Length(), 1.0f, 1e-5f);
}

TEST(PathAnimation, BankAngleFollowsCurvature)
{
    const struct
    {
        float m_curvatureLimit;
        float m_expectedAngle;
    } cases[] = {{1.0f, 0.0f}, {0.0f, 0.5f}};
    for (const auto& c : cases)
    {
        NiPathCore path;
        PathFill(path);
        const NiMatrix3 flat = path.PathRotation(0, 1, 0.5f);
        path.SetBit(NiPathCore::PATH_BANK, true);
        path.m_fBankLimit = 0.5f;
        path.m_fCurvatureLimit = c.m_curvatureLimit; // a straight segment has curvature 0
        const NiMatrix3 banked = path.PathRotation(0, 1, 0.5f);
        NiMatrix3 turn;
        turn.MakeRotation(c.m_expectedAngle, NiPoint3(1, 0, 0));
        const NiMatrix3 expected = turn * flat;
        for (unsigned i = 0; i < 3; ++i)
        {
            PathExpectNear(banked.GetCol(i), expected.GetCol(i));
        }
    }
}

TEST(PathAnimation, ASingleKeyPathPlacesTheObjectOnIt)
{
    NiPathInterpolatorPtr interpolator = new NiPathInterpolator;
    PathFill(interpolator->Path(), {{0, NiPoint3(3, 4, 5)}});
    PathExpectNear(PathPlaceAt(interpolator, 0.5f), NiPoint3(3, 4, 5));
    interpolator->Path().SetConstantSpeed(true);
    PathExpectNear(PathPlaceAt(interpolator, 0.7f), NiPoint3(3, 4, 5));
}

TEST(PathAnimation, SameTimeAnswersFromTheCacheAndMissingDataFails)
{
    NiPathInterpolatorPtr interpolator = new NiPathInterpolator;
    NiQuatTransform value;
    EXPECT_FALSE(interpolator->EvaluateTransform(1.0f, nullptr, value));
    PathFill(interpolator->Path());
    PathExpectNear(PathPlaceAt(interpolator, 0.5f), NiPoint3(5, 0, 0));
    // Keys changed behind the cache: the same time still answers the cached place.
    PathFill(interpolator->Path(), {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(0, 10, 0)}});
    PathExpectNear(PathPlaceAt(interpolator, 0.5f), NiPoint3(5, 0, 0));
    PathExpectNear(PathPlaceAt(interpolator, 0.6f), NiPoint3(0, 6, 0));
    float begin = 0;
    float end = 0;
    interpolator->GetKeyTimeRange(begin, end);
    EXPECT_EQ(begin, -10.0f);
    EXPECT_EQ(end, 10.0f);
}

TEST(PathAnimation, ClosedPathsClearTheOpenFlag)
{
    NiPathCore path;
    PathFill(path, {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(10, 0, 0)}, {2, NiPoint3(0, 0, 0)}});
    EXPECT_EQ(path.m_usPathFlags & NiPathCore::PATH_OPEN, 0);
    PathFill(path);
    EXPECT_NE(path.m_usPathFlags & NiPathCore::PATH_OPEN, 0);
}

TEST(PathAnimation, BlocksRoundTrip)
{
    NiPathInterpolatorPtr interpolator = new NiPathInterpolator;
    PathFill(interpolator->Path());
    interpolator->Path().SetConstantSpeed(true);
    interpolator->Path().m_iBankSign = -1;
    interpolator->Path().m_fNormalBlend = 0.25f;
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, animtest::SaveBytes(interpolator)));
    EXPECT_TRUE(interpolator->IsEqual(stream.GetObjectAt(0)));
    NiObjectPtr clone = interpolator->Clone();
    EXPECT_TRUE(interpolator->IsEqual(clone));

    NiPathControllerPtr controller = new NiPathController;
    PathFill(controller->Path());
    controller->Path().m_usFacingAxis = 2;
    NiStream again;
    ASSERT_TRUE(LoadBytes(again, animtest::SaveBytes(controller)));
    EXPECT_TRUE(controller->IsEqual(again.GetObjectAt(0)));
    NiObjectPtr controllerClone = controller->Clone();
    EXPECT_TRUE(controller->IsEqual(controllerClone));
}

namespace
{
// A closed, twisted loop of curved keys.
void PathLoop(NiPathCore& path)
{
    const NiPoint3 points[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 5}, {0, 0, 0}};
    NiAnimationKey* keys = KeyOperationTable::GetCreateArray(KEY_POSITION, INTERP_TCB)(4);
    const uint8_t stride = KeyOperationTable::PositionKeySize(INTERP_TCB);
    for (uint32_t i = 0; i < 4; ++i)
    {
        auto* key = reinterpret_cast<PositionTcbKey*>(KeyAt(keys, i, stride));
        key->m_fTime = static_cast<float>(i);
        key->m_kValue = points[i];
        key->m_fTension = key->m_fContinuity = key->m_fBias = 0.0f;
    }
    KeyOperationTable::GetFillDerived(KEY_POSITION, INTERP_TCB)(keys, 4, stride);
    path.SetPositionKeys(keys, 4, INTERP_TCB);
    path.SetBit(NiPathCore::PATH_CURVE_FRAME, true);
}

float PathMatrixDistance(const NiMatrix3& a, const NiMatrix3& b)
{
    float d = 0.0f;
    for (unsigned i = 0; i < 3; ++i)
    {
        d += (a.GetCol(i) - b.GetCol(i)).Length();
    }
    return d;
}
} // namespace

TEST(PathAnimation, AClosedPathBlendsNormalsAcrossTheSeam)
{
    const struct
    {
        uint32_t m_i0;
        float m_u;
    } cases[] = {{2, 0.9f}, {0, 0.1f}};
    for (const auto& c : cases)
    {
        NiPathCore path;
        PathLoop(path);
        ASSERT_EQ(path.m_usPathFlags & NiPathCore::PATH_OPEN, 0);
        const NiMatrix3 unblended = path.PathRotation(c.m_i0, c.m_i0 + 1, c.m_u);
        path.m_fNormalBlend = 0.25f;
        const NiMatrix3 closed = path.PathRotation(c.m_i0, c.m_i0 + 1, c.m_u);
        EXPECT_GT(PathMatrixDistance(closed, unblended), 1e-3f) << c.m_i0;
        // The tangent column never blends.
        EXPECT_LT((closed.GetCol(0) - unblended.GetCol(0)).Length(), 1e-5f);
        path.SetBit(NiPathCore::PATH_OPEN, true);
        const NiMatrix3 open = path.PathRotation(c.m_i0, c.m_i0 + 1, c.m_u);
        EXPECT_LT(PathMatrixDistance(open, unblended), 1e-6f) << c.m_i0;
    }
}
