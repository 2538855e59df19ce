// Key data objects: their file blocks in old and new files, bad blocks refused, round trips of
// every kind, key ownership and the time-range copy.
#include "engine/animation/NiKeyData.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>

using animtest::Block;
using animtest::BuildFile;

namespace
{
std::vector<uint8_t> FloatDataBytes()
{
    niftest::NifBytes bytes;
    bytes.U32(2).U32(1).F32(0).F32(0).F32(2).F32(10);
    return bytes.Get();
}

std::vector<uint8_t> FloatInterpolatorBytes(uint32_t dataLink)
{
    niftest::NifBytes bytes;
    bytes.F32(-FLT_MAX).U32(dataLink);
    return bytes.Get();
}

template <class T> T* Load(NiStream& stream, const std::vector<uint8_t>& file, uint32_t index = 0)
{
    if (!LoadBytes(stream, file))
    {
        return nullptr;
    }
    return NiDynamicCast(T, stream.GetObjectAt(index));
}
} // namespace

TEST(KeyData, FloatDataFixtureLoadsAndItsInterpolatorFollowsTheKeys)
{
    ASSERT_EQ(FloatDataBytes().size(), 24u);
    NiStream stream;
    const auto file = BuildFile(
        animtest::kV20309,
        {{"NiFloatData", FloatDataBytes()}, {"NiFloatInterpolator", FloatInterpolatorBytes(0)}}, {1});
    auto* interpolator = Load<NiFloatInterpolator>(stream, file);
    ASSERT_NE(interpolator, nullptr);
    NiFloatData* data = interpolator->GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetNumKeys(), 2u);
    EXPECT_EQ(data->GetKeyType(), INTERP_LIN);
    EXPECT_EQ(data->GetKeyStride(), sizeof(FloatKey));
    float value = 0.0f;
    ASSERT_TRUE(interpolator->EvaluateFloat(0.5f, nullptr, value));
    EXPECT_FLOAT_EQ(value, 2.5f);
    ASSERT_TRUE(interpolator->EvaluateFloat(3.0f, nullptr, value));
    EXPECT_FLOAT_EQ(value, 10.0f);
    ASSERT_TRUE(interpolator->EvaluateFloat(-1.0f, nullptr, value));
    EXPECT_FLOAT_EQ(value, -5.0f);
    EXPECT_EQ(FloatValueAtTime(data->GetNumKeys(), data->GetKeyArray(), -1.0f, data->GetKeyType(),
                               data->GetKeyStride()),
              0.0f);
    // Saved again in the same version, the data block is byte for byte the fixture.
    const auto saved = animtest::SaveBytes(data);
    EXPECT_EQ(animtest::Tail(saved, 24), FloatDataBytes());
}

TEST(KeyData, OldBoolBlocksAreStepKeysAndAreWrittenWithTheirInterpolation)
{
    niftest::NifBytes old;
    old.U32(0).U32(2).F32(0).U8(0).F32(1).U8(1);
    ASSERT_EQ(old.Size(), 18u);
    NiStream stream;
    auto* data = Load<NiBoolData>(stream, BuildFile(animtest::kV10100, {{"NiVisData", old.Get()}}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetKeyType(), INTERP_STEP);
    EXPECT_EQ(data->GetNumKeys(), 2u);
    EXPECT_TRUE(BoolValueAtTime(data->GetNumKeys(), data->GetKeyArray(), 1.5f));
    niftest::NifBytes expected;
    expected.U32(2).U32(5).F32(0).U8(0).F32(1).U8(1);
    EXPECT_EQ(animtest::Tail(animtest::SaveBytes(data), 18), expected.Get());
}

TEST(KeyData, EmptyBlocksAndNoneInterpolationsLoadEmpty)
{
    niftest::NifBytes empty;
    empty.U32(0);
    niftest::NifBytes none;
    none.U32(3).U32(0);
    for (const char* name : {"NiFloatData", "NiPosData", "NiRotData", "NiColorData", "NiBoolData"})
    {
        for (const auto& bytes : {empty.Get(), none.Get()})
        {
            NiStream stream;
            ASSERT_TRUE(LoadBytes(stream, BuildFile(animtest::kV20309, {{name, bytes}}))) << name;
            NiObject* object = stream.GetObjectAt(0);
            // Every kind answers through one base: count, array, interpolation and stride are zero.
            auto* floats = NiDynamicCast(NiFloatData, object);
            if (floats != nullptr)
            {
                EXPECT_EQ(floats->GetKeyArray(), nullptr);
                EXPECT_EQ(floats->GetKeyStride(), 0);
            }
            const auto saved = animtest::SaveBytes(object);
            niftest::NifBytes count;
            count.U32(0);
            EXPECT_EQ(animtest::Tail(saved, 4), count.Get()) << name;
        }
    }
}

TEST(KeyData, AnInterpolationWithoutARowForTheKindFailsTheLoad)
{
    struct Case
    {
        const char* m_class;
        uint32_t m_interp;
    };
    const Case cases[] = {{"NiFloatData", 4}, {"NiPosData", 4},           {"NiColorData", 2},
                          {"NiColorData", 4}, {"NiBoolData", 1},          {"NiBoolData", 3},
                          {"NiRotData", 6},   {"NiFloatData", 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        niftest::NifBytes bytes;
        bytes.U32(1).U32(c.m_interp).F32(0).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7);
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, BuildFile(animtest::kV20309, {{c.m_class, bytes.Get()}})))
            << c.m_class << " " << c.m_interp;
        EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
    }
}

TEST(KeyData, KeyCountsBeyondTheBytesPresentFailBeforeAllocating)
{
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 3u})
    {
        niftest::NifBytes bytes;
        bytes.U32(count).U32(1).F32(0).F32(1).F32(1).F32(2);
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, BuildFile(animtest::kV20309, {{"NiFloatData", bytes.Get()}})))
            << count;
    }
    // Euler axes are bounded the same way.
    niftest::NifBytes euler;
    euler.U32(1).U32(INTERP_EULER).U32(0x40000000).U32(1).F32(0).F32(1).U32(0).U32(0);
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, BuildFile(animtest::kV20309, {{"NiRotData", euler.Get()}})));
}

TEST(KeyData, EveryKindRoundTripsThroughAFile)
{
    struct Case
    {
        const char* m_class;
        std::vector<uint8_t> m_bytes;
    };
    std::vector<Case> cases;
    {
        niftest::NifBytes b;
        b.U32(2).U32(INTERP_TCB).F32(0).F32(1).F32(0.5f).F32(0).F32(0).F32(1).F32(3).F32(0).F32(0).F32(0);
        cases.push_back({"NiFloatData", b.Get()});
    }
    {
        niftest::NifBytes b;
        b.U32(2).U32(INTERP_BEZIER);
        for (int k = 0; k < 2; ++k)
        {
            b.F32(float(k)).F32(1).F32(2).F32(3).F32(0).F32(1).F32(0).F32(1).F32(0).F32(0);
        }
        cases.push_back({"NiPosData", b.Get()});
    }
    {
        niftest::NifBytes b;
        b.U32(2).U32(INTERP_TCB).F32(0).F32(1).F32(0).F32(0).F32(0).F32(0.2f).F32(0).F32(0);
        b.F32(1).F32(0.70710677f).F32(0).F32(0.70710677f).F32(0).F32(0).F32(0).F32(0);
        cases.push_back({"NiRotData", b.Get()});
    }
    {
        niftest::NifBytes b;
        b.U32(1)
            .U32(INTERP_EULER)
            .U32(2)
            .U32(INTERP_LIN)
            .F32(0)
            .F32(0)
            .F32(1)
            .F32(1.5f)
            .U32(0)
            .U32(1)
            .U32(INTERP_STEP)
            .F32(0.5f)
            .F32(2);
        cases.push_back({"NiRotData", b.Get()});
    }
    {
        niftest::NifBytes b;
        b.U32(2).U32(INTERP_LIN).F32(0).F32(1).F32(0).F32(0).F32(1).F32(1).F32(0).F32(1).F32(0).F32(0.5f);
        cases.push_back({"NiColorData", b.Get()});
    }
    {
        niftest::NifBytes b;
        b.U32(3).U32(INTERP_STEP).F32(0).U8(1).F32(1).U8(0).F32(2).U8(1);
        cases.push_back({"NiBoolData", b.Get()});
    }
    for (const Case& c : cases)
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, BuildFile(animtest::kV20309, {{c.m_class, c.m_bytes}}))) << c.m_class;
        NiObject* loaded = stream.GetObjectAt(0);
        const auto saved = animtest::SaveBytes(loaded);
        EXPECT_EQ(animtest::Tail(saved, c.m_bytes.size()), c.m_bytes) << c.m_class;
        NiStream again;
        ASSERT_TRUE(LoadBytes(again, saved));
        EXPECT_TRUE(loaded->IsEqual(again.GetObjectAt(0))) << c.m_class;
    }
}

TEST(KeyData, ReplaceKeysOwnsTheArrayAndEmptiesOnNoKeys)
{
    NiFloatDataPtr data = new NiFloatData;
    data->ReplaceKeys(animtest::MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 1}, {1, 2}}), 2, INTERP_LIN);
    EXPECT_EQ(data->GetNumKeys(), 2u);
    EXPECT_EQ(data->GetKeyStride(), 8);
    data->ReplaceKeys(nullptr, 5, INTERP_LIN);
    EXPECT_EQ(data->GetNumKeys(), 0u);
    EXPECT_EQ(data->GetKeyType(), INTERP_NONE);
    // Float data keeps no keys without an interpolation; the other kinds do.
    data->ReplaceKeys(animtest::MakeKeys<FloatKey>(KEY_FLOAT, INTERP_NONE, {{0, 1}}), 1, INTERP_NONE);
    EXPECT_EQ(data->GetNumKeys(), 0u);
    NiBoolDataPtr flags = new NiBoolData;
    flags->ReplaceKeys(animtest::MakeKeys<BoolKey>(KEY_BOOL, INTERP_NONE, {{0, 1}}), 1, INTERP_NONE);
    EXPECT_EQ(flags->GetNumKeys(), 1u);
}

TEST(KeyData, CloneForTimeRangeCopiesTheRangeAndEmptyStaysEmpty)
{
    NiPosDataPtr data = new NiPosData;
    data->ReplaceKeys(animtest::MakeKeys<PositionKey>(
                          KEY_POSITION, INTERP_LIN,
                          {{1, NiPoint3(1, 0, 0)}, {2, NiPoint3(2, 0, 0)}, {3, NiPoint3(3, 0, 0)}}),
                      3, INTERP_LIN);
    NiPosDataPtr cut = data->CloneForTimeRange(2.0f, 5.0f);
    ASSERT_EQ(cut->GetNumKeys(), 2u);
    EXPECT_EQ(cut->GetKeyArray()->m_fTime, 0.0f);
    NiPosDataPtr none = NiPosDataPtr(new NiPosData)->CloneForTimeRange(0.0f, 1.0f);
    EXPECT_EQ(none->GetNumKeys(), 0u);
    EXPECT_EQ(none->GetKeyArray(), nullptr);
}

TEST(KeyData, ClonesShareTheirData)
{
    NiFloatDataPtr data = new NiFloatData;
    data->ReplaceKeys(animtest::MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 1}, {1, 2}}), 2, INTERP_LIN);
    NiFloatInterpolatorPtr source = new NiFloatInterpolator(data);
    NiFloatInterpolatorPtr clone = static_cast<NiFloatInterpolator*>(source->Clone());
    EXPECT_EQ(clone->GetData(), data);
    EXPECT_TRUE(source->IsEqual(clone));
}

TEST(KeyData, TheRemainingKeyLayoutsRoundTripFieldByField)
{
    struct Case
    {
        const char* m_class;
        uint32_t m_interp;
        std::vector<float> m_key0;
        std::vector<float> m_key1;
    };
    const Case cases[] = {
        {"NiFloatData", INTERP_BEZIER, {0, 1, 2, 3}, {1, 4, 5, 6}},
        {"NiPosData", INTERP_LIN, {0, 1, 2, 3}, {1, 4, 5, 6}},
        {"NiPosData", INTERP_TCB, {0, 1, 2, 3, 0.1f, 0.2f, 0.3f}, {1, 4, 5, 6, 0.4f, 0.5f, 0.6f}},
        {"NiRotData", INTERP_LIN, {0, 1, 0, 0, 0}, {1, 0.70710677f, 0, 0.70710677f, 0}},
        {"NiRotData", INTERP_BEZIER, {0, 1, 0, 0, 0}, {1, 0.70710677f, 0, 0.70710677f, 0}},
    };
    for (const Case& c : cases)
    {
        niftest::NifBytes b;
        b.U32(2).U32(c.m_interp);
        for (const std::vector<float>* key : {&c.m_key0, &c.m_key1})
        {
            for (float field : *key)
            {
                b.F32(field);
            }
        }
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, BuildFile(animtest::kV20309, {{c.m_class, b.Get()}})))
            << c.m_class << " " << c.m_interp;
        EXPECT_EQ(animtest::Tail(animtest::SaveBytes(stream.GetObjectAt(0)), b.Get().size()), b.Get())
            << c.m_class << " " << c.m_interp;
    }

    // The fields land where they belong, not merely back in the same order.
    niftest::NifBytes floats;
    floats.U32(1).U32(INTERP_BEZIER).F32(0.5f).F32(1).F32(2).F32(3);
    NiStream stream;
    auto* data = Load<NiFloatData>(stream, BuildFile(animtest::kV20309, {{"NiFloatData", floats.Get()}}));
    ASSERT_NE(data, nullptr);
    const auto& key = *reinterpret_cast<const FloatBezierKey*>(data->GetKeyArray());
    EXPECT_EQ(key.m_fTime, 0.5f);
    EXPECT_EQ(key.m_fValue, 1.0f);
    EXPECT_EQ(key.m_fInTan, 2.0f);
    EXPECT_EQ(key.m_fOutTan, 3.0f);
}
