// The update controller's time and place in the list, and the reset-on-loop controller.
#include "engine/particles/NiPSysSystemControllers.h"
#include "ParticleTestSupport.h"

#include <gtest/gtest.h>

using psystest::RecordingModifier;

TEST(NiPSysSystemControllersTest, UpdateControllerRunsTheSystemWithItsUnboundedTime)
{
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    auto* recorder = new RecordingModifier("A", 0, &log);
    system->AddModifier(recorder);
    NiPointer<NiPSysUpdateCtlr> controller = new NiPSysUpdateCtlr;
    controller->SetFrequency(2.0f);
    controller->SetPhase(1.0f);
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(1.0f);
    controller->SetTarget(system);
    controller->Update(3.0f);
    controller->Update(5.0f);
    EXPECT_EQ(recorder->m_times, (std::vector<float>{7.0f, 11.0f}));
    EXPECT_EQ(controller->GetBeginKeyTime(), 0.0f);
    EXPECT_EQ(controller->GetEndKeyTime(), 0.0f);
    EXPECT_TRUE(controller->IsTargetValid(system));
}

TEST(NiPSysSystemControllersTest, ResetOnLoopRequestsOneResetWhenTheTimeWraps)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    NiPointer<NiPSysResetOnLoopCtlr> controller = new NiPSysResetOnLoopCtlr;
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(2.0f);
    controller->SetCycleType(NiTimeController::CLAMP);
    controller->SetTarget(system);
    controller->Update(0.5f);
    EXPECT_FALSE(system->GetResetRequested());
    EXPECT_EQ(controller->GetCycleType(), NiTimeController::LOOP);
    controller->Update(1.5f);
    EXPECT_FALSE(system->GetResetRequested());
    controller->Update(2.25f);
    EXPECT_TRUE(system->GetResetRequested());
    EXPECT_FLOAT_EQ(controller->GetLastScaledTime(), 0.25f);
    system->DoUpdate(3.0f);
    EXPECT_FALSE(system->GetResetRequested());
}

TEST(NiPSysSystemControllersTest, UpdateControllerKeepsItselfLast)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    NiPointer<NiTimeController> a = new NiPSysResetOnLoopCtlr;
    NiPointer<NiPSysUpdateCtlr> u = new NiPSysUpdateCtlr;
    NiPointer<NiTimeController> b = new NiPSysResetOnLoopCtlr;
    a->SetTarget(system);
    u->SetTarget(system);
    b->SetTarget(system);
    NiTimeController* first = system->GetControllers();
    ASSERT_EQ(first, b);
    ASSERT_EQ(first->GetNext(), a);
    ASSERT_EQ(first->GetNext()->GetNext(), u);
    EXPECT_EQ(u->GetNext(), nullptr);

    // A list loaded with the update controller first is mended by setting the same target.
    system->RemoveAllControllers();
    system->SetControllers(u);
    u->SetNext(a);
    a->SetNext(b);
    b->SetNext(nullptr);
    u->SetTarget(system);
    EXPECT_EQ(system->GetControllers(), a);
    EXPECT_EQ(a->GetNext(), b);
    EXPECT_EQ(b->GetNext(), u);
    EXPECT_EQ(u->GetNext(), nullptr);
}

TEST(NiPSysSystemControllersTest, ControllersWithoutAParticleSystemDoNothing)
{
    NiPointer<NiPSysUpdateCtlr> update = new NiPSysUpdateCtlr;
    update->Update(1.0f);
    NiPointer<NiPSysResetOnLoopCtlr> reset = new NiPSysResetOnLoopCtlr;
    reset->Update(1.0f);
    EXPECT_EQ(reset->GetLastScaledTime(), -FLT_MAX);
    EXPECT_FALSE(update->IsTargetValid(nullptr));
}
