// Geometry morphing: weights from interpolators, the blend as the geometry is drawn, the bound,
// the file blocks of every version and the refusal of malformed counts.
#include "engine/animation/NiGeomMorpherController.h"
#include "AnimationTestSupport.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Answers a fixed weight, or nothing; counts how often it is asked.
class FixedWeight : public NiInterpolator
{
public:
    explicit FixedWeight(float value, bool answers = true) : m_value(value), m_answers(answers) {}
    bool EvaluateFloat(float, NiObjectNET*, float& value) override
    {
        ++m_asked;
        if (m_answers)
        {
            value = m_value;
        }
        return m_answers;
    }
    bool SupportsFloatValue() const override { return true; }
    float m_value;
    bool m_answers;
    int m_asked = 0;
};

NiTriShapePtr MakeShape(uint16_t vertices)
{
    std::vector<NiPoint3> positions(vertices, NiPoint3(9.0f, 9.0f, 9.0f));
    return new NiTriShape(new NiTriShapeData(vertices, geomtest::EngineArray(positions), nullptr, nullptr,
                                             nullptr, 0, 0, 0, nullptr));
}

NiMorphData::MorphTarget Target(const char* name, std::vector<NiPoint3> vertices)
{
    NiMorphData::MorphTarget target;
    target.m_kName = name;
    target.m_kVertices = std::move(vertices);
    return target;
}

// A morpher on a shape, its targets given, updated once so that a blend is due.
struct Morph
{
    Morph(uint16_t vertices, std::vector<NiMorphData::MorphTarget> targets, uint32_t perTarget, bool relative)
        : m_shape(MakeShape(vertices)), m_controller(new NiGeomMorpherController)
    {
        m_controller->SetMorphTargets(std::move(targets), perTarget, false);
        m_controller->GetMorphData()->SetRelativeTargets(relative);
        m_controller->SetTarget(m_shape);
        m_controller->SetBeginKeyTime(0.0f);
        m_controller->SetEndKeyTime(1.0f);
    }
    void Draw(float time = 0.5f)
    {
        m_controller->Update(time);
        m_shape->RenderImmediate(nullptr);
    }
    NiPoint3 At(uint16_t index) const { return m_shape->GetModelData()->GetVertices()[index]; }

    NiTriShapePtr m_shape;
    NiGeomMorpherControllerPtr m_controller;
};

void ExpectPoint(const NiPoint3& actual, const NiPoint3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}
} // namespace

TEST(NiGeomMorpherControllerTest, RelativeTargetsAddWeightedOffsetsToTheBase)
{
    Morph morph(2, {Target("Base", {{1, 1, 1}, {2, 2, 2}}), Target("Smile", {{2, 0, 0}, {0, 4, 0}})}, 2,
                false);
    // Stored absolute, then turned relative: target 1 becomes its offset from target 0.
    morph.m_controller->GetMorphData()->SetRelativeTargets(true);
    NiPointer<FixedWeight> base = new FixedWeight(7.0f);
    morph.m_controller->SetInterpolatorAt(base, 0);
    morph.m_controller->SetInterpolatorAt(new FixedWeight(0.5f), 1);
    morph.Draw();
    ExpectPoint(morph.At(0), NiPoint3(1.5f, 0.5f, 0.5f));
    ExpectPoint(morph.At(1), NiPoint3(1.0f, 3.0f, 1.0f));
    EXPECT_EQ(base->m_asked, 0);
    EXPECT_FLOAT_EQ(morph.m_controller->GetWeight(0), 1.0f);
    EXPECT_FALSE(morph.m_controller->GetNeedsBlend());
    EXPECT_NE(morph.m_shape->GetModelData()->GetDirtyFlags() & NiGeometryData::VERTEX_MASK, 0);
}

struct WeightCase
{
    float m_weight;
    bool m_applied;
};

class NiGeomMorpherWeightTest : public ::testing::TestWithParam<WeightCase>
{
};

TEST_P(NiGeomMorpherWeightTest, OnlyWeightsAtLeastTheThresholdEnterTheBlend)
{
    const float w = GetParam().m_weight;
    Morph morph(1, {Target("A", {{1000, 2000, 3000}}), Target("B", {{10, 20, 30}})}, 1, false);
    morph.m_controller->SetInterpolatorAt(new FixedWeight(w), 0);
    morph.m_controller->SetInterpolatorAt(new FixedWeight(w), 1);
    morph.Draw();
    const float k = GetParam().m_applied ? w : 0.0f;
    ExpectPoint(morph.At(0), NiPoint3(1010 * k, 2020 * k, 3030 * k));
}

INSTANTIATE_TEST_SUITE_P(Weights, NiGeomMorpherWeightTest,
                         ::testing::Values(WeightCase{0.0005f, false}, WeightCase{0.0009f, false},
                                           WeightCase{-0.0009f, false}, WeightCase{0.001f, true},
                                           WeightCase{-0.001f, true}, WeightCase{0.75f, true}));

TEST(NiGeomMorpherControllerTest, AnInterpolatorWithoutAnswerKeepsThePreviousWeight)
{
    Morph morph(1, {Target("A", {{2, 4, 6}})}, 1, false);
    morph.m_controller->SetWeight(0, 0.5f);
    morph.m_controller->SetInterpolatorAt(new FixedWeight(0.9f, false), 0);
    morph.Draw();
    EXPECT_FLOAT_EQ(morph.m_controller->GetWeight(0), 0.5f);
    ExpectPoint(morph.At(0), NiPoint3(1, 2, 3));
}

TEST(NiGeomMorpherControllerTest, NothingIsDueWithoutDataOrUpdate)
{
    NiTriShapePtr shape = MakeShape(1);
    NiGeomMorpherControllerPtr controller = new NiGeomMorpherController;
    controller->SetTarget(shape);
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(1.0f);
    controller->Update(0.5f);
    shape->RenderImmediate(nullptr);
    EXPECT_FALSE(controller->GetNeedsBlend());
    ExpectPoint(shape->GetModelData()->GetVertices()[0], NiPoint3(9, 9, 9));

    // With data but before any update, drawing leaves the positions alone.
    Morph morph(1, {Target("A", {{1, 1, 1}})}, 1, false);
    morph.m_shape->RenderImmediate(nullptr);
    ExpectPoint(morph.At(0), NiPoint3(9, 9, 9));
}

TEST(NiGeomMorpherControllerTest, BlendCoversOnlyVerticesBothSidesHave)
{
    // The geometry has more vertices than the targets: the rest are cleared, never read past.
    Morph wide(4, {Target("A", {{1, 1, 1}, {2, 2, 2}})}, 2, false);
    wide.m_controller->SetWeight(0, 1.0f);
    wide.Draw();
    ExpectPoint(wide.At(1), NiPoint3(2, 2, 2));
    ExpectPoint(wide.At(3), NiPoint3(0, 0, 0));
    // Fewer vertices than the targets: only those are written.
    Morph narrow(1, {Target("A", {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}})}, 3, false);
    narrow.m_controller->SetWeight(0, 2.0f);
    narrow.Draw();
    ExpectPoint(narrow.At(0), NiPoint3(2, 2, 2));
    // Geometry data without positions is skipped.
    NiTriShapePtr empty =
        new NiTriShape(new NiTriShapeData(0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr));
    NiGeomMorpherControllerPtr controller = new NiGeomMorpherController;
    std::vector<NiMorphData::MorphTarget> targets;
    targets.push_back(Target("A", {{1, 1, 1}}));
    controller->SetMorphTargets(std::move(targets), 1, false);
    controller->SetTarget(empty);
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(1.0f);
    controller->Update(0.5f);
    empty->RenderImmediate(nullptr);
    EXPECT_FALSE(controller->GetNeedsBlend());
}

TEST(NiGeomMorpherControllerTest, TargetBoundIsTheUnionOfEveryTarget)
{
    Morph morph(2, {Target("A", {{-1, 0, 0}, {1, 0, 0}}), Target("B", {{5, 0, 0}, {7, 0, 0}})}, 2, false);
    const NiBound& bound = morph.m_shape->GetModelData()->GetBound();
    EXPECT_FLOAT_EQ(bound.GetCenter().x, 3.0f);
    EXPECT_FLOAT_EQ(bound.GetRadius(), 4.0f);
    EXPECT_EQ(morph.m_shape->GetModelData()->GetConsistency(), NiGeometryData::VOLATILE);
}

TEST(NiGeomMorpherControllerTest, NamesFindTheFirstTargetAndRelativeFormRoundTrips)
{
    Morph morph(1, {Target("Blink", {{1, 2, 3}}), Target("Smile", {{4, 6, 8}}), Target("Smile", {{0, 0, 0}})},
                1, false);
    EXPECT_EQ(morph.m_controller->FindInterpolatorIndex("Smile"), 1);
    EXPECT_EQ(morph.m_controller->FindInterpolatorIndex("Frown"), NiGeomMorpherController::kInvalidIndex);
    EXPECT_EQ(morph.m_controller->FindInterpolatorIndex(NiFixedString()),
              NiGeomMorpherController::kInvalidIndex);
    EXPECT_FALSE(morph.m_controller->GetInterpolatorName(3).Exists());
    NiMorphData* data = morph.m_controller->GetMorphData();
    data->SetRelativeTargets(true);
    ExpectPoint(data->GetTarget(1)->m_kVertices[0], NiPoint3(3, 4, 5));
    data->SetRelativeTargets(false);
    ExpectPoint(data->GetTarget(1)->m_kVertices[0], NiPoint3(4, 6, 8));
}

TEST(NiGeomMorpherControllerTest, CurrentBlocksRoundTrip)
{
    Morph morph(1, {Target("Blink", {{1, 2, 3}}), Target("Smile", {{4, 6, 8}})}, 1, true);
    morph.m_controller->SetInterpolatorAt(new NiFloatInterpolator(0.25f), 1);
    morph.m_controller->SetWeight(1, 0.75f);
    morph.m_controller->SetMorpherFlags(NiGeomMorpherController::kUpdateNormals);
    const std::vector<uint8_t> bytes = animtest::SaveBytes(morph.m_shape);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* shape = NiDynamicCast(NiTriShape, stream.GetObjectAt(0));
    ASSERT_NE(shape, nullptr);
    auto* loaded =
        NiDynamicCast(NiGeomMorpherController, shape->GetController(&NiGeomMorpherController::ms_RTTI));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(morph.m_controller));
    EXPECT_TRUE(loaded->GetMorphData()->GetRelativeTargets());
    EXPECT_STREQ(loaded->GetInterpolatorName(1), "Smile");
    EXPECT_EQ(animtest::SaveBytes(shape), bytes);
}

namespace
{
// The time-controller part of an old block: group index, next, flags, frequency, phase, key
// range, target.
void OldControllerPrefix(niftest::NifBytes& bytes, bool managerByte)
{
    bytes.U32(0).U32(0xFFFFFFFF).U16(0x4C).F32(1).F32(0).F32(0).F32(1).U32(0xFFFFFFFF);
    if (managerByte)
    {
        bytes.U8(0);
    }
}
} // namespace

TEST(NiGeomMorpherControllerTest, FilesWithLegacyWeightsStartFromThem)
{
    niftest::NifBytes controller;
    OldControllerPrefix(controller, true);
    controller.U16(0).U32(1).U8(0).U32(2).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    niftest::NifBytes data;
    data.U32(0).U32(2).U32(1).U8(0);
    data.Text("Smile").F32(0.25f).F32(1).F32(2).F32(3);
    data.Text("Frown").F32(0.75f).F32(4).F32(5).F32(6);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(
        stream, animtest::BuildFile(animtest::kV101106, {{"NiGeomMorpherController", controller.Get()},
                                                         {"NiMorphData", data.Get()}})));
    auto* loaded = NiDynamicCast(NiGeomMorpherController, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->GetWeight(0), 0.25f);
    EXPECT_FLOAT_EQ(loaded->GetWeight(1), 0.75f);
    EXPECT_STREQ(loaded->GetInterpolatorName(1), "Frown");
    ExpectPoint(loaded->GetMorphData()->GetTarget(1)->m_kVertices[0], NiPoint3(4, 5, 6));
}

TEST(NiGeomMorpherControllerTest, OldestFilesNameTargetsByIndexAndKeepTheirWeightKeys)
{
    niftest::NifBytes controller;
    OldControllerPrefix(controller, false);
    controller.U16(0).U32(1).U8(1);
    niftest::NifBytes data;
    data.U32(0).U32(2).U32(1).U8(1);
    data.U32(0).U32(INTERP_LIN).F32(1).F32(2).F32(3);
    data.U32(2).U32(INTERP_LIN).F32(0).F32(0).F32(1).F32(1).F32(4).F32(5).F32(6);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(
        stream, animtest::BuildFile(animtest::kV10100, {{"NiGeomMorpherController", controller.Get()},
                                                        {"NiMorphData", data.Get()}})));
    auto* loaded = NiDynamicCast(NiGeomMorpherController, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetInterpolatorName(0), "MT 0");
    EXPECT_STREQ(loaded->GetInterpolatorName(1), "MT 1");
    EXPECT_TRUE(loaded->GetMorphData()->GetRelativeTargets());
    EXPECT_TRUE(loaded->GetAlwaysUpdate());
    EXPECT_EQ(loaded->InterpolatorAt(0), nullptr);
    ASSERT_NE(loaded->InterpolatorAt(1), nullptr);
    float value = 0.0f;
    ASSERT_TRUE(loaded->InterpolatorAt(1)->EvaluateFloat(0.5f, nullptr, value));
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(loaded->GetWeight(1), 0.0f);
}

TEST(NiGeomMorpherControllerTest, StoredEntryCountsBelowOrAboveTheTargetsAreSafe)
{
    for (uint32_t stored : {1u, 3u})
    {
        niftest::NifBytes controller;
        controller.U32(0xFFFFFFFF).U16(0x4C).F32(1).F32(0).F32(0).F32(1).U32(0xFFFFFFFF);
        controller.U16(0).U32(1).U8(0).U32(stored);
        for (uint32_t i = 0; i < stored; ++i)
        {
            controller.U32(0xFFFFFFFF).F32(0.5f);
        }
        niftest::NifBytes data;
        data.U32(2).U32(1).U8(0).U32(0xFFFFFFFF).F32(1).F32(1).F32(1).U32(0xFFFFFFFF).F32(2).F32(2).F32(2);
        NiStream stream;
        ASSERT_TRUE(LoadBytes(
            stream, animtest::BuildFile(animtest::kV20309, {{"NiGeomMorpherController", controller.Get()},
                                                            {"NiMorphData", data.Get()}})));
        auto* loaded = NiDynamicCast(NiGeomMorpherController, stream.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetEntryCount(), std::max(stored, 2u));
        EXPECT_EQ(loaded->InterpolatorCount(), 2);
        NiTriShapePtr shape = MakeShape(1);
        loaded->SetTarget(shape);
        loaded->SetWeight(1, 1.0f);
        loaded->Update(0.25f);
        shape->RenderImmediate(nullptr);
        // Entry 0 keeps its stored 0.5.
        ExpectPoint(shape->GetModelData()->GetVertices()[0], NiPoint3(2.5f, 2.5f, 2.5f));
    }
}

TEST(NiGeomMorpherControllerTest, TargetTimesVerticesBeyondTheFileAreRefused)
{
    niftest::NifBytes data;
    data.U32(0x10000).U32(0x10000).U8(0).F32(1);
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, animtest::BuildFile(animtest::kV20309, {{"NiMorphData", data.Get()}})));
}

TEST(NiGeomMorpherControllerTest, ClonesShareTheDataAndCopyWeights)
{
    Morph morph(1, {Target("A", {{1, 1, 1}})}, 1, false);
    morph.m_controller->SetWeight(0, 0.3f);
    morph.m_controller->SetAlwaysUpdate(true);
    NiTriShapePtr clone = NiDynamicCast(NiTriShape, morph.m_shape->Clone());
    ASSERT_NE(clone, nullptr);
    auto* cloned = NiDynamicCast(NiGeomMorpherController, clone->GetControllers());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetMorphData(), morph.m_controller->GetMorphData());
    EXPECT_FLOAT_EQ(cloned->GetWeight(0), 0.3f);
    EXPECT_FALSE(cloned->GetAlwaysUpdate());
}
