// Typed key-based interpolators: pose and key evaluation, the cached value, collapse rules, the
// bool timeline's pulses, time-range copies and channel queries.
#include "engine/animation/NiKeyInterpolators.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>

using animtest::MakeKeys;

namespace
{
NiBoolDataPtr BoolKeys(const std::vector<BoolKey>& keys)
{
    NiBoolDataPtr data = new NiBoolData;
    data->ReplaceKeys(MakeKeys<BoolKey>(KEY_BOOL, INTERP_STEP, keys), static_cast<uint32_t>(keys.size()),
                      INTERP_STEP);
    return data;
}

NiFloatDataPtr FloatKeys(KeyInterpolation interp, const std::vector<FloatBezierKey>& keys)
{
    NiFloatDataPtr data = new NiFloatData;
    const uint8_t size = KeyOperationTable::FloatKeySize(interp);
    NiAnimationKey* array =
        KeyOperationTable::GetCreateArray(KEY_FLOAT, interp)(static_cast<uint32_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
    {
        auto* key = reinterpret_cast<FloatKey*>(KeyAt(array, static_cast<uint32_t>(i), size));
        key->m_fTime = keys[i].m_fTime;
        key->m_fValue = keys[i].m_fValue;
    }
    data->ReplaceKeys(array, static_cast<uint32_t>(keys.size()), interp);
    return data;
}
} // namespace

TEST(KeyInterpolators, APoseAnswersAtAnyTimeAndNoValueAnswersNothing)
{
    NiFloatInterpolatorPtr pose = new NiFloatInterpolator(2.5f);
    float value = 0.0f;
    for (float t : {-5.0f, 0.0f, 100.0f})
    {
        ASSERT_TRUE(pose->EvaluateFloat(t, nullptr, value));
        EXPECT_EQ(value, 2.5f);
    }
    NiFloatInterpolatorPtr nothing = new NiFloatInterpolator;
    value = 7.0f;
    EXPECT_FALSE(nothing->EvaluateFloat(1.0f, nullptr, value));
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(nothing->GetLastTime(), -FLT_MAX);
    NiBoolInterpolatorPtr noBool = new NiBoolInterpolator;
    bool flag = true;
    EXPECT_FALSE(noBool->EvaluateBool(1.0f, nullptr, flag));
    EXPECT_FALSE(flag);
}

TEST(KeyInterpolators, TheSameTimeAnswersTheCachedValueWithoutTheKeys)
{
    NiFloatDataPtr data = FloatKeys(INTERP_LIN, {{0, 0, 0, 0}, {1, 10, 0, 0}});
    NiFloatInterpolatorPtr interpolator = new NiFloatInterpolator(data);
    float value = 0.0f;
    ASSERT_TRUE(interpolator->EvaluateFloat(0.5f, nullptr, value));
    EXPECT_EQ(value, 5.0f);
    // The keys change under the interpolator: the same time still answers the cached value.
    reinterpret_cast<FloatKey*>(KeyAt(data->GetKeyArray(), 1, 8))->m_fValue = 20.0f;
    ASSERT_TRUE(interpolator->EvaluateFloat(0.5f, nullptr, value));
    EXPECT_EQ(value, 5.0f);
    ASSERT_TRUE(interpolator->EvaluateFloat(0.75f, nullptr, value));
    EXPECT_EQ(value, 15.0f);
}

TEST(KeyInterpolators, EachKindEvaluatesItsKeys)
{
    NiPosDataPtr positions = new NiPosData;
    positions->ReplaceKeys(
        MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN, {{0, NiPoint3(0, 0, 0)}, {2, NiPoint3(2, 4, 6)}}), 2,
        INTERP_LIN);
    NiPoint3 point;
    ASSERT_TRUE(
        NiPoint3InterpolatorPtr(new NiPoint3Interpolator(positions))->EvaluatePoint3(1.0f, nullptr, point));
    EXPECT_EQ(point, NiPoint3(1, 2, 3));

    NiColorDataPtr colors = new NiColorData;
    colors->ReplaceKeys(
        MakeKeys<ColorKey>(KEY_COLOR, INTERP_STEP, {{0, NiColorA(1, 0, 0, 1)}, {1, NiColorA(0, 1, 0, 1)}}), 2,
        INTERP_STEP);
    NiColorA color;
    ASSERT_TRUE(NiColorInterpolatorPtr(new NiColorInterpolator(colors))->EvaluateColor(0.5f, nullptr, color));
    EXPECT_EQ(color, NiColorA(1, 0, 0, 1));

    NiRotDataPtr rotations = new NiRotData;
    rotations->ReplaceKeys(MakeKeys<RotationKey>(KEY_ROTATION, INTERP_STEP, {{0, NiQuaternion(0, 1, 0, 0)}}),
                           1, INTERP_STEP);
    NiQuaternion q;
    ASSERT_TRUE(NiQuaternionInterpolatorPtr(new NiQuaternionInterpolator(rotations))
                    ->EvaluateQuaternion(3, nullptr, q));
    EXPECT_EQ(q, NiQuaternion(0, 1, 0, 0));

    bool flag = false;
    ASSERT_TRUE(NiBoolInterpolatorPtr(new NiBoolInterpolator(BoolKeys({{0, 0}, {1, 1}})))
                    ->EvaluateBool(1.5f, nullptr, flag));
    EXPECT_TRUE(flag);
}

TEST(KeyInterpolators, CollapseFoldsConstantLinearAndStepChannelsOnly)
{
    struct Case
    {
        KeyInterpolation m_interp;
        std::vector<FloatBezierKey> m_keys;
        bool m_collapses;
        float m_pose;
    };
    const Case cases[] = {
        {INTERP_LIN, {{0, 3, 0, 0}}, true, 3},
        {INTERP_LIN, {{0, 3, 0, 0}, {1, 3, 0, 0}, {2, 3, 0, 0}}, true, 3},
        {INTERP_STEP, {{0, 4, 0, 0}, {1, 4, 0, 0}}, true, 4},
        {INTERP_LIN, {{0, 3, 0, 0}, {1, 5, 0, 0}}, false, -FLT_MAX},
        {INTERP_BEZIER, {{0, 3, 0, 0}, {1, 3, 0, 0}}, false, -FLT_MAX},
        {INTERP_TCB, {{0, 3, 0, 0}, {1, 3, 0, 0}}, false, -FLT_MAX},
    };
    for (const Case& c : cases)
    {
        NiFloatInterpolatorPtr interpolator = new NiFloatInterpolator(FloatKeys(c.m_interp, c.m_keys));
        interpolator->CollapseConstantKeys();
        EXPECT_EQ(interpolator->GetData() == nullptr, c.m_collapses) << c.m_interp << " " << c.m_keys.size();
        EXPECT_EQ(interpolator->GetPoseValue(), c.m_pose);
    }
    // A data object without keys leaves the pose in force; collapsing drops data and pose.
    NiFloatInterpolatorPtr empty = new NiFloatInterpolator(NiFloatDataPtr(new NiFloatData));
    empty->SetPoseValue(1.0f);
    empty->SetData(new NiFloatData);
    float value = 0.0f;
    ASSERT_TRUE(empty->EvaluateFloat(0.0f, nullptr, value));
    EXPECT_EQ(value, 1.0f);
    empty->CollapseConstantKeys();
    EXPECT_EQ(empty->GetData(), nullptr);
    EXPECT_EQ(empty->GetPoseValue(), -FLT_MAX);
}

TEST(KeyInterpolators, EulerChannelsNeverCollapseAndSpanAllAxes)
{
    NiAnimationKey* record = KeyOperationTable::GetCreateArray(KEY_ROTATION, INTERP_EULER)(1);
    const uint32_t counts[3] = {2, 0, 1};
    const KeyInterpolation interps[3] = {INTERP_LIN, INTERP_NONE, INTERP_STEP};
    NiAnimationKey* arrays[3] = {MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0.5f, 1}, {1.0f, 1}}), nullptr,
                                 MakeKeys<FloatKey>(KEY_FLOAT, INTERP_STEP, {{1.5f, 0}})};
    SetEulerAxes(*reinterpret_cast<RotationEulerKey*>(record), counts, interps, arrays);
    NiRotDataPtr data = new NiRotData;
    data->ReplaceKeys(record, 1, INTERP_EULER);
    NiQuaternionInterpolatorPtr interpolator = new NiQuaternionInterpolator(data);
    float begin = -1.0f;
    float end = -1.0f;
    interpolator->GetKeyTimeRange(begin, end);
    EXPECT_EQ(begin, 0.5f);
    EXPECT_EQ(end, 1.5f);
    interpolator->CollapseConstantKeys();
    EXPECT_EQ(interpolator->GetData(), data);
    EXPECT_GT(interpolator->GetChannelKeyBytes(0), uint32_t(sizeof(RotationEulerKey)));
}

TEST(KeyInterpolators, TheTimelineReportsAPulseBetweenTwoEvaluations)
{
    NiBoolTimelineInterpolatorPtr timeline =
        new NiBoolTimelineInterpolator(BoolKeys({{0, 0}, {1, 1}, {1.1f, 0}}));
    bool value = true;
    ASSERT_TRUE(timeline->EvaluateBool(0.5f, nullptr, value));
    EXPECT_FALSE(value);
    ASSERT_TRUE(timeline->EvaluateBool(1.5f, nullptr, value));
    EXPECT_TRUE(value);
    ASSERT_TRUE(timeline->EvaluateBool(2.0f, nullptr, value));
    EXPECT_FALSE(value);

    // The plain bool interpolator misses the same pulse.
    NiBoolInterpolatorPtr plain = new NiBoolInterpolator(BoolKeys({{0, 0}, {1, 1}, {1.1f, 0}}));
    ASSERT_TRUE(plain->EvaluateBool(0.5f, nullptr, value));
    ASSERT_TRUE(plain->EvaluateBool(1.5f, nullptr, value));
    EXPECT_FALSE(value);
}

TEST(KeyInterpolators, TheTimelineFindsAPulseOnTheTailWhenTimeWrapsBack)
{
    NiBoolTimelineInterpolatorPtr timeline =
        new NiBoolTimelineInterpolator(BoolKeys({{0, 0}, {0.5f, 0}, {0.6f, 1}, {0.7f, 0}}));
    bool value = true;
    ASSERT_TRUE(timeline->EvaluateBool(0.55f, nullptr, value));
    EXPECT_FALSE(value);
    ASSERT_TRUE(timeline->EvaluateBool(0.1f, nullptr, value));
    EXPECT_TRUE(value);
    ASSERT_TRUE(timeline->EvaluateBool(0.2f, nullptr, value));
    EXPECT_FALSE(value);
}

TEST(KeyInterpolators, CopyForTimeRangeCutsTheDataAndClonesStartFresh)
{
    NiFloatDataPtr data = FloatKeys(INTERP_LIN, {{1, 10, 0, 0}, {2, 20, 0, 0}, {3, 30, 0, 0}});
    NiFloatInterpolatorPtr source = new NiFloatInterpolator(data);
    float value = 0.0f;
    ASSERT_TRUE(source->EvaluateFloat(2.5f, nullptr, value));
    NiInterpolatorPtr copy = source->CopyForTimeRange(2.0f, 5.0f);
    auto* typed = NiDynamicCast(NiFloatInterpolator, static_cast<NiInterpolator*>(copy));
    ASSERT_NE(typed, nullptr);
    ASSERT_NE(typed->GetData(), data);
    EXPECT_EQ(typed->GetData()->GetNumKeys(), 2u);
    EXPECT_EQ(typed->GetLastTime(), -FLT_MAX);
    ASSERT_TRUE(typed->EvaluateFloat(0.5f, nullptr, value));
    EXPECT_EQ(value, 25.0f);
    EXPECT_EQ(data->GetNumKeys(), 3u);
}

TEST(KeyInterpolators, ChannelQueriesAndRangeEnds)
{
    NiFloatInterpolatorPtr posed = new NiFloatInterpolator(1.0f);
    EXPECT_TRUE(posed->IsChannelPosed(0));
    EXPECT_EQ(posed->GetChannelKeyCount(0), 0u);
    EXPECT_EQ(posed->GetChannelValueKind(0), KEY_FLOAT);
    float begin = -1.0f;
    float end = -1.0f;
    posed->GetKeyTimeRange(begin, end);
    EXPECT_EQ(begin, 0.0f);
    EXPECT_EQ(end, 0.0f);

    NiFloatInterpolatorPtr keyed =
        new NiFloatInterpolator(FloatKeys(INTERP_LIN, {{1, 10, 0, 0}, {2, 20, 0, 0}}));
    EXPECT_FALSE(keyed->IsChannelPosed(0));
    keyed->EnsureKeysAtTimeRange(0.0f, 3.0f);
    EXPECT_EQ(keyed->GetChannelKeyCount(0), 4u);
    keyed->GetKeyTimeRange(begin, end);
    EXPECT_EQ(begin, 0.0f);
    EXPECT_EQ(end, 3.0f);
    EXPECT_EQ(keyed->GetChannelKeyBytes(0), 4u * sizeof(FloatKey));
    keyed->ReplaceKeys(0, nullptr, INTERP_NONE);
    ASSERT_NE(keyed->GetData(), nullptr);
    EXPECT_EQ(keyed->GetChannelKeyCount(0), 0u);
}

TEST(KeyInterpolators, QuaternionPosesAreSnappedWhenWritten)
{
    NiQuaternionInterpolatorPtr interpolator = new NiQuaternionInterpolator(NiQuaternion(1, 1e-9f, 0, 0));
    const auto bytes = animtest::SaveBytes(interpolator);
    niftest::NifBytes expected;
    expected.F32(1).F32(0).F32(0).F32(0).U32(0xFFFFFFFF);
    EXPECT_EQ(animtest::Tail(bytes, 20), expected.Get());
    EXPECT_EQ(interpolator->GetPoseValue().m_fX, 0.0f);
}
