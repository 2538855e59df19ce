// Transform animation: channel evaluation and collapse, the controller writing its target, old
// file forms rebuilt, and a keyed scene that loads, moves and saves back byte for byte.
#include "engine/animation/NiTransformAnimation.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

using animtest::MakeKeys;

namespace
{
constexpr float kRootHalf = 0.70710678f;

NiTransformDataPtr MovingData()
{
    NiTransformDataPtr data = new NiTransformData;
    data->SetTranslationKeys(
        INTERP_LIN,
        MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN, {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(4, 0, 0)}}), 2);
    data->SetRotationKeys(
        MakeKeys<RotationKey>(KEY_ROTATION, INTERP_LIN,
                              {{0, NiQuaternion(1, 0, 0, 0)}, {2, NiQuaternion(0, 0, 0, 1)}}),
        2, INTERP_LIN);
    return data;
}

// The time-controller part of a controller block: next link, flags, frequency, phase, key range, target.
void ControllerPart(niftest::NifBytes& bytes, uint32_t target)
{
    bytes.U32(0xFFFFFFFF).U16(0x48).F32(1).F32(0).F32(0).F32(1).U32(target);
}
} // namespace

TEST(TransformAnimation, ChannelsOfUnequalLengthAtOnePointFive)
{
    NiTransformInterpolatorPtr interpolator = new NiTransformInterpolator(MovingData());
    NiQuatTransform value;
    ASSERT_TRUE(interpolator->EvaluateTransform(1.5f, nullptr, value));
    EXPECT_EQ(value.GetTranslate(), NiPoint3(4, 0, 0));
    const NiQuaternion expected =
        NiQuaternion::Slerp(0.75f, NiQuaternion(1, 0, 0, 0), NiQuaternion(0, 0, 0, 1));
    EXPECT_NEAR(value.GetRotate().m_fW, expected.m_fW, 1e-6f);
    EXPECT_NEAR(value.GetRotate().m_fZ, expected.m_fZ, 1e-6f);
    EXPECT_FALSE(value.IsScaleValid());
    float begin = 0.0f;
    float end = 0.0f;
    interpolator->GetKeyTimeRange(begin, end);
    EXPECT_EQ(begin, 0.0f);
    EXPECT_EQ(end, 2.0f);
}

TEST(TransformAnimation, APoseAloneAnswersAndAnInvalidPoseDoesNot)
{
    NiTransformInterpolatorPtr posed =
        new NiTransformInterpolator(NiQuatTransform(NiPoint3(1, 2, 3), NiQuaternion::IDENTITY, 2.0f));
    NiQuatTransform value;
    ASSERT_TRUE(posed->EvaluateTransform(10.0f, nullptr, value));
    EXPECT_EQ(value.GetTranslate(), NiPoint3(1, 2, 3));
    NiTransformInterpolatorPtr nothing = new NiTransformInterpolator;
    EXPECT_FALSE(nothing->EvaluateTransform(1.0f, nullptr, value));
    EXPECT_EQ(nothing->GetLastTime(), -FLT_MAX);
}

TEST(TransformAnimation, EulerAxesAndTranslationSpanTheRange)
{
    NiAnimationKey* record = KeyOperationTable::GetCreateArray(KEY_ROTATION, INTERP_EULER)(1);
    const uint32_t counts[3] = {0, 2, 0};
    const KeyInterpolation interps[3] = {INTERP_NONE, INTERP_LIN, INTERP_NONE};
    NiAnimationKey* arrays[3] = {nullptr, MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0.5f, 0}, {1.5f, 1}}),
                                 nullptr};
    SetEulerAxes(*reinterpret_cast<RotationEulerKey*>(record), counts, interps, arrays);
    NiTransformDataPtr data = new NiTransformData;
    data->SetRotationKeys(record, 1, INTERP_EULER);
    data->SetTranslationKeys(
        INTERP_LIN,
        MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN, {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(1, 0, 0)}}), 2);
    NiTransformInterpolatorPtr interpolator = new NiTransformInterpolator(data);
    float begin = -1.0f;
    float end = -1.0f;
    interpolator->GetKeyTimeRange(begin, end);
    EXPECT_EQ(begin, 0.0f);
    EXPECT_EQ(end, 1.5f);
    // Saved and loaded again, the Euler channel compares equal.
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, animtest::SaveBytes(data)));
    EXPECT_TRUE(data->IsEqual(stream.GetObjectAt(0)));
}

TEST(TransformAnimation, CollapseFoldsConstantChannelsAndDropsEmptyData)
{
    NiTransformDataPtr data = new NiTransformData;
    data->SetTranslationKeys(INTERP_LIN,
                             MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN, {{0, NiPoint3(1, 1, 1)}}), 1);
    data->SetScaleKeys(INTERP_LIN, MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 2}, {1, 2}}), 2);
    data->SetRotationKeys(
        MakeKeys<RotationBezierKey>(KEY_ROTATION, INTERP_BEZIER,
                                    {{0, NiQuaternion(1, 0, 0, 0), NiQuaternion(1, 0, 0, 0)},
                                     {1, NiQuaternion(1, 0, 0, 0), NiQuaternion(1, 0, 0, 0)}}),
        2, INTERP_BEZIER);
    NiTransformInterpolatorPtr interpolator = new NiTransformInterpolator(data);
    interpolator->CollapseConstantKeys();
    ASSERT_EQ(interpolator->GetData(), data);
    EXPECT_EQ(data->GetNumPosKeys(), 0u);
    EXPECT_EQ(data->GetNumScaleKeys(), 0u);
    EXPECT_EQ(data->GetNumRotKeys(), 2u);
    EXPECT_EQ(interpolator->GetPoseValue().GetTranslate(), NiPoint3(1, 1, 1));
    EXPECT_EQ(interpolator->GetPoseValue().GetScale(), 2.0f);
    EXPECT_TRUE(interpolator->IsChannelPosed(0));
    EXPECT_FALSE(interpolator->IsChannelPosed(1));

    data->SetRotationKeys(MakeKeys<RotationKey>(KEY_ROTATION, INTERP_STEP, {{0, NiQuaternion(0, 1, 0, 0)}}),
                          1, INTERP_STEP);
    interpolator->CollapseConstantKeys();
    EXPECT_EQ(interpolator->GetData(), nullptr);
    for (uint16_t channel = 0; channel < 3; ++channel)
    {
        EXPECT_EQ(interpolator->GetChannelKeyCount(channel), 0u);
    }
    EXPECT_EQ(interpolator->GetPoseValue().GetRotate(), NiQuaternion(0, 1, 0, 0));
}

TEST(TransformAnimation, TheControllerWritesValidPartsAndAbsoluteScale)
{
    NiNodePtr node = new NiNode;
    node->SetTranslate(NiPoint3(7, 7, 7));
    NiTransformControllerPtr controller = new NiTransformController;
    NiQuatTransform pose;
    pose.SetScale(-2.0f);
    pose.SetRotate(NiQuaternion(kRootHalf, 0, 0, kRootHalf));
    controller->SetInterpolator(new NiTransformInterpolator(pose));
    controller->SetTarget(node);
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(1.0f);
    NiTimeController::StartAnimations(node);
    node->Update(0.5f);
    EXPECT_EQ(node->GetScale(), 2.0f);
    EXPECT_EQ(node->GetTranslate(), NiPoint3(7, 7, 7));
    NiMatrix3 expected;
    pose.GetRotate().ToRotation(expected);
    EXPECT_EQ(node->GetRotate(), expected);
    EXPECT_TRUE(controller->IsTransformController());
    EXPECT_TRUE(controller->IsTargetValid(node));
    EXPECT_FALSE(controller->IsTargetValid(nullptr));
}

TEST(TransformAnimation, PoseInterpolatorsFromTheTarget)
{
    NiNodePtr node = new NiNode;
    node->SetTranslate(NiPoint3(1, 2, 3));
    node->SetScale(4.0f);
    NiTransformControllerPtr controller = new NiTransformController;
    controller->SetTarget(node);
    NiInterpolatorPtr pose = controller->MakePoseInterpolator(0);
    NiQuatTransform value;
    ASSERT_TRUE(pose->EvaluateTransform(0.0f, nullptr, value));
    EXPECT_EQ(value.GetTranslate(), NiPoint3(1, 2, 3));
    EXPECT_EQ(value.GetScale(), 4.0f);
    EXPECT_EQ(value.GetRotate(), NiQuaternion(1, 0, 0, 0));

    NiTransformInterpolatorPtr keyed = new NiTransformInterpolator(MovingData());
    controller->RefreshPoseInterpolator(keyed, 0);
    EXPECT_EQ(keyed->GetData()->GetNumPosKeys(), 0u);
    EXPECT_EQ(keyed->GetData()->GetNumRotKeys(), 0u);
    EXPECT_EQ(keyed->GetPoseValue().GetTranslate(), NiPoint3(1, 2, 3));
}

TEST(TransformAnimation, OldTransformBlocksDropTheirValidityBytes)
{
    niftest::NifBytes block;
    block.U32(0).F32(1).F32(2).F32(3).F32(1).F32(0).F32(0).F32(0).F32(1).U8(1).U8(1).U8(0).U32(0xFFFFFFFF);
    ASSERT_EQ(block.Size(), 4u + 35u + 4u);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(
        stream, animtest::BuildFile(animtest::kV101106, {{"NiTransformInterpolator", block.Get()}})));
    auto* interpolator = NiDynamicCast(NiTransformInterpolator, stream.GetObjectAt(0));
    ASSERT_NE(interpolator, nullptr);
    EXPECT_FALSE(interpolator->GetPoseValue().IsScaleValid());
    EXPECT_TRUE(interpolator->GetPoseValue().IsRotateValid());
    niftest::NifBytes expected;
    expected.F32(1).F32(2).F32(3).F32(1).F32(0).F32(0).F32(0).U32(0xFF7FFFFF).U32(0xFFFFFFFF);
    ASSERT_EQ(expected.Size(), 32u + 4u);
    EXPECT_EQ(animtest::Tail(animtest::SaveBytes(interpolator), 36), expected.Get());
}

TEST(TransformAnimation, OldKeyframeControllersAreRebuiltAroundAnInterpolator)
{
    niftest::NifBytes node;
    node.U32(0).Text("Mover").U32(0).U32(0);
    niftest::NifBytes controller;
    controller.U32(0);
    ControllerPart(controller, 0xFFFFFFFF);
    controller.U32(1);
    niftest::NifBytes data;
    data.U32(0).U32(0);
    data.U32(2).U32(INTERP_LIN).F32(0).F32(0).F32(0).F32(0).F32(1).F32(3).F32(0).F32(0);
    data.U32(0);
    NiStream stream;
    ASSERT_TRUE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV101103, {{"NiKeyframeController", controller.Get()},
                                                                   {"NiKeyframeData", data.Get()}})));
    auto* loaded = NiDynamicCast(NiTransformController, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    auto* interpolator = NiDynamicCast(NiTransformInterpolator, loaded->GetInterpolator());
    ASSERT_NE(interpolator, nullptr);
    ASSERT_NE(interpolator->GetData(), nullptr);
    EXPECT_EQ(interpolator->GetData()->GetNumPosKeys(), 2u);
    EXPECT_EQ(loaded->IsManagerControlled(), false);

    const auto saved = animtest::SaveBytes(loaded);
    const std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find("NiTransformInterpolator"), std::string::npos);
    EXPECT_EQ(text.find("NiKeyframe"), std::string::npos);
    NiStream again;
    ASSERT_TRUE(LoadBytes(again, saved));
    EXPECT_TRUE(loaded->IsEqual(again.GetObjectAt(0)));
}

TEST(TransformAnimation, AKeyedSceneLoadsMovesAndSavesBack)
{
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    NiNodePtr mover = new NiNode;
    mover->SetName("Mover");
    root->AttachChild(mover);
    NiTransformControllerPtr controller = new NiTransformController;
    controller->SetInterpolator(new NiTransformInterpolator(MovingData()));
    controller->SetTarget(mover);
    controller->RecomputeKeyTimeRange();
    const auto bytes = animtest::SaveBytes(root);
    ASSERT_FALSE(bytes.empty());

    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(animtest::SaveBytes(loaded), bytes);
    ASSERT_NE(loaded, nullptr);
    auto* loadedMover = NiDynamicCast(NiAVObject, loaded->GetObjectByName(NiFixedString("Mover")));
    ASSERT_NE(loadedMover, nullptr);
    ASSERT_NE(loadedMover->GetControllers(), nullptr);
    NiTimeController::StartAnimations(loaded);
    loaded->Update(0.5f);
    EXPECT_EQ(loadedMover->GetTranslate(), NiPoint3(2, 0, 0));
    loaded->Update(1.0f);
    EXPECT_EQ(loadedMover->GetTranslate(), NiPoint3(4, 0, 0));
    EXPECT_NE(loadedMover->GetRotate(), NiMatrix3::IDENTITY);
    // The moved scene saves its new pose, and that file saves back unchanged.
    const auto moved = animtest::SaveBytes(loaded);
    NiStream movedStream;
    ASSERT_TRUE(LoadBytes(movedStream, moved));
    auto* reloaded = NiDynamicCast(NiNode, movedStream.GetObjectAt(0));
    ASSERT_NE(reloaded, nullptr);
    auto* reloadedMover = NiDynamicCast(NiAVObject, reloaded->GetObjectByName(NiFixedString("Mover")));
    ASSERT_NE(reloadedMover, nullptr);
    EXPECT_EQ(reloadedMover->GetTranslate(), NiPoint3(4, 0, 0));
    EXPECT_EQ(reloadedMover->GetRotate(), loadedMover->GetRotate());
    EXPECT_EQ(animtest::SaveBytes(reloaded), moved);
}
