// Extra-data controllers: binding by name, the four write rules, their identifier texts and
// their blocks.
#include "engine/animation/NiExtraDataControllers.h"

#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiNode.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void ExtraKeyRange(NiTimeController* controller)
{
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(10.0f);
}

std::vector<float> ExtraValues(const NiFloatsExtraData* data)
{
    std::vector<float> values;
    for (uint32_t i = 0; i < data->GetSize(); ++i)
    {
        values.push_back(data->GetValue(i));
    }
    return values;
}
} // namespace

TEST(ExtraDataControllers, FloatsIndexRules)
{
    struct Case
    {
        int32_t m_index;
        bool m_point3;
        std::vector<float> m_after;
    };
    const Case cases[] = {
        {1, false, {0, 9, 0, 0}}, {-1, false, {0, 0, 0, 0}}, {4, false, {0, 0, 0, 0}},
        {2, true, {0, 0, 7, 8}},  {0, true, {7, 8, 9, 0}},   {-1, true, {0, 0, 0, 0}},
        {-2, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        NiNodePtr node = new NiNode;
        const float zeros[4] = {0, 0, 0, 0};
        NiPointer<NiFloatsExtraData> extra = new NiFloatsExtraData(4, zeros);
        extra->SetName("Weights");
        node->AddExtraData(extra);
        NiPointer<NiExtraDataController> controller;
        if (c.m_point3)
        {
            controller = new NiFloatsExtraDataPoint3Controller("Weights", c.m_index);
            controller->SetInterpolator(new NiPoint3Interpolator(NiPoint3(7, 8, 9)));
        }
        else
        {
            controller = new NiFloatsExtraDataController("Weights", c.m_index);
            controller->SetInterpolator(new NiFloatInterpolator(9.0f));
        }
        controller->SetTarget(node);
        ExtraKeyRange(controller);
        ASSERT_EQ(controller->GetExtraData(), extra);
        controller->Update(1.0f);
        EXPECT_EQ(ExtraValues(extra), c.m_after) << c.m_index << (c.m_point3 ? " point3" : " float");
    }
}

TEST(ExtraDataControllers, IdentifierTexts)
{
    NiPointer<NiFloatsExtraDataController> floats = new NiFloatsExtraDataController("Glow", 2);
    EXPECT_EQ(std::string(floats->GetControllerName()), "Glow[2]");
    floats->SetFloatsExtraDataIndex(5); // the text is kept as first built
    EXPECT_EQ(std::string(floats->GetControllerName()), "Glow[2]");
    NiPointer<NiFloatsExtraDataPoint3Controller> point = new NiFloatsExtraDataPoint3Controller("Tint", -1);
    EXPECT_EQ(std::string(point->GetControllerName()), "Tint[-1]");
    NiPointer<NiFloatsExtraDataController> unnamed = new NiFloatsExtraDataController;
    EXPECT_FALSE(unnamed->GetControllerName().Exists());
    NiPointer<NiFloatExtraDataController> single = new NiFloatExtraDataController("Shine");
    EXPECT_EQ(std::string(single->GetControllerName()), "Shine");
}

TEST(ExtraDataControllers, BindingFollowsTheTargetByName)
{
    NiNodePtr first = new NiNode;
    NiNodePtr second = new NiNode;
    NiPointer<NiFloatExtraData> a = new NiFloatExtraData(1.0f);
    a->SetName("Pulse");
    first->AddExtraData(a);
    NiPointer<NiFloatExtraData> b = new NiFloatExtraData(2.0f);
    b->SetName("Pulse");
    second->AddExtraData(b);
    NiPointer<NiFloatExtraData> other = new NiFloatExtraData(3.0f);
    other->SetName("Other");
    second->AddExtraData(other);

    NiPointer<NiFloatExtraDataController> controller = new NiFloatExtraDataController("Pulse");
    controller->SetInterpolator(new NiFloatInterpolator(0.5f));
    EXPECT_TRUE(controller->AcceptsTarget(first));
    controller->SetTarget(first);
    EXPECT_EQ(controller->GetExtraData(), a);
    controller->SetTarget(second);
    EXPECT_EQ(controller->GetExtraData(), b);
    ExtraKeyRange(controller);
    controller->Update(1.0f);
    EXPECT_EQ(b->GetValue(), 0.5f);
    EXPECT_EQ(a->GetValue(), 1.0f);

    NiPointer<NiFloatExtraDataController> stray = new NiFloatExtraDataController("Missing");
    EXPECT_FALSE(stray->AcceptsTarget(second));
    stray->SetInterpolator(new NiFloatInterpolator(0.5f));
    stray->SetTarget(second);
    ExtraKeyRange(stray);
    stray->Update(1.0f);
    EXPECT_EQ(stray->GetExtraData(), nullptr);
    EXPECT_EQ(other->GetValue(), 3.0f);
}

TEST(ExtraDataControllers, ColourWritesAndAFalseAnswerLeavesIt)
{
    NiNodePtr node = new NiNode;
    NiPointer<NiColorExtraData> extra = new NiColorExtraData(0.1f, 0.2f, 0.3f, 0.4f);
    extra->SetName("Tint");
    node->AddExtraData(extra);
    NiPointer<NiColorExtraDataController> controller = new NiColorExtraDataController("Tint");
    controller->SetInterpolator(new NiColorInterpolator); // no keys, invalid pose: answers false
    controller->SetTarget(node);
    ExtraKeyRange(controller);
    controller->Update(1.0f);
    EXPECT_EQ(extra->GetValue(), NiColorA(0.1f, 0.2f, 0.3f, 0.4f));
    controller->SetInterpolator(new NiColorInterpolator(NiColorA(1, 0.5f, 0.25f, 0)));
    controller->Update(2.0f);
    EXPECT_EQ(extra->GetValue(), NiColorA(1, 0.5f, 0.25f, 0));
}

TEST(ExtraDataControllers, BlocksRoundTripAndOldFloatBlocksGetAnInterpolator)
{
    std::vector<NiPointer<NiExtraDataController>> controllers = {
        new NiFloatExtraDataController("A"), new NiColorExtraDataController("B"),
        new NiFloatsExtraDataController("C", 3), new NiFloatsExtraDataPoint3Controller("D", 1)};
    for (const auto& controller : controllers)
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, animtest::SaveBytes(controller))) << controller->GetRTTI()->GetName();
        auto* loaded = NiDynamicCast(NiExtraDataController, stream.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(controller->IsEqual(loaded)) << controller->GetRTTI()->GetName();
        EXPECT_EQ(loaded->GetExtraDataName(), controller->GetExtraDataName());
    }

    niftest::NifBytes block;
    block.U32(0);
    block.U32(0xFFFFFFFF).U16(0x48).F32(1).F32(0).F32(0).F32(1).U32(0xFFFFFFFF);
    block.U32(4).Bytes({'G', 'l', 'o', 'w'}).U32(7).U32(1);
    niftest::NifBytes data;
    data.U32(0).U32(2).U32(INTERP_LIN).F32(0).F32(1).F32(1).F32(3);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(
        stream, animtest::BuildFile(animtest::kV101103, {{"NiFloatsExtraDataController", block.Get()},
                                                         {"NiFloatData", data.Get()}})));
    auto* loaded = NiDynamicCast(NiFloatsExtraDataController, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::string(loaded->GetExtraDataName()), "Glow");
    EXPECT_EQ(loaded->GetFloatsExtraDataIndex(), 7);
    auto* interpolator = NiDynamicCast(NiFloatInterpolator, loaded->GetInterpolator());
    ASSERT_NE(interpolator, nullptr);
    ASSERT_NE(interpolator->GetData(), nullptr);
    EXPECT_EQ(interpolator->GetData()->GetNumKeys(), 2u);
}
