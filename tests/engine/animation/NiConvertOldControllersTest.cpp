// Old look-at, path and roll controllers rebuilt into transform controllers with look-at and path
// interpolators after an older file is loaded.
#include "engine/animation/NiConvertOldControllers.h"

#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiLookAtInterpolator.h"
#include "engine/animation/NiPathAnimation.h"
#include "engine/animation/NiPropertyControllers.h"
#include "engine/animation/NiRollController.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using animtest::MakeKeys;
using NiOldControllerConversion::ConvertOldControllers;

namespace
{
constexpr uint32_t kConvOld = 0x0A010067; // 10.1.0.103
constexpr uint32_t kConvNew = 0x0A010068; // 10.1.0.104

std::vector<NiTimeController*> ConvList(NiObjectNET* object)
{
    std::vector<NiTimeController*> list;
    for (NiTimeController* c = object->GetControllers(); c != nullptr; c = c->GetNext())
    {
        list.push_back(c);
    }
    return list;
}

NiPointer<NiLookAtController> ConvLookAt(NiAVObject* lookAt)
{
    NiPointer<NiLookAtController> controller = new NiLookAtController;
    controller->SetLookAt(lookAt);
    controller->SetAxis(2);
    controller->SetFlip(true);
    controller->SetCycleType(NiTimeController::LOOP);
    controller->SetFrequency(2.0f);
    controller->SetPhase(5.0f);
    controller->SetBeginKeyTime(1.0f);
    controller->SetEndKeyTime(3.0f);
    return controller;
}

NiPointer<NiRollController> ConvRoll()
{
    NiPointer<NiRollController> roll = new NiRollController;
    roll->ReplaceFloatKeys(MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 0}, {4, 1}}), 2, INTERP_LIN);
    return roll;
}

void ConvRun(uint32_t version, NiObject* object)
{
    NiStream stream;
    stream.SetFileVersion(version);
    ConvertOldControllers(stream, object);
}
} // namespace

TEST(ConvertOldControllers, TheStepIsRegisteredWithTheStream)
{
    bool found = false;
    for (uint32_t i = 0; i < NiStream::GetPostProcessFunctionSize(); ++i)
    {
        found = found || NiStream::GetPostProcessFunctionAt(i) == &ConvertOldControllers;
    }
    EXPECT_TRUE(found);
}

TEST(ConvertOldControllers, LookAtBecomesATransformControllerWithItsTiming)
{
    NiNodePtr beacon = new NiNode;
    NiNodePtr mover = new NiNode;
    NiPointer<NiLookAtController> old = ConvLookAt(beacon);
    old->SetTarget(mover);
    ConvRun(kConvOld, mover);
    const auto list = ConvList(mover);
    ASSERT_EQ(list.size(), 1u);
    auto* controller = NiDynamicCast(NiTransformController, list[0]);
    ASSERT_NE(controller, nullptr);
    auto* lookAt = NiDynamicCast(NiLookAtInterpolator, controller->GetInterpolator());
    ASSERT_NE(lookAt, nullptr);
    EXPECT_EQ(lookAt->GetLookAt(), beacon);
    EXPECT_EQ(lookAt->GetLookAtFlags(), old->GetLookAtFlags());
    EXPECT_EQ(controller->GetCycleType(), NiTimeController::LOOP);
    EXPECT_EQ(controller->GetFrequency(), 2.0f);
    EXPECT_EQ(controller->GetPhase(), 0.0f);
    EXPECT_EQ(controller->GetBeginKeyTime(), 1.0f);
    EXPECT_EQ(controller->GetEndKeyTime(), 3.0f);
    EXPECT_FALSE(controller->IsManagerControlled());
}

TEST(ConvertOldControllers, LookAtTakesTranslationAndScaleKeysOfAnExistingTransform)
{
    NiNodePtr beacon = new NiNode;
    NiNodePtr mover = new NiNode;
    NiTransformDataPtr data = new NiTransformData;
    data->SetTranslationKeys(
        INTERP_LIN,
        MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN, {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(4, 0, 0)}}), 2);
    data->SetScaleKeys(INTERP_LIN, MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 1}, {1, 2}}), 2);
    NiPointer<NiTransformController> transform = new NiTransformController;
    transform->SetInterpolator(new NiTransformInterpolator(data));
    transform->SetTarget(mover);
    NiPointer<NiLookAtController> old = ConvLookAt(beacon);
    old->SetTarget(mover);
    NiPointer<NiRollController> roll = ConvRoll();
    roll->SetTarget(mover); // roll is now first in the list: no look-at interpolator yet
    ConvRun(kConvOld, mover);

    const auto list = ConvList(mover);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], transform);
    auto* lookAt = NiDynamicCast(NiLookAtInterpolator, transform->GetInterpolator());
    ASSERT_NE(lookAt, nullptr);
    EXPECT_EQ(data->GetNumPosKeys(), 0u);
    EXPECT_EQ(data->GetNumScaleKeys(), 0u);
    auto* translate = NiDynamicCast(NiPoint3Interpolator, lookAt->GetTranslateInterpolator());
    ASSERT_NE(translate, nullptr);
    ASSERT_NE(translate->GetData(), nullptr);
    EXPECT_EQ(translate->GetData()->GetNumKeys(), 2u);
    auto* scale = NiDynamicCast(NiFloatInterpolator, lookAt->GetScaleInterpolator());
    ASSERT_NE(scale, nullptr);
    NiPoint3 place;
    ASSERT_TRUE(translate->EvaluatePoint3(0.5f, nullptr, place));
    EXPECT_EQ(place, NiPoint3(2, 0, 0));
    EXPECT_EQ(lookAt->GetRollInterpolator(), nullptr); // the roll came first and was dropped
}

TEST(ConvertOldControllers, RollAfterLookAtBecomesItsRollInterpolator)
{
    NiNodePtr beacon = new NiNode;
    NiNodePtr mover = new NiNode;
    NiPointer<NiRollController> roll = ConvRoll();
    roll->SetTarget(mover);
    NiPointer<NiLookAtController> old = ConvLookAt(beacon);
    old->SetTarget(mover); // list: look-at, roll
    ConvRun(kConvOld, mover);
    const auto list = ConvList(mover);
    ASSERT_EQ(list.size(), 1u);
    auto* controller = NiDynamicCast(NiTransformController, list[0]);
    ASSERT_NE(controller, nullptr);
    auto* lookAt = NiDynamicCast(NiLookAtInterpolator, controller->GetInterpolator());
    ASSERT_NE(lookAt, nullptr);
    auto* rollInterp = NiDynamicCast(NiFloatInterpolator, lookAt->GetRollInterpolator());
    ASSERT_NE(rollInterp, nullptr);
    EXPECT_EQ(rollInterp->GetData(), roll->GetFloatData());
    EXPECT_EQ(controller->GetBeginKeyTime(), 0.0f);
    EXPECT_EQ(controller->GetEndKeyTime(), 4.0f);
}

TEST(ConvertOldControllers, ARollAloneIsDropped)
{
    NiNodePtr mover = new NiNode;
    NiPointer<NiRollController> roll = ConvRoll();
    roll->SetTarget(mover);
    ConvRun(kConvOld, mover);
    EXPECT_TRUE(ConvList(mover).empty());
}

TEST(ConvertOldControllers, PathTakesThePlaceOfTheOldController)
{
    NiNodePtr root = new NiNode;
    NiNodePtr mover = new NiNode;
    root->AttachChild(mover);
    NiPointer<NiVisController> after = new NiVisController;
    after->SetTarget(mover);
    NiPointer<NiPathController> path = new NiPathController;
    path->Path().SetPositionKeys(
        MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN, {{0, NiPoint3(0, 0, 0)}, {1, NiPoint3(8, 0, 0)}}), 2,
        INTERP_LIN);
    path->SetPercentKeys(MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0, 0}, {1, 1}}), 2, INTERP_LIN);
    path->Path().SetBit(NiPathCore::PATH_FOLLOW, true);
    path->Path().m_usFacingAxis = 1;
    path->Path().m_fBankLimit = 0.25f;
    path->SetTarget(mover);
    NiPointer<NiVisController> before = new NiVisController;
    before->SetTarget(mover); // list: before, path, after
    ConvRun(kConvOld, root);

    const auto list = ConvList(mover);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], before);
    EXPECT_EQ(list[2], after);
    auto* controller = NiDynamicCast(NiTransformController, list[1]);
    ASSERT_NE(controller, nullptr);
    auto* interpolator = NiDynamicCast(NiPathInterpolator, controller->GetInterpolator());
    ASSERT_NE(interpolator, nullptr);
    EXPECT_EQ(interpolator->Path().m_usFacingAxis, 1u);
    EXPECT_EQ(interpolator->Path().m_fBankLimit, 0.25f);
    EXPECT_NE(interpolator->Path().m_usPathFlags & NiPathCore::PATH_FOLLOW, 0);
    EXPECT_EQ(controller->GetEndKeyTime(), 1.0f);
    NiQuatTransform value;
    ASSERT_TRUE(interpolator->EvaluateTransform(0.5f, mover, value));
    EXPECT_EQ(value.GetTranslate(), NiPoint3(4, 0, 0));
}

TEST(ConvertOldControllers, NewerFilesAndNonObjectsAreLeftAlone)
{
    NiNodePtr beacon = new NiNode;
    NiNodePtr mover = new NiNode;
    NiPointer<NiLookAtController> old = ConvLookAt(beacon);
    old->SetTarget(mover);
    ConvRun(kConvNew, mover);
    const auto list = ConvList(mover);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], old);
    NiFloatDataPtr data = new NiFloatData;
    ConvRun(kConvOld, data); // not an object with controllers: nothing to do
    ConvRun(kConvOld, nullptr);
}

namespace
{
niftest::NifBytes ConvOldNode(const std::string& name, uint32_t controller,
                              const std::vector<uint32_t>& children)
{
    niftest::NifBytes b;
    b.U32(0).Text(name).U32(0).U32(controller).U16(0x000C);
    b.F32(0).F32(0).F32(0);
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            b.F32(row == col ? 1.0f : 0.0f);
        }
    }
    b.F32(1.0f).U32(0).U32(0xFFFFFFFF).U32(static_cast<uint32_t>(children.size()));
    for (uint32_t child : children)
    {
        b.U32(child);
    }
    b.U32(0);
    return b;
}

// Group index, next controller, flags, frequency, phase, key range and target of an old controller.
niftest::NifBytes ConvOldController(uint32_t next, uint16_t flags, uint32_t target)
{
    niftest::NifBytes b;
    b.U32(0).U32(next).U16(flags).F32(1).F32(0).F32(0).F32(4).U32(target);
    return b;
}
} // namespace

TEST(ConvertOldControllers, AnOldFileLoadsWithItsLookAtAndRollRebuilt)
{
    niftest::NifBytes lookAt = ConvOldController(3, 0x0008 | (NiTimeController::LOOP << 1), 0);
    lookAt.U16(0x0005).U32(2); // flip, axis Z; looks at Beacon
    niftest::NifBytes roll = ConvOldController(0xFFFFFFFF, 0x0008, 0);
    roll.U32(4);
    niftest::NifBytes data;
    data.U32(0).U32(2).U32(INTERP_LIN).F32(0).F32(0).F32(4).F32(1);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(
        stream, animtest::BuildFile(kConvOld, {{"NiNode", ConvOldNode("Mover", 1, {2}).Get()},
                                               {"NiLookAtController", lookAt.Get()},
                                               {"NiNode", ConvOldNode("Beacon", 0xFFFFFFFF, {}).Get()},
                                               {"NiRollController", roll.Get()},
                                               {"NiFloatData", data.Get()}})));
    auto* mover = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(mover, nullptr);
    const auto list = ConvList(mover);
    ASSERT_EQ(list.size(), 1u);
    auto* controller = NiDynamicCast(NiTransformController, list[0]);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetCycleType(), NiTimeController::LOOP);
    auto* interpolator = NiDynamicCast(NiLookAtInterpolator, controller->GetInterpolator());
    ASSERT_NE(interpolator, nullptr);
    EXPECT_EQ(interpolator->GetLookAt(), mover->GetAt(0));
    EXPECT_EQ(interpolator->GetLookAtFlags(), 0x0005);
    EXPECT_NE(interpolator->GetRollInterpolator(), nullptr);
    EXPECT_EQ(controller->GetEndKeyTime(), 4.0f);
}
