// Blend interpolators: shares by priority, weight, fade and threshold; the mixing rule of each
// kind; source bookkeeping and its limits; file blocks and their checks; root accumulation.
#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiTransformAnimation.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
NiInterpolatorPtr Float(float value)
{
    return new NiFloatInterpolator(value);
}

struct SourceSpec
{
    float m_weight;
    int8_t m_priority;
    float m_fade;
};

NiPointer<NiBlendFloatInterpolator> FloatBlend(const std::vector<SourceSpec>& sources, float threshold = 0.0f)
{
    NiPointer<NiBlendFloatInterpolator> blend = new NiBlendFloatInterpolator(false, threshold, 2);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        blend->AddSource(Float(float(i)), sources[i].m_weight, sources[i].m_priority, sources[i].m_fade);
    }
    blend->ComputeShares();
    return blend;
}
} // namespace

TEST(BlendShares, PrioritiesWeightsFadesAndThresholds)
{
    struct Case
    {
        const char* m_name;
        std::vector<SourceSpec> m_sources;
        float m_threshold;
        std::vector<float> m_shares;
    };
    const Case cases[] = {
        {"equal priority 3 and 1", {{3, 0, 1}, {1, 0, 1}}, 0, {0.75f, 0.25f}},
        {"higher priority at full fade", {{1, 2, 1}, {1, 1, 1}}, 0, {1, 0}},
        {"higher priority at fade 0.25", {{1, 2, 0.25f}, {1, 1, 1}}, 0, {1.0f / 13.0f, 12.0f / 13.0f}},
        {"threshold drops the first", {{2, 0, 1}, {8, 0, 1}}, 0.3f, {0, 1}},
        {"threshold drops the second", {{8, 0, 1}, {2, 0, 1}}, 0.3f, {1, 0}},
        {"priorities 5, 5 and 3", {{1, 5, 1}, {1, 5, 1}, {1, 3, 1}}, 0, {0.5f, 0.5f, 0}},
        {"top fades 0.5", {{1, 5, 0.5f}, {1, 5, 0.5f}, {1, 3, 1}}, 0, {0.25f, 0.25f, 0.5f}},
        {"three below the second priority", {{1, 5, 1}, {1, 4, 1}, {1, 3, 1}}, 0, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        auto blend = FloatBlend(c.m_sources, c.m_threshold);
        for (size_t i = 0; i < c.m_shares.size(); ++i)
        {
            EXPECT_NEAR(blend->GetShare(static_cast<uint8_t>(i)), c.m_shares[i], 1e-6f)
                << c.m_name << " " << i;
        }
    }
}

TEST(BlendShares, OnlyHighestWeightChoosesTheEarlierOfEqualShares)
{
    NiPointer<NiBlendFloatInterpolator> blend = new NiBlendFloatInterpolator(false, 0.0f, 4);
    blend->SetOnlyUseHighestWeight(true);
    for (int i = 0; i < 3; ++i)
    {
        blend->AddSource(Float(float(i)), 1.0f, 0, 1.0f);
    }
    blend->ComputeShares();
    EXPECT_EQ(blend->GetShare(0), 1.0f);
    EXPECT_EQ(blend->GetShare(1), 0.0f);
    EXPECT_EQ(blend->GetShare(2), 0.0f);
    EXPECT_EQ(blend->FindDominantEntry(), 0);
    float value = -1.0f;
    ASSERT_TRUE(blend->EvaluateFloat(0.0f, nullptr, value));
    EXPECT_EQ(value, 0.0f);
}

TEST(BlendValues, FloatBoolAndQuaternionMixes)
{
    auto floats = FloatBlend({{3, 0, 1}, {1, 0, 1}});
    float value = 0.0f;
    ASSERT_TRUE(floats->EvaluateFloat(0.0f, nullptr, value));
    EXPECT_FLOAT_EQ(value, 0.25f);

    for (const auto& [first, second, expected] :
         {std::tuple{0.5f, 0.5f, true}, std::tuple{0.4f, 0.6f, false}})
    {
        NiPointer<NiBlendBoolInterpolator> bools = new NiBlendBoolInterpolator(false, 0.0f, 2);
        bools->AddSource(new NiBoolInterpolator(true), first, 0, 1.0f);
        bools->AddSource(new NiBoolInterpolator(false), second, 0, 1.0f);
        bool flag = !expected;
        ASSERT_TRUE(bools->EvaluateBool(0.0f, nullptr, flag));
        EXPECT_EQ(flag, expected);
    }

    const NiQuaternion q(0.6f, 0.0f, 0.8f, 0.0f);
    NiPointer<NiBlendQuaternionInterpolator> rotations = new NiBlendQuaternionInterpolator(false, 0.0f, 2);
    rotations->AddSource(new NiQuaternionInterpolator(q), 1.0f, 0, 1.0f);
    rotations->AddSource(new NiQuaternionInterpolator(-q), 1.0f, 0, 1.0f);
    NiQuaternion result;
    ASSERT_TRUE(rotations->EvaluateQuaternion(0.0f, nullptr, result));
    EXPECT_NEAR(result.m_fW, q.m_fW, 1e-6f);
    EXPECT_NEAR(result.m_fY, q.m_fY, 1e-6f);
}

TEST(BlendValues, OneSourcePassesThroughAndNoneAnswersNothing)
{
    NiPointer<NiBlendFloatInterpolator> blend = new NiBlendFloatInterpolator(false, 0.0f, 2);
    float value = 3.0f;
    EXPECT_FALSE(blend->EvaluateFloat(1.0f, nullptr, value));
    EXPECT_EQ(blend->GetLastTime(), 1.0f);
    const uint8_t index = blend->AddSource(Float(6.0f), 0.1f, 0, 0.2f);
    ASSERT_TRUE(blend->EvaluateFloat(2.0f, nullptr, value));
    EXPECT_EQ(value, 6.0f);
    blend->AddSource(new NiFloatInterpolator, 1.0f, 0, 1.0f);
    // A source that answers nothing is left out and its share taken from the total.
    ASSERT_TRUE(blend->EvaluateFloat(3.0f, nullptr, value));
    EXPECT_FLOAT_EQ(value, 6.0f);
    blend->RemoveSource(index);
    EXPECT_EQ(blend->GetInterpCount(), 1);
    EXPECT_EQ(blend->GetSingleIndex(), 1);
    EXPECT_FALSE(blend->EvaluateFloat(4.0f, nullptr, value));
    EXPECT_EQ(value, -FLT_MAX);
}

TEST(BlendValues, TransformsWithoutAScaleLeaveItToTheOthers)
{
    NiPointer<NiBlendTransformInterpolator> blend = new NiBlendTransformInterpolator(false, 0.0f, 2);
    NiQuatTransform withScale(NiPoint3(2, 0, 0), NiQuaternion::IDENTITY, 3.0f);
    NiQuatTransform withoutScale(NiPoint3(4, 0, 0), NiQuaternion::IDENTITY, NiQuatTransform::kInvalid);
    blend->AddSource(new NiTransformInterpolator(withScale), 1.0f, 0, 1.0f);
    blend->AddSource(new NiTransformInterpolator(withoutScale), 1.0f, 0, 1.0f);
    NiQuatTransform value;
    ASSERT_TRUE(blend->EvaluateTransform(0.0f, nullptr, value));
    EXPECT_FLOAT_EQ(value.GetScale(), 3.0f);
    EXPECT_FLOAT_EQ(value.GetTranslate().x, 3.0f);
    EXPECT_TRUE(value.IsRotateValid());
}

TEST(BlendSources, PrioritiesAreRebuiltAndEntriesStopAt254)
{
    NiPointer<NiBlendFloatInterpolator> blend = new NiBlendFloatInterpolator(false, 0.0f, 0);
    const uint8_t top = blend->AddSource(Float(1), 1, 9, 1);
    blend->AddSource(Float(2), 1, 4, 1);
    blend->AddSource(Float(3), 1, 7, 1);
    EXPECT_EQ(blend->GetHighestPriority(), 9);
    EXPECT_EQ(blend->GetNextHighestPriority(), 7);
    blend->RemoveSource(top);
    EXPECT_EQ(blend->GetHighestPriority(), 7);
    EXPECT_EQ(blend->GetNextHighestPriority(), 4);
    while (blend->GetInterpCount() < NiBlendInterpolator::kMaxEntries)
    {
        ASSERT_NE(blend->AddSource(Float(0), 1, 0, 1), NiBlendInterpolator::INVALID_INDEX);
    }
    EXPECT_EQ(blend->GetArraySize(), NiBlendInterpolator::kMaxEntries);
    EXPECT_EQ(blend->AddSource(Float(0), 1, 0, 1), NiBlendInterpolator::INVALID_INDEX);
}

TEST(BlendFiles, RoundTripAndASingleIndexOutsideTheEntriesFailsTheLoad)
{
    NiPointer<NiBlendFloatInterpolator> blend = new NiBlendFloatInterpolator(false, 0.25f, 2);
    blend->AddSource(Float(1.0f), 1.0f, 2, 1.0f);
    // Shares out of date are not kept by files: a loaded blend uses the stored shares.
    blend->ComputeShares();
    const auto saved = animtest::SaveBytes(blend);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, saved));
    auto* loaded = NiDynamicCast(NiBlendFloatInterpolator, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(blend->IsEqual(loaded));
    EXPECT_EQ(loaded->GetSingleIndex(), 0);
    EXPECT_NE(loaded->GetSingleSource(), nullptr);
    EXPECT_EQ(animtest::SaveBytes(loaded), saved);

    // The same block with a single index of 5 in an array of 2.
    niftest::NifBytes bad;
    bad.U8(0).U8(2).F32(0).U8(1).U8(5).U8(0).U8(0x80).F32(-FLT_MAX).F32(0).F32(0).F32(0);
    for (int i = 0; i < 2; ++i)
    {
        bad.U32(0xFFFFFFFF).F32(0).F32(0).U8(0).F32(0);
    }
    bad.U32(0xFFFFFFFF).F32(0);
    NiStream badStream;
    EXPECT_FALSE(LoadBytes(
        badStream, animtest::BuildFile(animtest::kV20309, {{"NiBlendFloatInterpolator", bad.Get()}})));
}

TEST(BlendFiles, SourceCountsComeFromTheEntries)
{
    // Interp count 7 and single index 255, but one entry holds a source.
    niftest::NifBytes blendBytes;
    blendBytes.U8(0).U8(2).F32(0).U8(7).U8(255).U8(0).U8(0x80).F32(-FLT_MAX).F32(0).F32(0).F32(0);
    blendBytes.U32(1).F32(1).F32(1).U8(0).F32(1);
    blendBytes.U32(0xFFFFFFFF).F32(0).F32(0).U8(0).F32(0);
    blendBytes.U32(0xFFFFFFFF).F32(2.0f);
    niftest::NifBytes source;
    source.F32(5.0f).U32(0xFFFFFFFF);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(
        stream, animtest::BuildFile(animtest::kV20309, {{"NiBlendFloatInterpolator", blendBytes.Get()},
                                                        {"NiFloatInterpolator", source.Get()}})));
    auto* blend = NiDynamicCast(NiBlendFloatInterpolator, stream.GetObjectAt(0));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->GetInterpCount(), 1);
    EXPECT_EQ(blend->GetSingleIndex(), 0);
    float value = 0.0f;
    ASSERT_TRUE(blend->EvaluateFloat(1.0f, nullptr, value));
    EXPECT_EQ(value, 5.0f);
}

TEST(BlendAccumulation, RootMotionContinuesAcrossLoops)
{
    NiTransformDataPtr data = new NiTransformData;
    data->SetTranslationKeys(INTERP_LIN,
                             animtest::MakeKeys<PositionKey>(
                                 KEY_POSITION, INTERP_LIN, {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(2, 0, 0)}}),
                             2);
    NiPointer<NiBlendAccumTransformInterpolator> blend =
        new NiBlendAccumTransformInterpolator(false, 0.0f, 2);
    blend->AddSource(new NiTransformInterpolator(data), 1.0f, 0, 1.0f);
    NiQuatTransform value;
    for (int loop = 0; loop < 3; ++loop)
    {
        // Local time restarts at every loop; the output continues where the last loop ended.
        ASSERT_TRUE(blend->EvaluateTransform(0.0f, nullptr, value));
        EXPECT_NEAR(value.GetTranslate().x, 2.0f * loop, 1e-5f) << loop;
        ASSERT_TRUE(blend->EvaluateTransform(0.5f, nullptr, value));
        EXPECT_NEAR(value.GetTranslate().x, 2.0f * loop + 1.0f, 1e-5f) << loop;
        ASSERT_TRUE(blend->EvaluateTransform(1.0f, nullptr, value));
        EXPECT_NEAR(value.GetTranslate().x, 2.0f * (loop + 1), 1e-5f) << loop;
    }
    NiQuatTransform read;
    ASSERT_TRUE(blend->ReadAccumulation(read));
    EXPECT_NEAR(read.GetTranslate().x, 6.0f, 1e-5f);
}

TEST(BlendValues, BlendsFeedingEachOtherEndTheLoop)
{
    NiPointer<NiBlendFloatInterpolator> a = new NiBlendFloatInterpolator(false, 0.0f, 2);
    NiPointer<NiBlendFloatInterpolator> b = new NiBlendFloatInterpolator(false, 0.0f, 2);
    a->AddSource(b, 1.0f, 0, 1.0f);
    b->AddSource(a, 1.0f, 0, 1.0f);
    float value = 0.0f;
    EXPECT_FALSE(a->EvaluateFloat(1.0f, nullptr, value));
    a->CollapseConstantKeys();
    a->EnsureKeysAtTimeRange(0.0f, 1.0f);
    EXPECT_TRUE(a->IsEqual(a));
    // The loop is broken by hand so that the two can be freed.
    b->RemoveSource(0);
}

TEST(BlendValues, PointAndColourMixesAreMeansBySharesOfTheSourcesThatAnswer)
{
    NiPointer<NiBlendPoint3Interpolator> points = new NiBlendPoint3Interpolator(false, 0.0f, 2);
    const uint8_t firstPoint = points->AddSource(new NiPoint3Interpolator(NiPoint3(4, 0, 8)), 3.0f, 0, 1.0f);
    points->AddSource(new NiPoint3Interpolator(NiPoint3(0, 4, 0)), 1.0f, 0, 1.0f);
    NiPoint3 point;
    ASSERT_TRUE(points->EvaluatePoint3(0.0f, nullptr, point));
    EXPECT_FLOAT_EQ(point.x, 3.0f);
    EXPECT_FLOAT_EQ(point.y, 1.0f);
    EXPECT_FLOAT_EQ(point.z, 6.0f);
    // A source without keys answers nothing: its share is taken from the total.
    points->AddSource(new NiPoint3Interpolator, 1.0f, 0, 1.0f);
    ASSERT_TRUE(points->EvaluatePoint3(1.0f, nullptr, point));
    EXPECT_FLOAT_EQ(point.x, 3.0f);
    EXPECT_FLOAT_EQ(point.z, 6.0f);

    NiPointer<NiBlendColorInterpolator> colours = new NiBlendColorInterpolator(false, 0.0f, 2);
    colours->AddSource(new NiColorInterpolator(NiColorA(1, 0, 0, 1)), 1.0f, 0, 1.0f);
    const uint8_t second = colours->AddSource(new NiColorInterpolator(NiColorA(0, 1, 0, 0)), 3.0f, 0, 1.0f);
    NiColorA colour;
    ASSERT_TRUE(colours->EvaluateColor(0.0f, nullptr, colour));
    EXPECT_FLOAT_EQ(colour.r, 0.25f);
    EXPECT_FLOAT_EQ(colour.g, 0.75f);
    EXPECT_FLOAT_EQ(colour.b, 0.0f);
    EXPECT_FLOAT_EQ(colour.a, 0.25f);

    // Down to one source that answers nothing: no value, and the kept one is the invalid mark.
    points->RemoveSource(firstPoint);
    points->RemoveSource(1);
    ASSERT_EQ(points->GetInterpCount(), 1);
    EXPECT_FALSE(points->EvaluatePoint3(2.0f, nullptr, point));
    EXPECT_EQ(point.x, -FLT_MAX);
    colours->RemoveSource(second);
    ASSERT_TRUE(colours->EvaluateColor(3.0f, nullptr, colour));
    EXPECT_EQ(colour, NiColorA(1, 0, 0, 1));
}

TEST(BlendShares, WeightAndFadeChangesReshareButNotForALoneSource)
{
    NiPointer<NiBlendFloatInterpolator> blend = new NiBlendFloatInterpolator(false, 0.0f, 2);
    const uint8_t first = blend->AddSource(Float(0.0f), 1.0f, 0, 1.0f);
    blend->SetSourceWeight(first, 5.0f);
    blend->SetSourceFade(first, 0.5f);
    EXPECT_EQ(blend->GetEntry(first).m_fWeight, 1.0f);
    EXPECT_EQ(blend->GetEntry(first).m_fFade, 1.0f);
    // Out of range: nothing happens.
    blend->SetSourceWeight(200, 5.0f);
    blend->SetSourceFade(200, 0.5f);

    const uint8_t second = blend->AddSource(Float(4.0f), 1.0f, 0, 1.0f);
    blend->SetSourceWeight(second, 3.0f);
    EXPECT_EQ(blend->GetEntry(second).m_fWeight, 3.0f);
    float value = 0.0f;
    ASSERT_TRUE(blend->EvaluateFloat(0.0f, nullptr, value));
    EXPECT_FLOAT_EQ(value, 3.0f);
    blend->SetSourceFade(second, 0.0f);
    EXPECT_EQ(blend->GetEntry(second).m_fFade, 0.0f);
    ASSERT_TRUE(blend->EvaluateFloat(1.0f, nullptr, value));
    EXPECT_FLOAT_EQ(value, 0.0f);
}
