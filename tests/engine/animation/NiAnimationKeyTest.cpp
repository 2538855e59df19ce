// Keys: the operation table's rows, the segment search, every interpolation formula with its
// derived data, insertion, range copies and range ends.
#include "engine/animation/NiAnimationKey.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using animtest::MakeKeys;

namespace
{
constexpr float kHalfSqrt2 = 0.70710678f;

void ExpectQuat(const NiQuaternion& q, float w, float x, float y, float z, float tolerance)
{
    EXPECT_NEAR(q.m_fW, w, tolerance);
    EXPECT_NEAR(q.m_fX, x, tolerance);
    EXPECT_NEAR(q.m_fY, y, tolerance);
    EXPECT_NEAR(q.m_fZ, z, tolerance);
}

struct RowCase
{
    KeyValueKind m_kind;
    KeyInterpolation m_interp;
    uint8_t m_size;
    bool m_fillDerived;
    bool m_insert;
    bool m_curves;
};

const RowCase kRows[] = {
    {KEY_FLOAT, INTERP_NONE, sizeof(FloatKey), true, false, false},
    {KEY_FLOAT, INTERP_LIN, sizeof(FloatKey), true, true, false},
    {KEY_FLOAT, INTERP_BEZIER, sizeof(FloatBezierKey), true, true, false},
    {KEY_FLOAT, INTERP_TCB, sizeof(FloatTcbKey), true, true, false},
    {KEY_FLOAT, INTERP_STEP, sizeof(FloatKey), true, true, false},
    {KEY_POSITION, INTERP_NONE, sizeof(PositionKey), true, false, true},
    {KEY_POSITION, INTERP_LIN, sizeof(PositionKey), true, true, true},
    {KEY_POSITION, INTERP_BEZIER, sizeof(PositionBezierKey), true, true, true},
    {KEY_POSITION, INTERP_TCB, sizeof(PositionTcbKey), true, true, true},
    {KEY_POSITION, INTERP_STEP, sizeof(PositionKey), true, true, true},
    {KEY_ROTATION, INTERP_NONE, sizeof(RotationKey), true, false, false},
    {KEY_ROTATION, INTERP_LIN, sizeof(RotationKey), true, true, false},
    {KEY_ROTATION, INTERP_BEZIER, sizeof(RotationBezierKey), true, true, false},
    {KEY_ROTATION, INTERP_TCB, sizeof(RotationTcbKey), true, true, false},
    {KEY_ROTATION, INTERP_EULER, sizeof(RotationEulerKey), true, true, false},
    {KEY_ROTATION, INTERP_STEP, sizeof(RotationKey), true, true, false},
    {KEY_COLOR, INTERP_NONE, sizeof(ColorKey), false, false, false},
    {KEY_COLOR, INTERP_LIN, sizeof(ColorKey), false, true, false},
    {KEY_COLOR, INTERP_STEP, sizeof(ColorKey), false, true, false},
    {KEY_BOOL, INTERP_NONE, sizeof(BoolKey), true, false, true},
    {KEY_BOOL, INTERP_STEP, sizeof(BoolKey), true, true, false},
};
} // namespace

TEST(AnimationKeyTable, TwentyOneRowsCarryTheirColumnsAndTheRestStayEmpty)
{
    uint32_t filled = 0;
    for (uint32_t kind = 0; kind < KEY_KIND_COUNT; ++kind)
    {
        for (uint32_t interp = 0; interp < INTERP_COUNT; ++interp)
        {
            const auto k = static_cast<KeyValueKind>(kind);
            const auto i = static_cast<KeyInterpolation>(interp);
            const RowCase* expected = nullptr;
            for (const RowCase& row : kRows)
            {
                expected = (row.m_kind == k && row.m_interp == i) ? &row : expected;
            }
            const KeyOperationRow* row = KeyOperationTable::GetRow(k, i);
            ASSERT_NE(row, nullptr);
            if (expected == nullptr)
            {
                EXPECT_FALSE(KeyOperationTable::IsFilled(k, i)) << kind << "," << interp;
                EXPECT_EQ(row->m_pfnInterpolate, nullptr);
                EXPECT_EQ(row->m_ucKeySize, 0);
                continue;
            }
            ++filled;
            SCOPED_TRACE(testing::Message() << "row " << KeyOperationTable::RowIndex(k, i));
            EXPECT_EQ(row->m_ucKeySize, expected->m_size);
            EXPECT_NE(row->m_pfnInterpolate, nullptr);
            EXPECT_NE(row->m_pfnDeleteArray, nullptr);
            EXPECT_NE(row->m_pfnCreateArray, nullptr);
            EXPECT_NE(row->m_pfnCopyKey, nullptr);
            EXPECT_NE(row->m_pfnSaveKeys, nullptr);
            EXPECT_NE(row->m_pfnLoadKeys, nullptr);
            EXPECT_NE(row->m_pfnKeysEqual, nullptr);
            EXPECT_EQ(row->m_pfnFillDerived != nullptr, expected->m_fillDerived);
            EXPECT_EQ(row->m_pfnInsertKey != nullptr, expected->m_insert);
            EXPECT_EQ(row->m_pfnFirstDerivative != nullptr, expected->m_curves);
            EXPECT_EQ(row->m_pfnSecondDerivative != nullptr, expected->m_curves);
            EXPECT_EQ(row->m_pfnMaxCurvature != nullptr, expected->m_curves);
        }
    }
    EXPECT_EQ(filled, 21u);
    EXPECT_EQ(KeyOperationTable::GetRow(KEY_FLOAT, static_cast<KeyInterpolation>(7)), nullptr);
}

TEST(AnimationKeys, EmptyArraysGiveEachKindsDefault)
{
    EXPECT_EQ(FloatValueAtTime(0, nullptr, 1.0f, INTERP_LIN, 8), 0.0f);
    EXPECT_FALSE(BoolValueAtTime(0, nullptr, 1.0f));
    EXPECT_EQ(PositionValueAtTime(0, nullptr, 1.0f, INTERP_LIN, 16), NiPoint3(0, 0, 0));
    EXPECT_EQ(RotationValueAtTime(0, nullptr, 1.0f, INTERP_LIN, 20), NiQuaternion(1, 0, 0, 0));
    EXPECT_EQ(ColorValueAtTime(0, nullptr, 1.0f, INTERP_LIN), NiColorA(0, 0, 0, 1));
    // The search itself answers the default for an empty array instead of reading key 0.
    uint32_t index = 5;
    EXPECT_EQ(InterpolateFloatKeys(0, index, 1.0f, nullptr, INTERP_LIN, 8), 0.0f);
    EXPECT_EQ(InterpolateColorKeys(0, index, 1.0f, nullptr, INTERP_LIN, 20), NiColorA(0, 0, 0, 1));
}

TEST(AnimationKeys, SearchResumesForwardAndRestartsWhenTimeGoesBack)
{
    NiAnimationKey* keys = MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 0}, {1, 10}, {2, 20}, {3, 30}});
    uint32_t index = 0;
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(4, index, 2.5f, keys, INTERP_LIN, 8), 25.0f);
    EXPECT_EQ(index, 2u);
    // An inner key's own time ends the segment before it.
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(4, index, 2.0f, keys, INTERP_LIN, 8), 20.0f);
    EXPECT_EQ(index, 2u);
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(4, index, 0.5f, keys, INTERP_LIN, 8), 5.0f);
    EXPECT_EQ(index, 0u);
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(4, index, 7.0f, keys, INTERP_LIN, 8), 30.0f);
    EXPECT_EQ(index, 3u);
    // Before the first key the first segment continues backwards; ValueAtTime holds the first value.
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(4, index, -1.0f, keys, INTERP_LIN, 8), -10.0f);
    EXPECT_FLOAT_EQ(FloatValueAtTime(4, keys, -1.0f, INTERP_LIN, 8), 0.0f);
    // A hint past the end of a shorter array starts over.
    index = 99;
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(4, index, 1.5f, keys, INTERP_LIN, 8), 15.0f);
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, keys, 4);
}

// Linear colour keys take an inline path (per-particle colours): it answers as the key table's
// own blend does, resuming and restarting its search the same way.
TEST(AnimationKeys, LinearColourKeysBlendAsTheTableDoes)
{
    NiAnimationKey* keys = MakeKeys<ColorKey>(KEY_COLOR, INTERP_LIN,
                                              {{0, NiColorA(0, 0, 0, 1)},
                                               {1, NiColorA(1, 0.5f, 0, 1)},
                                               {1, NiColorA(0, 1, 0, 0.5f)},
                                               {3, NiColorA(0, 0, 1, 0)}});
    const uint8_t size = sizeof(ColorKey);
    ASSERT_TRUE(ArePlainLinearColorKeys(4, keys, INTERP_LIN, size));
    EXPECT_FALSE(ArePlainLinearColorKeys(4, keys, INTERP_STEP, size));
    EXPECT_FALSE(ArePlainLinearColorKeys(0, keys, INTERP_LIN, size));
    const KeyOperationRow::InterpolateFunction blend =
        KeyOperationTable::GetInterpolate(KEY_COLOR, INTERP_LIN);
    ASSERT_NE(blend, nullptr);
    const auto tableBlend = [&](uint32_t segment, float t)
    {
        NiColorA value;
        blend(t, KeyAt(keys, segment, size), KeyAt(keys, segment + 1, size), &value);
        return value;
    };
    uint32_t index = 0;
    EXPECT_EQ(InterpolateColorKeys(4, index, 0.5f, keys, INTERP_LIN, size), tableBlend(0, 0.5f));
    EXPECT_EQ(index, 0u);
    // Past the two keys sharing time 1: the last segment.
    EXPECT_EQ(InterpolateColorKeys(4, index, 2.0f, keys, INTERP_LIN, size), tableBlend(2, 0.5f));
    EXPECT_EQ(index, 2u);
    // Going back restarts the search; before the first key the first segment continues.
    EXPECT_EQ(InterpolateColorKeys(4, index, -1.0f, keys, INTERP_LIN, size), tableBlend(0, -1.0f));
    EXPECT_EQ(index, 0u);
    // Past the end: the last value; a hint beyond a shorter array starts over.
    EXPECT_EQ(InterpolateColorKeys(4, index, 9.0f, keys, INTERP_LIN, size), NiColorA(0, 0, 1, 0));
    index = 99;
    EXPECT_EQ(InterpolateColorKeys(2, index, 0.25f, keys, INTERP_LIN, size), tableBlend(0, 0.25f));
    DeleteKeyArray(KEY_COLOR, INTERP_LIN, keys, 4);
}

TEST(AnimationKeys, OneKeyHoldsItsValueAndKeysSharingATimeStepToTheSecond)
{
    NiAnimationKey* one = MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{1, 7}});
    uint32_t index = 0;
    EXPECT_EQ(InterpolateFloatKeys(1, index, -3.0f, one, INTERP_LIN, 8), 7.0f);
    EXPECT_EQ(InterpolateFloatKeys(1, index, 9.0f, one, INTERP_LIN, 8), 7.0f);
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, one, 1);

    NiAnimationKey* same = MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 0}, {1, 4}, {1, 8}, {2, 8}});
    index = 0;
    const float value = InterpolateFloatKeys(4, index, 1.0f, same, INTERP_LIN, 8);
    EXPECT_EQ(value, 4.0f);
    // Resumed at the first of the two keys at 1, the segment between them has no length.
    index = 1;
    EXPECT_EQ(InterpolateFloatKeys(4, index, 1.0f, same, INTERP_LIN, 8), 8.0f);
    EXPECT_EQ(index, 1u);
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, same, 4);
}

TEST(AnimationKeys, StepKeysChangeOnlyAtTheNextKey)
{
    NiAnimationKey* keys = MakeKeys<FloatKey>(KEY_FLOAT, INTERP_STEP, {{0, 3}, {1, 9}});
    uint32_t index = 0;
    EXPECT_EQ(InterpolateFloatKeys(2, index, 0.999f, keys, INTERP_STEP, 8), 3.0f);
    EXPECT_EQ(InterpolateFloatKeys(2, index, 1.0f, keys, INTERP_STEP, 8), 9.0f);
    EXPECT_EQ(InterpolateFloatKeys(2, index, -0.5f, keys, INTERP_STEP, 8), 3.0f);
    DeleteKeyArray(KEY_FLOAT, INTERP_STEP, keys, 2);
}

TEST(AnimationKeys, FloatBezierSegment)
{
    NiAnimationKey* keys = MakeKeys<FloatBezierKey>(KEY_FLOAT, INTERP_BEZIER, {{0, 0, 0, 1}, {1, 1, 1, 0}});
    uint32_t index = 0;
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(2, index, 0.5f, keys, INTERP_BEZIER, 16), 0.5f);
    DeleteKeyArray(KEY_FLOAT, INTERP_BEZIER, keys, 2);
}

TEST(AnimationKeys, TcbTangentsFollowKeySpacing)
{
    NiAnimationKey* even = MakeKeys<FloatTcbKey>(
        KEY_FLOAT, INTERP_TCB, {{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {2, 4, 0, 0, 0, 0, 0}});
    KeyOperationTable::GetFillDerived(KEY_FLOAT, INTERP_TCB)(even, 3, sizeof(FloatTcbKey));
    const float expected[3] = {1, 2, 3};
    for (uint32_t i = 0; i < 3; ++i)
    {
        const auto& key = *reinterpret_cast<FloatTcbKey*>(KeyAt(even, i, sizeof(FloatTcbKey)));
        EXPECT_FLOAT_EQ(key.m_fInTan, expected[i]) << i;
        EXPECT_FLOAT_EQ(key.m_fOutTan, expected[i]) << i;
    }
    uint32_t index = 0;
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(3, index, 0.5f, even, INTERP_TCB, sizeof(FloatTcbKey)), 0.375f);
    DeleteKeyArray(KEY_FLOAT, INTERP_TCB, even, 3);

    NiAnimationKey* uneven = MakeKeys<FloatTcbKey>(
        KEY_FLOAT, INTERP_TCB, {{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {3, 4, 0, 0, 0, 0, 0}});
    KeyOperationTable::GetFillDerived(KEY_FLOAT, INTERP_TCB)(uneven, 3, sizeof(FloatTcbKey));
    const auto& inner = *reinterpret_cast<FloatTcbKey*>(KeyAt(uneven, 1, sizeof(FloatTcbKey)));
    EXPECT_NEAR(inner.m_fInTan, 4.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(inner.m_fOutTan, 8.0f / 3.0f, 1e-6f);
    index = 0;
    EXPECT_NEAR(InterpolateFloatKeys(3, index, 0.5f, uneven, INTERP_TCB, sizeof(FloatTcbKey)), 0.4583333f,
                1e-6f);
    EXPECT_NEAR(InterpolateFloatKeys(3, index, 2.0f, uneven, INTERP_TCB, sizeof(FloatTcbKey)), 2.4583333f,
                1e-6f);
    DeleteKeyArray(KEY_FLOAT, INTERP_TCB, uneven, 3);
}

TEST(AnimationKeys, PositionBezierCoefficientsAndDerivatives)
{
    PositionBezierKey a{};
    a.m_fTime = 0;
    a.m_kValue = NiPoint3(0, 0, 0);
    PositionBezierKey b{};
    b.m_fTime = 1;
    b.m_kValue = NiPoint3(1, 0, 0);
    NiAnimationKey* keys = MakeKeys<PositionBezierKey>(KEY_POSITION, INTERP_BEZIER, {a, b});
    KeyOperationTable::GetFillDerived(KEY_POSITION, INTERP_BEZIER)(keys, 2, sizeof(PositionBezierKey));
    const auto& first = *reinterpret_cast<PositionBezierKey*>(keys);
    EXPECT_EQ(first.m_kA, NiPoint3(3, 0, 0));
    EXPECT_EQ(first.m_kB, NiPoint3(-2, 0, 0));
    uint32_t index = 0;
    EXPECT_EQ(InterpolatePositionKeys(2, index, 0.25f, keys, INTERP_BEZIER, sizeof(PositionBezierKey)),
              NiPoint3(0.15625f, 0, 0));
    NiPoint3 d;
    KeyOperationTable::GetFirstDerivative(KEY_POSITION, INTERP_BEZIER)(0.5f, keys, nullptr, d);
    EXPECT_EQ(d, NiPoint3(1.5f, 0, 0));
    KeyOperationTable::GetSecondDerivative(KEY_POSITION, INTERP_BEZIER)(0.0f, keys, nullptr, d);
    EXPECT_EQ(d, NiPoint3(6, 0, 0));
    EXPECT_EQ(KeyOperationTable::GetMaxCurvature(KEY_POSITION, INTERP_BEZIER)(keys, 2), 0.0f);

    NiPoint3 tangent;
    NiPoint3 normal;
    NiPoint3 binormal;
    float curvature = -1.0f;
    ComputeCurveFrame(INTERP_BEZIER, 0.5f, keys, nullptr, tangent, normal, binormal, curvature);
    EXPECT_EQ(tangent, NiPoint3(1, 0, 0));
    EXPECT_EQ(curvature, 0.0f);
    EXPECT_EQ(normal, NiPoint3(0, -1, 0));
    EXPECT_EQ(binormal, NiPoint3(0, 0, -1));
    DeleteKeyArray(KEY_POSITION, INTERP_BEZIER, keys, 2);
}

TEST(AnimationKeys, EulerRecordsTurnXThenYThenZ)
{
    struct Case
    {
        float m_x, m_y, m_z;
        float m_w, m_qx, m_qy, m_qz;
    };
    const float half = 1.5707964f;
    const Case cases[] = {
        {0, 0, half, kHalfSqrt2, 0, 0, kHalfSqrt2},
        {half, 0, 0, kHalfSqrt2, kHalfSqrt2, 0, 0},
        {half, 0, half, 0.5f, 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        NiAnimationKey* record = KeyOperationTable::GetCreateArray(KEY_ROTATION, INTERP_EULER)(1);
        auto& euler = *reinterpret_cast<RotationEulerKey*>(record);
        const uint32_t counts[3] = {c.m_x != 0 ? 1u : 0u, c.m_y != 0 ? 1u : 0u, c.m_z != 0 ? 1u : 0u};
        const KeyInterpolation interps[3] = {INTERP_LIN, INTERP_LIN, INTERP_LIN};
        NiAnimationKey* arrays[3] = {
            counts[0] ? MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, c.m_x}}) : nullptr,
            counts[1] ? MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, c.m_y}}) : nullptr,
            counts[2] ? MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, c.m_z}}) : nullptr,
        };
        SetEulerAxes(euler, counts, interps, arrays);
        uint32_t index = 0;
        ExpectQuat(InterpolateRotationKeys(1, index, 0.3f, record, INTERP_EULER, sizeof(RotationEulerKey)),
                   c.m_w, c.m_qx, c.m_qy, c.m_qz, 1e-6f);
        DeleteKeyArray(KEY_ROTATION, INTERP_EULER, record, 1);
    }
}

TEST(AnimationKeys, RotationKeysAreMovedIntoOneHemisphere)
{
    NiAnimationKey* keys = MakeKeys<RotationKey>(
        KEY_ROTATION, INTERP_LIN,
        {{0, NiQuaternion(1, 0, 0, 0)}, {1, NiQuaternion(-kHalfSqrt2, 0, 0, -kHalfSqrt2)}});
    KeyOperationTable::GetFillDerived(KEY_ROTATION, INTERP_LIN)(keys, 2, sizeof(RotationKey));
    ExpectQuat(reinterpret_cast<RotationKey*>(KeyAt(keys, 1, sizeof(RotationKey)))->m_kQuat, kHalfSqrt2, 0, 0,
               kHalfSqrt2, 0.0f);
    DeleteKeyArray(KEY_ROTATION, INTERP_LIN, keys, 2);
}

TEST(AnimationKeys, LinearRotationUsesTheFastSlerp)
{
    NiAnimationKey* keys = MakeKeys<RotationKey>(
        KEY_ROTATION, INTERP_LIN,
        {{0, NiQuaternion(1, 0, 0, 0)}, {1, NiQuaternion(kHalfSqrt2, 0, 0, kHalfSqrt2)}});
    uint32_t index = 0;
    ExpectQuat(InterpolateRotationKeys(2, index, 0.25f, keys, INTERP_LIN, 20), 0.9805874f, 0, 0, 0.1948138f,
               2e-6f);
    ExpectQuat(InterpolateRotationKeys(2, index, 0.5f, keys, INTERP_LIN, 20), 0.9237819f, 0, 0, 0.3826430f,
               2e-6f);
    ExpectQuat(InterpolateRotationKeys(2, index, 0.75f, keys, INTERP_LIN, 20), 0.8311341f, 0, 0, 0.5556259f,
               2e-6f);
    DeleteKeyArray(KEY_ROTATION, INTERP_LIN, keys, 2);
}

TEST(AnimationKeys, RotationBezierControlsAndSquad)
{
    RotationBezierKey a{};
    a.m_fTime = 0;
    a.m_kQuat = NiQuaternion(1, 0, 0, 0);
    RotationBezierKey b{};
    b.m_fTime = 1;
    b.m_kQuat = NiQuaternion(kHalfSqrt2, 0, 0, kHalfSqrt2);
    NiAnimationKey* keys = MakeKeys<RotationBezierKey>(KEY_ROTATION, INTERP_BEZIER, {a, b});
    KeyOperationTable::GetFillDerived(KEY_ROTATION, INTERP_BEZIER)(keys, 2, sizeof(RotationBezierKey));
    ExpectQuat(reinterpret_cast<RotationBezierKey*>(keys)->m_kIntermediate, 0.9807853f, 0, 0, -0.1950903f,
               1e-5f);
    ExpectQuat(
        reinterpret_cast<RotationBezierKey*>(KeyAt(keys, 1, sizeof(RotationBezierKey)))->m_kIntermediate,
        0.5555702f, 0, 0, 0.8314696f, 1e-5f);
    uint32_t index = 0;
    ExpectQuat(InterpolateRotationKeys(2, index, 0.25f, keys, INTERP_BEZIER, sizeof(RotationBezierKey)),
               0.98685f, 0, 0, 0.15981f, 1e-4f);
    ExpectQuat(InterpolateRotationKeys(2, index, 0.5f, keys, INTERP_BEZIER, sizeof(RotationBezierKey)),
               0.92354f, 0, 0, 0.38254f, 1e-4f);
    DeleteKeyArray(KEY_ROTATION, INTERP_BEZIER, keys, 2);
}

TEST(AnimationKeys, RotationTcbEasesAtTheEndKeys)
{
    RotationTcbKey a{};
    a.m_fTime = 0;
    a.m_kQuat = NiQuaternion(1, 0, 0, 0);
    RotationTcbKey b{};
    b.m_fTime = 1;
    b.m_kQuat = NiQuaternion(kHalfSqrt2, 0, 0, kHalfSqrt2);
    NiAnimationKey* keys = MakeKeys<RotationTcbKey>(KEY_ROTATION, INTERP_TCB, {a, b});
    KeyOperationTable::GetFillDerived(KEY_ROTATION, INTERP_TCB)(keys, 2, sizeof(RotationTcbKey));
    ExpectQuat(reinterpret_cast<RotationTcbKey*>(keys)->m_kOutgoing, 0.9238795f, 0, 0, -0.3826834f, 1e-5f);
    ExpectQuat(reinterpret_cast<RotationTcbKey*>(KeyAt(keys, 1, sizeof(RotationTcbKey)))->m_kIncoming,
               0.3826834f, 0, 0, 0.9238795f, 1e-5f);
    uint32_t index = 0;
    const float times[3] = {0.25f, 0.5f, 0.75f};
    const float expected[3][2] = {{0.991408f, 0.129764f}, {0.923543f, 0.382544f}, {0.792788f, 0.609274f}};
    for (int i = 0; i < 3; ++i)
    {
        ExpectQuat(InterpolateRotationKeys(2, index, times[i], keys, INTERP_TCB, sizeof(RotationTcbKey)),
                   expected[i][0], 0, 0, expected[i][1], 1e-4f);
    }
    DeleteKeyArray(KEY_ROTATION, INTERP_TCB, keys, 2);
}

TEST(AnimationKeys, InsertingIntoABezierSegmentKeepsTheCurve)
{
    NiAnimationKey* keys = MakeKeys<FloatBezierKey>(KEY_FLOAT, INTERP_BEZIER, {{0, 0, 0, 0}, {1, 1, 0, 0}});
    uint32_t count = 2;
    uint32_t index = 0;
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(count, index, 0.25f, keys, INTERP_BEZIER, 16), 0.15625f);
    auto insert = KeyOperationTable::GetInsertKey(KEY_FLOAT, INTERP_BEZIER);
    ASSERT_TRUE(insert(0.5f, keys, count));
    ASSERT_EQ(count, 3u);
    const auto* k = reinterpret_cast<FloatBezierKey*>(keys);
    EXPECT_FLOAT_EQ(k[1].m_fValue, 0.5f);
    EXPECT_FLOAT_EQ(k[1].m_fInTan, 0.75f);
    EXPECT_FLOAT_EQ(k[1].m_fOutTan, 0.75f);
    EXPECT_FLOAT_EQ(k[0].m_fOutTan, 0.0f);
    EXPECT_FLOAT_EQ(k[2].m_fInTan, 0.0f);
    index = 0;
    EXPECT_FLOAT_EQ(InterpolateFloatKeys(count, index, 0.25f, keys, INTERP_BEZIER, 16), 0.15625f);
    EXPECT_FALSE(insert(0.5f, keys, count));
    EXPECT_EQ(count, 3u);
    DeleteKeyArray(KEY_FLOAT, INTERP_BEZIER, keys, count);
}

TEST(AnimationKeys, InsertingIntoAnEmptyFloatArrayStoresZero)
{
    NiAnimationKey* keys = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(KeyOperationTable::GetInsertKey(KEY_FLOAT, INTERP_LIN)(2.0f, keys, count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(reinterpret_cast<FloatKey*>(keys)->m_fTime, 2.0f);
    EXPECT_EQ(reinterpret_cast<FloatKey*>(keys)->m_fValue, 0.0f);
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, keys, count);
}

TEST(AnimationKeys, CopyKeyRangeKeepsTheKeysInsideWithTimesFromTheStart)
{
    NiAnimationKey* keys = MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{1, 10}, {2, 20}, {3, 30}});
    NiAnimationKey* copy = nullptr;
    uint32_t count = 0;
    CopyKeyRange(KEY_FLOAT, INTERP_LIN, keys, 3, 2.0f, 5.0f, copy, count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(reinterpret_cast<FloatKey*>(copy)[0].m_fTime, 0.0f);
    EXPECT_EQ(reinterpret_cast<FloatKey*>(copy)[0].m_fValue, 20.0f);
    EXPECT_EQ(reinterpret_cast<FloatKey*>(copy)[1].m_fTime, 1.0f);
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, copy, count);
    CopyKeyRange(KEY_FLOAT, INTERP_LIN, keys, 3, 3.5f, 5.0f, copy, count);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(count, 0u);
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, keys, 3);
}

TEST(AnimationKeys, RangeEndsAreInsertedUnlessOneKeySitsAtTheStart)
{
    NiAnimationKey* keys = MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{1, 10}});
    uint32_t count = 1;
    InsertKeysAtRangeEnds(KEY_FLOAT, INTERP_LIN, keys, count, 1.0f, 4.0f);
    EXPECT_EQ(count, 1u);
    InsertKeysAtRangeEnds(KEY_FLOAT, INTERP_LIN, keys, count, 0.0f, 4.0f);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(reinterpret_cast<FloatKey*>(keys)[0].m_fTime, 0.0f);
    EXPECT_EQ(reinterpret_cast<FloatKey*>(keys)[0].m_fValue, 10.0f);
    EXPECT_EQ(reinterpret_cast<FloatKey*>(keys)[2].m_fTime, 4.0f);
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, keys, count);
}

TEST(AnimationKeys, BoolKeysAreFiveBytesInFilesAndEightInMemory)
{
    EXPECT_EQ(KeyOperationTable::BoolKeySize(INTERP_STEP), 8);
    NiAnimationKey* keys = MakeKeys<BoolKey>(KEY_BOOL, INTERP_STEP, {{0, 0}, {1, 1}});
    EXPECT_EQ(KeyArrayBytes(KEY_BOOL, INTERP_STEP, keys, 2), 16u);
    DeleteKeyArray(KEY_BOOL, INTERP_STEP, keys, 2);
}
