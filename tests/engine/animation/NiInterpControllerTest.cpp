// The controller framework: the shared skip test, the update contract of interpolator
// controllers, manager control, file forms of the controller block, and the subtree key step.
#include "engine/animation/NiInterpController.h"
#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiNode.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
// Counts the evaluations it answers; can ask to be evaluated every frame.
class CountingInterpolator : public NiFloatInterpolator
{
public:
    explicit CountingInterpolator(bool everyFrame) : NiFloatInterpolator(1.0f), m_everyFrame(everyFrame) {}
    bool EvaluateFloat(float time, NiObjectNET* target, float& value) override
    {
        ++m_calls;
        m_lastAsked = time;
        return NiFloatInterpolator::EvaluateFloat(time, target, value);
    }
    bool NeedsEveryFrame() const override { return m_everyFrame; }

    int m_calls = 0;
    float m_lastAsked = 0.0f;
    bool m_everyFrame;
};

// A float controller writing into a plain member.
class TestFloatController : public NiFloatInterpController
{
public:
    void Update(float time) override
    {
        if (!PrepareUpdate(time, m_spInterpolator))
        {
            return;
        }
        float value = -FLT_MAX;
        if (m_spInterpolator->EvaluateFloat(GetScaledTime(), m_pkTarget, value))
        {
            m_value = value;
        }
    }
    bool AcceptsTarget(NiObjectNET*) const override { return true; }
    void ReadTargetValue(float& value) override { value = m_value; }

    float m_value = 0.0f;
};
} // namespace

TEST(InterpController, SkipTestTable)
{
    struct Case
    {
        const char* m_name;
        bool m_active;
        float m_first;
        float m_second;
        bool m_force;
        bool m_everyFrame;
        int m_calls;
    };
    const Case cases[] = {
        {"inactive", false, 1.0f, 2.0f, false, false, 0},
        {"inactive every frame", false, 1.0f, 2.0f, false, true, 2},
        {"same time", true, 1.0f, 1.0f, false, false, 1},
        {"same time forced", true, 1.0f, 1.0f, true, false, 2},
        {"same time every frame", true, 1.0f, 1.0f, false, true, 2},
        {"new time", true, 1.0f, 2.0f, false, false, 2},
        // A clamped key range maps both times to its end: the scaled time did not change.
        {"same scaled time", true, 5.0f, 6.0f, false, false, 1},
    };
    for (const Case& c : cases)
    {
        NiPointer<TestFloatController> controller = new TestFloatController;
        auto* interpolator = new CountingInterpolator(c.m_everyFrame);
        controller->SetInterpolator(interpolator);
        controller->SetBeginKeyTime(0.0f);
        controller->SetEndKeyTime(3.0f);
        controller->SetCycleType(NiTimeController::CLAMP);
        controller->SetActive(c.m_active);
        controller->Update(c.m_first);
        if (c.m_force)
        {
            controller->SetFlags(controller->GetFlags() | NiTimeController::kForceUpdateMask);
        }
        controller->Update(c.m_second);
        EXPECT_EQ(interpolator->m_calls, c.m_calls) << c.m_name;
        EXPECT_EQ(controller->GetFlags() & NiTimeController::kForceUpdateMask, 0) << c.m_name;
    }
}

TEST(InterpController, ManagerControlledControllersEvaluateAtNoTime)
{
    NiPointer<TestFloatController> controller = new TestFloatController;
    auto* interpolator = new CountingInterpolator(false);
    controller->SetInterpolator(interpolator);
    controller->SetManagerControlled(true);
    controller->SetActive(false);
    controller->Update(4.0f);
    controller->Update(4.0f);
    EXPECT_EQ(interpolator->m_calls, 2);
    EXPECT_EQ(interpolator->m_lastAsked, -FLT_MAX);
    EXPECT_EQ(controller->GetScaledTime(), -FLT_MAX);
}

TEST(InterpController, KeyRangeComesFromTheInterpolatorUnlessManaged)
{
    NiFloatDataPtr data = new NiFloatData;
    data->ReplaceKeys(animtest::MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{0.5f, 0}, {2.5f, 1}}), 2,
                      INTERP_LIN);
    NiPointer<TestFloatController> controller = new TestFloatController;
    controller->SetInterpolator(new NiFloatInterpolator(data));
    controller->RecomputeKeyTimeRange();
    EXPECT_EQ(controller->GetBeginKeyTime(), 0.5f);
    EXPECT_EQ(controller->GetEndKeyTime(), 2.5f);
    controller->SetManagerControlled(true);
    controller->SetBeginKeyTime(9.0f);
    controller->RecomputeKeyTimeRange();
    EXPECT_EQ(controller->GetBeginKeyTime(), 9.0f);
}

TEST(InterpController, PoseInterpolatorsReadTheTarget)
{
    NiPointer<TestFloatController> controller = new TestFloatController;
    controller->m_value = 4.0f;
    NiInterpolatorPtr pose = controller->MakePoseInterpolator(0);
    float value = 0.0f;
    ASSERT_TRUE(pose->EvaluateFloat(0.0f, nullptr, value));
    EXPECT_EQ(value, 4.0f);
    EXPECT_TRUE(controller->AcceptsInterpolator(pose, 0));
    EXPECT_FALSE(controller->AcceptsInterpolator(NiBoolInterpolatorPtr(new NiBoolInterpolator(true)), 0));
    auto blend = controller->MakeBlendInterpolator(0, true, false, 0.1f, 2);
    ASSERT_NE(blend, nullptr);
    EXPECT_TRUE(blend->SupportsFloatValue());
    EXPECT_TRUE(blend->IsManagerControlled());
}

TEST(InterpController, EqualityComparesInterpolators)
{
    NiTransformControllerPtr a = new NiTransformController;
    NiTransformControllerPtr b = new NiTransformController;
    EXPECT_TRUE(a->IsEqual(b));
    a->SetInterpolator(new NiTransformInterpolator(NiQuatTransform::Identity()));
    EXPECT_FALSE(a->IsEqual(b));
    EXPECT_FALSE(b->IsEqual(a));
    b->SetInterpolator(new NiTransformInterpolator(NiQuatTransform::Identity()));
    EXPECT_TRUE(a->IsEqual(b));
}

TEST(InterpController, EnsureKeysInTreeSkipsExcludedClasses)
{
    NiNodePtr root = new NiNode;
    NiNodePtr child = new NiNode;
    root->AttachChild(child);
    auto makeController = [](NiAVObject* target)
    {
        NiTransformDataPtr data = new NiTransformData;
        data->SetScaleKeys(INTERP_LIN, animtest::MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN, {{1, 1}, {2, 2}}),
                           2);
        NiTransformControllerPtr controller = new NiTransformController;
        controller->SetInterpolator(new NiTransformInterpolator(data));
        controller->SetTarget(target);
        return data;
    };
    NiTransformDataPtr rootData = makeController(root);
    NiTransformDataPtr childData = makeController(child);
    NiInterpController::EnsureKeysInTree(root, 0.0f, 3.0f, nullptr);
    EXPECT_EQ(rootData->GetNumScaleKeys(), 4u);
    EXPECT_EQ(childData->GetNumScaleKeys(), 4u);
    NiTransformDataPtr other = makeController(child);
    NiInterpController::EnsureKeysInTree(root, -1.0f, 5.0f, "NiFlipController;NiTransformController;");
    EXPECT_EQ(other->GetNumScaleKeys(), 2u);
}

TEST(InterpController, ManagerByteOfOldFilesSetsManagerControl)
{
    for (uint8_t managed : {uint8_t(0), uint8_t(1)})
    {
        niftest::NifBytes bytes;
        bytes.U32(0)
            .U32(0xFFFFFFFF)
            .U16(0x48)
            .F32(1)
            .F32(0)
            .F32(0)
            .F32(1)
            .U32(0xFFFFFFFF)
            .U8(managed)
            .U32(0xFFFFFFFF);
        NiStream stream;
        ASSERT_TRUE(LoadBytes(
            stream, animtest::BuildFile(animtest::kV101105, {{"NiTransformController", bytes.Get()}})));
        auto* controller = NiDynamicCast(NiTransformController, stream.GetObjectAt(0));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->IsManagerControlled(), managed != 0);
        EXPECT_EQ(controller->GetInterpolator(), nullptr);
    }
}

TEST(InterpController, AControllerChainClosedIntoALoopIsCut)
{
    auto block = [](uint32_t next)
    {
        niftest::NifBytes bytes;
        bytes.U32(next).U16(0x48).F32(1).F32(0).F32(0).F32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
        return bytes.Get();
    };
    NiStream stream;
    ASSERT_TRUE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV20309, {{"NiTransformController", block(1)},
                                                                  {"NiTransformController", block(0)}})));
    auto* first = NiDynamicCast(NiTimeController, stream.GetObjectAt(0));
    ASSERT_NE(first, nullptr);
    int length = 0;
    for (NiTimeController* c = first; c != nullptr && length < 10; c = c->GetNext())
    {
        ++length;
    }
    EXPECT_EQ(length, 2);
}
