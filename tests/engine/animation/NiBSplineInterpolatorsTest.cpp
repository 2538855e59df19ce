// B-spline channels: the basis values, curves of plain and compact points, the cache, pose
// fallbacks, checks of loaded handles, cloning and file round trips.
#include "engine/animation/NiBSplineInterpolators.h"
#include "engine/core/NiCloningProcess.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct BasisCase
{
    int32_t m_n;
    float m_t;
    int32_t m_first;
    float m_values[4];
};

NiBSplineBasisDataPtr Basis(int32_t n)
{
    NiBSplineBasisDataPtr basis = new NiBSplineBasisData;
    basis->SetControlPointCount(n);
    return basis;
}

NiPointer<NiBSplineFloatInterpolator> FloatCurve(const std::vector<float>& points)
{
    NiBSplineDataPtr data = new NiBSplineData;
    const uint32_t handle = data->AddControlPoints(points.data(), static_cast<uint32_t>(points.size()), 1);
    NiPointer<NiBSplineFloatInterpolator> curve = new NiBSplineFloatInterpolator(-1.0f);
    curve->SetData(data, Basis(static_cast<int32_t>(points.size())));
    curve->SetControlHandle(handle, 0);
    curve->SetTimeRange(0.0f, 1.0f);
    return curve;
}

float At(NiBSplineFloatInterpolator* curve, float time)
{
    float value = 0.0f;
    EXPECT_TRUE(curve->EvaluateFloat(time, nullptr, value));
    return value;
}
} // namespace

TEST(BSplineBasis, ValuesOfTheClampedUniformCubic)
{
    const BasisCase cases[] = {
        {4, 0.5f, 0, {0.125f, 0.375f, 0.375f, 0.125f}},
        {5, 0.25f, 0, {0.125f, 0.59375f, 0.25f, 0.03125f}},
        {5, 0.5f, 1, {0.25f, 0.5f, 0.25f, 0.0f}},
        {6, 0.5f, 1, {0.03125f, 0.46875f, 0.46875f, 0.03125f}},
        {7, 0.1f, 0, {0.216f, 0.592f, 0.1813333f, 0.0106667f}},
        {7, 0.5f, 2, {0.1666667f, 0.6666667f, 0.1666667f, 0.0f}},
        {8, 1.0f, 4, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const BasisCase& c : cases)
    {
        NiBSplineBasisDataPtr basis = Basis(c.m_n);
        int32_t first = -1;
        const float* values = basis->ComputeBasis(c.m_t, first);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(first, c.m_first) << "n " << c.m_n << " t " << c.m_t;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(values[k], c.m_values[k], 1e-6f) << "n " << c.m_n << " t " << c.m_t << " k " << k;
        }
    }
}

TEST(BSplineCurve, FourPointsGiveTheCubicBezierAndTheEndGivesTheLastPoint)
{
    auto curve = FloatCurve({2.0f, 6.0f, -2.0f, 10.0f});
    EXPECT_FLOAT_EQ(At(curve, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(At(curve, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(At(curve, 0.5f), (2.0f + 3 * 6.0f + 3 * -2.0f + 10.0f) / 8.0f);

    auto longer = FloatCurve({0.0f, 1.0f, 4.0f, 9.0f, 16.0f, 25.0f});
    EXPECT_FLOAT_EQ(At(longer, 1.0f), 25.0f);
    // Parameters outside [0, 1] are held at the ends.
    EXPECT_FLOAT_EQ(At(longer, 3.0f), 25.0f);
    EXPECT_FLOAT_EQ(At(longer, -3.0f), 0.0f);
}

TEST(BSplineCurve, TheSameParameterComputesTheBasisOnce)
{
    auto curve = FloatCurve({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    At(curve, 0.3f);
    NiPointer<NiBSplineFloatInterpolator> second = new NiBSplineFloatInterpolator(0.0f);
    second->SetData(curve->GetData(), curve->GetBasisData());
    second->SetControlHandle(0, 0);
    second->SetTimeRange(0.0f, 1.0f);
    At(second, 0.3f);
    EXPECT_EQ(curve->GetBasisData()->GetEvaluationCount(), 1u);
}

TEST(BSplineCurve, CompactPointsDecodeThroughOffsetAndHalfRange)
{
    NiBSplineDataPtr data = new NiBSplineData;
    const float values[] = {1.0f, 3.0f, 3.0f, 2.5f};
    float offset = 0.0f;
    float halfRange = 0.0f;
    const uint32_t handle = data->AddCompactControlPoints(values, 4, 1, offset, halfRange);
    EXPECT_EQ(offset, 2.0f);
    EXPECT_EQ(halfRange, 1.0f);
    EXPECT_EQ(*data->GetCompactControlPoint(handle, 0, 1), -32767);
    EXPECT_EQ(*data->GetCompactControlPoint(handle, 3, 1), 16383);

    NiPointer<NiBSplineCompFloatInterpolator> curve = new NiBSplineCompFloatInterpolator(0.0f);
    curve->SetData(data, Basis(4));
    curve->SetControlHandle(handle, 0);
    curve->SetOffset(offset, 0);
    curve->SetHalfRange(halfRange, 0);
    curve->SetTimeRange(0.0f, 2.0f);
    float value = 0.0f;
    ASSERT_TRUE(curve->EvaluateFloat(2.0f, nullptr, value));
    EXPECT_EQ(value, 2.4999847f);
    EXPECT_EQ(curve->GetChannelByteSize(0), 8u);
    EXPECT_EQ(curve->GetHalfRange(1), FLT_MAX);
}

TEST(BSplineCurve, EqualValuesCompactToZerosAndDecodeExactly)
{
    NiBSplineDataPtr data = new NiBSplineData;
    const float values[] = {4.25f, 4.25f, 4.25f, 4.25f};
    float offset = 0.0f;
    float halfRange = 1.0f;
    data->AddCompactControlPoints(values, 4, 1, offset, halfRange);
    EXPECT_EQ(offset, 4.25f);
    EXPECT_EQ(halfRange, 0.0f);
    NiPointer<NiBSplineCompFloatInterpolator> curve = new NiBSplineCompFloatInterpolator(0.0f);
    curve->SetData(data, Basis(4));
    curve->SetControlHandle(0, 0);
    curve->SetOffset(offset, 0);
    curve->SetHalfRange(halfRange, 0);
    curve->SetTimeRange(0.0f, 1.0f);
    float value = 0.0f;
    ASSERT_TRUE(curve->EvaluateFloat(0.4f, nullptr, value));
    EXPECT_EQ(value, 4.25f);
}

TEST(BSplineCurve, PosedChannelsAndTheirAnswers)
{
    NiPointer<NiBSplinePoint3Interpolator> point = new NiBSplinePoint3Interpolator(NiPoint3(1, 2, 3));
    NiPoint3 p;
    EXPECT_TRUE(point->EvaluatePoint3(0.5f, nullptr, p));
    EXPECT_EQ(p, NiPoint3(1, 2, 3));
    EXPECT_TRUE(point->IsChannelPosed(0));
    EXPECT_EQ(point->CopyForTimeRange(0.0f, 1.0f), nullptr);

    NiPointer<NiBSplineTransformInterpolator> empty = new NiBSplineTransformInterpolator;
    NiQuatTransform value;
    EXPECT_FALSE(empty->EvaluateTransform(0.5f, nullptr, value));
    EXPECT_EQ(empty->GetChannelCount(), 3);
    EXPECT_EQ(empty->GetChannelDimension(NiBSplineTransformInterpolator::ROTATION), 4u);
    EXPECT_EQ(empty->GetChannelDimension(3), 0u);
    float begin = 1.0f;
    float end = 1.0f;
    empty->GetKeyTimeRange(begin, end);
    EXPECT_EQ(begin, 0.0f);
    EXPECT_EQ(end, 0.0f);
}

TEST(BSplineCurve, TransformRotationsAreNormalisedAndPosePartsStay)
{
    NiBSplineDataPtr data = new NiBSplineData;
    const float rotations[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1};
    const uint32_t handle = data->AddControlPoints(rotations, 4, 4);
    NiPointer<NiBSplineTransformInterpolator> curve =
        new NiBSplineTransformInterpolator(NiPoint3(5, 0, 0), NiQuaternion(1, 0, 0, 0), 2.0f);
    curve->SetData(data, Basis(4));
    curve->SetControlHandle(handle, NiBSplineTransformInterpolator::ROTATION);
    curve->SetTimeRange(0.0f, 1.0f);
    NiQuatTransform value;
    ASSERT_TRUE(curve->EvaluateTransform(0.5f, nullptr, value));
    const NiQuaternion& q = value.GetRotate();
    EXPECT_NEAR(q.m_fW * q.m_fW + q.m_fX * q.m_fX + q.m_fY * q.m_fY + q.m_fZ * q.m_fZ, 1.0f,
                5e-3f); // the fast normalisation is approximate
    EXPECT_GT(q.m_fZ, 0.0f);
    EXPECT_EQ(value.GetTranslate(), NiPoint3(5, 0, 0));
    EXPECT_EQ(value.GetScale(), 2.0f);
}

TEST(BSplineFile, HandlesOutsideTheArraysArePosedAtLinkAndBlocksRoundTrip)
{
    niftest::NifBytes basis;
    basis.U32(4);
    niftest::NifBytes data;
    data.U32(3).F32(1).F32(2).F32(3).U32(0);
    niftest::NifBytes curve;
    // Linked to the data (three points) and the basis (four control points): handle 0 needs a
    // fourth point.
    curve.F32(0).F32(1).U32(2).U32(1).F32(7.5f).U32(0);
    NiStream stream;
    ASSERT_TRUE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV20309, {{"NiBSplineFloatInterpolator", curve.Get()},
                                                                  {"NiBSplineBasisData", basis.Get()},
                                                                  {"NiBSplineData", data.Get()}})));
    auto* loaded = NiDynamicCast(NiBSplineFloatInterpolator, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetControlHandle(0), NiBSplineInterpolator::kInvalidHandle);
    float value = 0.0f;
    EXPECT_TRUE(loaded->EvaluateFloat(0.5f, nullptr, value));
    EXPECT_EQ(value, 7.5f);

    auto good = FloatCurve({0.0f, 1.0f, 2.0f, 3.0f});
    const auto saved = animtest::SaveBytes(good);
    NiStream again;
    ASSERT_TRUE(LoadBytes(again, saved));
    auto* reloaded = NiDynamicCast(NiBSplineFloatInterpolator, again.GetObjectAt(0));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsEqual(good));
    EXPECT_EQ(animtest::SaveBytes(reloaded), saved);
}

TEST(BSplineFile, EveryClassRoundTripsByteForByte)
{
    NiBSplineDataPtr data = new NiBSplineData;
    const float floats[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    data->AddControlPoints(floats, 4, 4);
    float offset = 0.0f;
    float halfRange = 0.0f;
    data->AddCompactControlPoints(floats, 4, 4, offset, halfRange);
    NiBSplineBasisDataPtr basis = Basis(4);
    std::vector<NiPointer<NiBSplineInterpolator>> curves = {
        new NiBSplineFloatInterpolator(1.0f),
        new NiBSplinePoint3Interpolator(NiPoint3(1, 2, 3)),
        new NiBSplineColorInterpolator(NiColorA(0.1f, 0.2f, 0.3f, 0.4f)),
        new NiBSplineTransformInterpolator(NiPoint3(1, 2, 3), NiQuaternion(1, 0, 0, 0), 1.0f),
        new NiBSplineCompFloatInterpolator(1.0f),
        new NiBSplineCompPoint3Interpolator(NiPoint3(1, 2, 3)),
        new NiBSplineCompColorInterpolator(NiColorA(0.1f, 0.2f, 0.3f, 0.4f)),
        new NiBSplineCompTransformInterpolator(NiPoint3(1, 2, 3), NiQuaternion(1, 0, 0, 0), 1.0f),
    };
    for (auto& curve : curves)
    {
        curve->SetData(data, basis);
        curve->SetControlHandle(0, 0);
        curve->SetTimeRange(0.0f, 2.0f);
        const auto saved = animtest::SaveBytes(curve);
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, saved)) << curve->GetRTTI()->GetName();
        NiObject* loaded = stream.GetObjectAt(0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->IsEqual(curve)) << curve->GetRTTI()->GetName();
        EXPECT_EQ(animtest::SaveBytes(loaded), saved) << curve->GetRTTI()->GetName();
    }
}

TEST(BSplineClone, InterpolatorsClonedTogetherShareOneNewBasisAndTheData)
{
    auto a = FloatCurve({0.0f, 1.0f, 2.0f, 3.0f});
    NiPointer<NiBSplineFloatInterpolator> b = new NiBSplineFloatInterpolator(0.0f);
    b->SetData(a->GetData(), a->GetBasisData());
    NiCloningProcess cloning;
    auto* ca = static_cast<NiBSplineFloatInterpolator*>(a->CreateClone(cloning));
    auto* cb = static_cast<NiBSplineFloatInterpolator*>(b->CreateClone(cloning));
    NiObjectPtr holdA = ca;
    NiObjectPtr holdB = cb;
    EXPECT_EQ(ca->GetData(), a->GetData());
    EXPECT_NE(ca->GetBasisData(), a->GetBasisData());
    EXPECT_EQ(ca->GetBasisData(), cb->GetBasisData());
    EXPECT_TRUE(ca->IsEqual(a));

    auto other = FloatCurve({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_FALSE(other->IsEqual(a));
}
