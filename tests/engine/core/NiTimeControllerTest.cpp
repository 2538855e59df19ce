// Time controllers: scaled time with loop, reverse and clamp cycles and play-backwards, starting
// and stopping, targets, and the viewer lines.
#include "engine/core/NiTimeController.h"

#include "tests/engine/core/SceneTestObjects.h"

#include <atomic>
#include <cfloat>
#include <thread>
#include <vector>

namespace
{
using scenetest::SceneTest;
using scenetest::TestController;
using scenetest::TestLeaf;
using scenetest::TestProperty;

using TimeControllerTest = SceneTest;

struct ScaledTimeCase
{
    NiTimeController::CycleType cycle;
    float low;
    float high;
    float time;
    bool backwards;
    float expected;
};

TEST_F(TimeControllerTest, ScaledTimeFollowsTheCycleType)
{
    const ScaledTimeCase cases[] = {
        {NiTimeController::LOOP, 2.0f, 4.0f, 5.0f, false, 3.0f},
        {NiTimeController::LOOP, 2.0f, 4.0f, 1.0f, false, 3.0f}, // negative remainder wrapped
        {NiTimeController::LOOP, 2.0f, 2.0f, 7.0f, false, 2.0f}, // empty span gives low
        {NiTimeController::REVERSE, 0.0f, 2.0f, 3.0f, false, 1.0f},
        {NiTimeController::REVERSE, 0.0f, 2.0f, 1.5f, false, 1.5f},
        {NiTimeController::REVERSE, 0.0f, 2.0f, -1.0f, false, 1.0f},
        {NiTimeController::CLAMP, 2.0f, 4.0f, 5.0f, false, 4.0f},
        {NiTimeController::CLAMP, 2.0f, 4.0f, 1.0f, false, 2.0f},
        {NiTimeController::CLAMP, 2.0f, 4.0f, 2.5f, true, 3.5f},
        {NiTimeController::LOOP, 2.0f, 4.0f, 5.0f, true, 3.0f},
        {NiTimeController::LOOP, 0.0f, 4.0f, 5.0f, true, 3.0f},
    };
    for (const ScaledTimeCase& c : cases)
    {
        NiPointer<TestController> controller = new TestController;
        controller->SetCycleType(c.cycle);
        controller->SetBeginKeyTime(c.low);
        controller->SetEndKeyTime(c.high);
        controller->SetPlayBackwards(c.backwards);
        // APP_TIME: the first call's accumulator is the time itself.
        EXPECT_FLOAT_EQ(controller->ComputeScaledTime(c.time), c.expected)
            << "cycle " << c.cycle << " keys " << c.low << ".." << c.high << " t " << c.time;
    }
}

TEST_F(TimeControllerTest, NoKeyRangeClampsToTheHighKeyTime)
{
    NiPointer<TestController> controller = new TestController;
    controller->SetCycleType(NiTimeController::LOOP);
    EXPECT_EQ(controller->ComputeScaledTime(12.5f), -FLT_MAX);
    EXPECT_EQ(controller->ComputeScaledTime(-3.0f), -FLT_MAX);
}

TEST_F(TimeControllerTest, ControllersDifferingOnlyInDirectionGetTheirOwnResults)
{
    NiPointer<TestController> forward = new TestController;
    NiPointer<TestController> backward = new TestController;
    for (TestController* c : {forward.operator->(), backward.operator->()})
    {
        c->SetCycleType(NiTimeController::CLAMP);
        c->SetBeginKeyTime(0.0f);
        c->SetEndKeyTime(10.0f);
    }
    backward->SetPlayBackwards(true);
    EXPECT_FLOAT_EQ(forward->ComputeScaledTime(2.0f), 2.0f);
    EXPECT_FLOAT_EQ(backward->ComputeScaledTime(2.0f), 8.0f);
    EXPECT_FLOAT_EQ(forward->ComputeScaledTime(2.0f), 2.0f);
}

// Controllers on several threads share only the remembered result: each must see what a serial
// run gives.
TEST_F(TimeControllerTest, ScaledTimesOnSeveralThreadsMatchASerialRun)
{
    constexpr int kThreads = 4;
    constexpr int kSteps = 2000;
    auto configure = [](TestController& c, int variant)
    {
        c.SetCycleType(static_cast<NiTimeController::CycleType>(variant % 3));
        c.SetPlayBackwards((variant / 3) % 2 == 1);
        c.SetBeginKeyTime(0.0f);
        c.SetEndKeyTime(1.5f);
        c.SetFrequency(1.0f + 0.25f * static_cast<float>(variant % 2));
    };
    auto run = [&](int variant, std::vector<float>& out)
    {
        NiPointer<TestController> controller = new TestController;
        configure(*controller, variant);
        out.resize(kSteps);
        for (int step = 0; step < kSteps; ++step)
        {
            out[step] = controller->ComputeScaledTime(0.01f * static_cast<float>(step));
        }
    };
    std::vector<float> serial[kThreads];
    for (int i = 0; i < kThreads; ++i)
    {
        run(i + 1, serial[i]);
    }
    std::vector<float> parallel[kThreads];
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back([&, i] { run(i + 1, parallel[i]); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(parallel[i], serial[i]) << "variant " << i + 1;
    }
}

TEST_F(TimeControllerTest, AccumulatorUsesFrequencyPhaseAndAnimationType)
{
    NiPointer<TestController> appTime = new TestController;
    appTime->SetCycleType(NiTimeController::CLAMP);
    appTime->SetBeginKeyTime(0.0f);
    appTime->SetEndKeyTime(100.0f);
    appTime->SetFrequency(2.0f);
    appTime->SetPhase(1.0f);
    EXPECT_FLOAT_EQ(appTime->ComputeScaledTime(3.0f), 7.0f); // 1 + 2 x 3
    EXPECT_FLOAT_EQ(appTime->ComputeScaledTime(4.0f), 9.0f); // + 2 x 1
    EXPECT_FLOAT_EQ(appTime->GetStartTime(), 3.0f);

    NiPointer<TestController> appInit = new TestController;
    appInit->SetAnimType(NiTimeController::APP_INIT);
    appInit->SetCycleType(NiTimeController::CLAMP);
    appInit->SetBeginKeyTime(0.0f);
    appInit->SetEndKeyTime(100.0f);
    appInit->Start(10.0f);
    EXPECT_FLOAT_EQ(appInit->GetStartTime(), 10.0f);
    EXPECT_FLOAT_EQ(appInit->ComputeScaledTime(10.0f), 0.0f);
    EXPECT_FLOAT_EQ(appInit->ComputeScaledTime(12.5f), 2.5f);
    appInit->Stop();
    EXPECT_FALSE(appInit->GetActive());
    EXPECT_EQ(appInit->GetStartTime(), -FLT_MAX);
    EXPECT_EQ(appInit->GetLastTime(), -FLT_MAX);
}

TEST_F(TimeControllerTest, DefaultsAndFlagAccessors)
{
    NiPointer<TestController> controller = new TestController;
    EXPECT_EQ(controller->GetFlags(), 0x4C);
    EXPECT_EQ(controller->GetCycleType(), NiTimeController::CLAMP);
    EXPECT_TRUE(controller->GetActive());
    EXPECT_EQ(controller->GetAnimType(), NiTimeController::APP_TIME);
    EXPECT_FLOAT_EQ(controller->GetFrequency(), 1.0f);
    EXPECT_EQ(controller->GetBeginKeyTime(), FLT_MAX);
    EXPECT_EQ(controller->GetEndKeyTime(), -FLT_MAX);
    controller->SetCycleType(NiTimeController::REVERSE);
    controller->SetPlayBackwards(true);
    EXPECT_EQ(controller->GetFlags(), (0x4C & ~0x6) | 0x2 | 0x10);
}

TEST_F(TimeControllerTest, SetTargetMovesTheControllerBetweenLists)
{
    NiAVObjectPtr first = new TestLeaf;
    NiAVObjectPtr second = new TestLeaf;
    NiTimeControllerPtr controller = new TestController;
    controller->SetTarget(first);
    EXPECT_EQ(first->GetControllers(), controller);
    controller->SetTarget(first);
    EXPECT_EQ(first->GetControllers(), controller);
    EXPECT_EQ(controller->GetNext(), nullptr);

    controller->SetTarget(second);
    EXPECT_EQ(first->GetControllers(), nullptr);
    EXPECT_EQ(second->GetControllers(), controller);
    EXPECT_EQ(controller->GetTarget(), second);

    // Already listed by the new target: not prepended twice.
    NiAVObjectPtr third = new TestLeaf;
    NiTimeControllerPtr listed = new TestController;
    third->PrependController(listed);
    listed->SetTarget(third);
    EXPECT_EQ(third->GetControllers(), listed);
    EXPECT_EQ(listed->GetNext(), nullptr);
}

TEST_F(TimeControllerTest, StartAndStopAnimationsReachPropertiesAndChildren)
{
    NiNodePtr root = new NiNode;
    NiPointer<TestLeaf> leaf = new TestLeaf;
    root->AttachChild(leaf);
    NiPointer<TestProperty> property = new TestProperty(NiProperty::MATERIAL);
    leaf->AttachProperty(property);

    NiPointer<TestController> onRoot = new TestController;
    NiPointer<TestController> onLeaf = new TestController;
    NiPointer<TestController> onProperty = new TestController;
    onRoot->SetTarget(root);
    onLeaf->SetTarget(leaf);
    onProperty->SetTarget(property);
    for (TestController* c : {onRoot.operator->(), onLeaf.operator->(), onProperty.operator->()})
    {
        c->SetAnimType(NiTimeController::APP_INIT);
        c->SetActive(false);
    }

    NiTimeController::StartAnimations(root, 4.0f);
    for (TestController* c : {onRoot.operator->(), onLeaf.operator->(), onProperty.operator->()})
    {
        EXPECT_TRUE(c->GetActive());
        EXPECT_FLOAT_EQ(c->GetStartTime(), 4.0f);
    }
    NiTimeController::StopAnimations(root);
    for (TestController* c : {onRoot.operator->(), onLeaf.operator->(), onProperty.operator->()})
    {
        EXPECT_FALSE(c->GetActive());
        EXPECT_EQ(c->GetStartTime(), -FLT_MAX);
    }
}

TEST_F(TimeControllerTest, EqualityAndViewerLines)
{
    NiPointer<TestController> a = new TestController;
    NiPointer<TestController> b = new TestController;
    EXPECT_TRUE(a->IsEqual(b));
    NiAVObjectPtr target = new TestLeaf;
    a->SetTarget(target);
    EXPECT_FALSE(a->IsEqual(b));
    b->SetTarget(target);
    EXPECT_TRUE(a->IsEqual(b));
    b->SetPhase(0.5f);
    EXPECT_FALSE(a->IsEqual(b));

    a->SetCycleType(NiTimeController::LOOP);
    auto lines = scenetest::TakeViewerStrings(a);
    EXPECT_TRUE(scenetest::Contains(lines, "--- NiTimeController ---"));
    EXPECT_TRUE(scenetest::Contains(lines, "anim type = APP_TIME"));
    EXPECT_TRUE(scenetest::Contains(lines, "cycle type = LOOP"));
    EXPECT_TRUE(scenetest::Contains(lines, "Active = true"));
    EXPECT_TRUE(scenetest::Contains(lines, "Play Backwards = false"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_fFrequency = 1"));
    a->SetFlags(static_cast<uint16_t>(a->GetFlags() | 0x6));
    lines = scenetest::TakeViewerStrings(a);
    EXPECT_TRUE(scenetest::Contains(lines, "cycle type = UNKNOWN!!!"));
}
} // namespace
