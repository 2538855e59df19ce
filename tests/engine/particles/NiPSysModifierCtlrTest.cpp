// Modifier controllers: binding by name, what each parameter controller writes (with its clamps),
// the active switch, manager-controlled evaluation, renaming, cloning, and the file forms of each
// version.
#include "engine/particles/NiPSysModifierCtlr.h"
#include "ParticleTestSupport.h"
#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/particles/NiPSysAppearanceModifiers.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiPSysFieldModifiers.h"
#include "engine/particles/NiPSysForceModifiers.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
const NiColorA kCtlrColor(1.0f, 1.0f, 1.0f, 1.0f);

// A float interpolator that counts its evaluations and answers a fixed value.
class CountingInterpolator : public NiFloatInterpolator
{
public:
    explicit CountingInterpolator(float value) : NiFloatInterpolator(value) {}
    bool EvaluateFloat(float time, NiObjectNET*, float& value) override
    {
        m_times.push_back(time);
        value = GetPoseValue();
        return true;
    }
    std::vector<float> m_times;
};

// A modifier that counts SetActive calls.
class SwitchCounter : public psystest::RecordingModifier
{
public:
    SwitchCounter(const char* name, std::vector<std::string>* log) : RecordingModifier(name, 3000, log) {}
    void SetActive(bool active) override
    {
        ++m_switches;
        RecordingModifier::SetActive(active);
    }
    int m_switches = 0;
};

NiPSysEmitter* MakeNamedBox(const char* name)
{
    return new NiPSysBoxEmitter(name, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                kCtlrColor, 1.0f, 1.0f, 0.0f, 0.0f);
}

struct ParameterCase
{
    const char* m_name;
    std::function<NiPSysModifierFloatCtlr*()> m_makeController;
    std::function<NiPSysModifier*()> m_makeModifier;
    std::function<float(NiPSysModifier*)> m_read;
    float m_written;
    float m_stored;
};

template <class M> std::function<float(NiPSysModifier*)> Reader(float (M::*getter)() const)
{
    return [getter](NiPSysModifier* modifier) { return (static_cast<M*>(modifier)->*getter)(); };
}

template <class C> std::function<NiPSysModifierFloatCtlr*()> Ctlr()
{
    return [] { return new C("target"); };
}

std::function<NiPSysModifier*()> MakeJetEmitter()
{
    return [] { return MakeNamedBox("target"); };
}
std::function<NiPSysModifier*()> MakeGravityModifier()
{
    return [] { return new NiPSysGravityModifier; };
}
std::function<NiPSysModifier*()> MakeRotationModifier()
{
    return [] { return new NiPSysRotationModifier; };
}
std::function<NiPSysModifier*()> MakeAirFieldModifier()
{
    return [] { return new NiPSysAirFieldModifier; };
}
std::function<NiPSysModifier*()> MakeVortexFieldModifier()
{
    return [] { return new NiPSysVortexFieldModifier; };
}

const std::vector<ParameterCase> kParameterCases = {
    {"Speed", Ctlr<NiPSysEmitterSpeedCtlr>(), MakeJetEmitter(), Reader(&NiPSysEmitter::GetSpeed), -0.5f,
     -0.5f},
    {"Declination", Ctlr<NiPSysEmitterDeclinationCtlr>(), MakeJetEmitter(),
     Reader(&NiPSysEmitter::GetDeclination), 0.7f, 0.7f},
    {"DeclinationVar", Ctlr<NiPSysEmitterDeclinationVarCtlr>(), MakeJetEmitter(),
     Reader(&NiPSysEmitter::GetDeclinationVar), 0.3f, 0.3f},
    {"PlanarAngle", Ctlr<NiPSysEmitterPlanarAngleCtlr>(), MakeJetEmitter(),
     Reader(&NiPSysEmitter::GetPlanarAngle), 2.0f, 2.0f},
    {"PlanarAngleVar", Ctlr<NiPSysEmitterPlanarAngleVarCtlr>(), MakeJetEmitter(),
     Reader(&NiPSysEmitter::GetPlanarAngleVar), 0.4f, 0.4f},
    {"InitialRadius", Ctlr<NiPSysEmitterInitialRadiusCtlr>(), MakeJetEmitter(),
     Reader(&NiPSysEmitter::GetInitialRadius), 3.5f, 3.5f},
    {"LifeSpan", Ctlr<NiPSysEmitterLifeSpanCtlr>(), MakeJetEmitter(), Reader(&NiPSysEmitter::GetLifeSpan),
     9.0f, 9.0f},
    {"GravityStrength", Ctlr<NiPSysGravityStrengthCtlr>(), MakeGravityModifier(),
     Reader(&NiPSysGravityModifier::GetStrength), 4.5f, 4.5f},
    {"RotSpeed", Ctlr<NiPSysInitialRotSpeedCtlr>(), MakeRotationModifier(),
     Reader(&NiPSysRotationModifier::GetInitialRotSpeed), 1.25f, 1.25f},
    {"RotSpeedVar", Ctlr<NiPSysInitialRotSpeedVarCtlr>(), MakeRotationModifier(),
     Reader(&NiPSysRotationModifier::GetInitialRotSpeedVar), 0.5f, 0.5f},
    {"RotAngle", Ctlr<NiPSysInitialRotAngleCtlr>(), MakeRotationModifier(),
     Reader(&NiPSysRotationModifier::GetInitialRotAngle), 0.75f, 0.75f},
    {"RotAngleVar", Ctlr<NiPSysInitialRotAngleVarCtlr>(), MakeRotationModifier(),
     Reader(&NiPSysRotationModifier::GetInitialRotAngleVar), 0.125f, 0.125f},
    {"Magnitude", Ctlr<NiPSysFieldMagnitudeCtlr>(), MakeVortexFieldModifier(),
     Reader(&NiPSysFieldModifier::GetMagnitude), 6.0f, 6.0f},
    {"Attenuation", Ctlr<NiPSysFieldAttenuationCtlr>(), MakeVortexFieldModifier(),
     Reader(&NiPSysFieldModifier::GetAttenuation), 2.0f, 2.0f},
    {"MaxDistance", Ctlr<NiPSysFieldMaxDistanceCtlr>(), MakeVortexFieldModifier(),
     Reader(&NiPSysFieldModifier::GetMaxDistance), 3.0f, 3.0f},
    {"AirFrictionAbove", Ctlr<NiPSysAirFieldAirFrictionCtlr>(), MakeAirFieldModifier(),
     Reader(&NiPSysAirFieldModifier::GetAirFriction), 1.5f, 1.0f},
    {"InheritVelocityBelow", Ctlr<NiPSysAirFieldInheritVelocityCtlr>(), MakeAirFieldModifier(),
     Reader(&NiPSysAirFieldModifier::GetInheritVelocity), -2.0f, 0.0f},
    {"SpreadBelow", Ctlr<NiPSysAirFieldSpreadCtlr>(), MakeAirFieldModifier(),
     Reader(&NiPSysAirFieldModifier::GetSpread), -0.5f, 0.0f},
    {"SpreadAbove", Ctlr<NiPSysAirFieldSpreadCtlr>(), MakeAirFieldModifier(),
     Reader(&NiPSysAirFieldModifier::GetSpread), 1.5f, 1.0f},
    {"SpreadWithin", Ctlr<NiPSysAirFieldSpreadCtlr>(), MakeAirFieldModifier(),
     Reader(&NiPSysAirFieldModifier::GetSpread), 0.25f, 0.25f},
};

class ParameterTable : public ::testing::TestWithParam<ParameterCase>
{
};
} // namespace

TEST_P(ParameterTable, WritesItsParameterThroughTheInterpolator)
{
    const ParameterCase& c = GetParam();
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    NiPSysModifier* modifier = c.m_makeModifier();
    modifier->SetName(NiFixedString("target"));
    system->AddModifier(modifier);
    NiPointer<NiPSysModifierFloatCtlr> controller = c.m_makeController();
    controller->SetInterpolator(new NiFloatInterpolator(c.m_written));
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(10.0f);
    controller->SetTarget(system);
    EXPECT_TRUE(controller->AcceptsTarget(system));
    controller->Update(1.0f);
    EXPECT_EQ(c.m_read(modifier), c.m_stored);
    float read = 0.0f;
    ASSERT_TRUE(controller->GetModifierValue(read));
    EXPECT_EQ(read, c.m_stored);
}

INSTANTIATE_TEST_SUITE_P(NiPSysModifierCtlrTest, ParameterTable, ::testing::ValuesIn(kParameterCases),
                         [](const ::testing::TestParamInfo<ParameterCase>& info)
                         { return info.param.m_name; });

TEST(NiPSysModifierCtlrTest, MaxDistanceAlsoStoresItsSquare)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    auto* field = new NiPSysVortexFieldModifier;
    field->SetName(NiFixedString("swirl"));
    system->AddModifier(field);
    NiPointer<NiPSysFieldMaxDistanceCtlr> controller = new NiPSysFieldMaxDistanceCtlr("swirl");
    controller->SetTarget(system);
    controller->SetModifierValue(3.0f);
    EXPECT_EQ(field->GetMaxDistance(), 3.0f);
    EXPECT_EQ(field->GetMaxDistanceSqr(), 9.0f);
}

TEST(NiPSysModifierCtlrTest, AModifierOfAnotherClassIsBoundButLeftAlone)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    auto* gravity = new NiPSysGravityModifier;
    gravity->SetName(NiFixedString("push"));
    gravity->SetStrength(2.0f);
    system->AddModifier(gravity);
    NiPointer<NiPSysEmitterSpeedCtlr> controller = new NiPSysEmitterSpeedCtlr("push");
    controller->SetTarget(system);
    EXPECT_EQ(controller->GetModifierPointer(), gravity);
    EXPECT_FALSE(controller->AcceptsTarget(system));
    controller->SetModifierValue(7.0f);
    EXPECT_EQ(gravity->GetStrength(), 2.0f);
    float value = -1.0f;
    EXPECT_FALSE(controller->GetModifierValue(value));
    // Without a parameter to read, the pose holds no value.
    NiInterpolatorPtr pose = controller->MakePoseInterpolator(0);
    EXPECT_FALSE(pose->EvaluateFloat(0.0f, nullptr, value));
}

TEST(NiPSysModifierCtlrTest, TwoSameNamedModifiersBindTheFirstInListOrder)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    NiPSysEmitter* late = MakeNamedBox("twin");
    late->SetOrder(2000);
    NiPSysEmitter* early = MakeNamedBox("twin");
    early->SetOrder(1000);
    NiPSysEmitter* second = MakeNamedBox("twin");
    second->SetOrder(1000);
    system->AddModifier(late);
    system->AddModifier(early);
    system->AddModifier(second);
    NiPointer<NiPSysEmitterSpeedCtlr> controller = new NiPSysEmitterSpeedCtlr("twin");
    controller->SetTarget(system);
    EXPECT_EQ(controller->GetModifierPointer(), early);
}

TEST(NiPSysModifierCtlrTest, ActiveControllerSwitchesOnlyOnChange)
{
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    auto* modifier = new SwitchCounter("lamp", &log);
    system->AddModifier(modifier);
    NiPointer<NiPSysModifierActiveCtlr> controller = new NiPSysModifierActiveCtlr("lamp");
    controller->SetTarget(system);
    EXPECT_TRUE(controller->AcceptsTarget(system));
    controller->SetModifierValue(true);
    EXPECT_EQ(modifier->m_switches, 0);
    controller->SetModifierValue(false);
    EXPECT_EQ(modifier->m_switches, 1);
    EXPECT_FALSE(modifier->GetActive());
    controller->SetModifierValue(false);
    EXPECT_EQ(modifier->m_switches, 1);
}

TEST(NiPSysModifierCtlrTest, ManagerControlledEvaluatesEveryUpdateWithoutTime)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    system->AddModifier(MakeNamedBox("jet"));
    NiPointer<NiPSysEmitterSpeedCtlr> controller = new NiPSysEmitterSpeedCtlr("jet");
    NiPointer<CountingInterpolator> counter = new CountingInterpolator(5.0f);
    controller->SetInterpolator(counter);
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(10.0f);
    controller->SetTarget(system);
    controller->Update(1.0f);
    controller->Update(1.0f);
    ASSERT_EQ(counter->m_times.size(), 1u);
    EXPECT_EQ(counter->m_times[0], 1.0f);

    controller->SetManagerControlled(true);
    controller->SetActive(false);
    controller->Update(2.0f);
    controller->Update(2.0f);
    ASSERT_EQ(counter->m_times.size(), 3u);
    EXPECT_EQ(counter->m_times[1], -FLT_MAX);
    EXPECT_EQ(counter->m_times[2], -FLT_MAX);
}

TEST(NiPSysModifierCtlrTest, RenamingKeepsTheBindingUntilTheTargetIsSetAgain)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    NiPSysEmitter* first = MakeNamedBox("one");
    NiPSysEmitter* second = MakeNamedBox("two");
    system->AddModifier(first);
    system->AddModifier(second);
    NiPointer<NiPSysEmitterSpeedCtlr> controller = new NiPSysEmitterSpeedCtlr("one");
    controller->SetTarget(system);
    EXPECT_EQ(controller->GetModifierPointer(), first);
    controller->SetModifierName(NiFixedString("two"));
    EXPECT_EQ(controller->GetModifierPointer(), first);
    EXPECT_STREQ(static_cast<const char*>(controller->GetControllerName()), "two");
    NiParticleSystemPtr other = new NiParticleSystem(4, false, false, false);
    controller->SetTarget(other);
    EXPECT_EQ(controller->GetModifierPointer(), nullptr);
    controller->SetTarget(system);
    EXPECT_EQ(controller->GetModifierPointer(), second);
    controller->SetTarget(nullptr);
    EXPECT_EQ(controller->GetModifierPointer(), nullptr);
    EXPECT_FALSE(controller->AcceptsTarget(system));
}

TEST(NiPSysModifierCtlrTest, ACompatibleTargetIsAParticleSystemHoldingTheName)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    system->AddModifier(MakeNamedBox("jet"));
    NiPointer<NiPSysModifierActiveCtlr> controller = new NiPSysModifierActiveCtlr("jet");
    // Without a target of its own the controller accepts nothing.
    EXPECT_FALSE(controller->AcceptsTarget(system));
    controller->SetTarget(system);
    EXPECT_TRUE(controller->AcceptsTarget(system));
    NiNodePtr node = new NiNode;
    EXPECT_FALSE(controller->AcceptsTarget(node));
    EXPECT_FALSE(controller->AcceptsTarget(nullptr));
}

TEST(NiPSysModifierCtlrTest, ClonesBindTheClonedModifiers)
{
    NiNodePtr root = new NiNode;
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    root->AttachChild(system);
    NiPSysEmitter* emitter = MakeNamedBox("jet");
    system->AddModifier(emitter);
    NiPointer<NiPSysEmitterSpeedCtlr> bound = new NiPSysEmitterSpeedCtlr("jet");
    bound->SetInterpolator(new NiFloatInterpolator(4.0f));
    bound->SetTarget(system);
    NiPointer<NiPSysModifierActiveCtlr> unbound = new NiPSysModifierActiveCtlr("nobody");
    unbound->SetTarget(system);

    NiPointer<NiNode> copy = NiDynamicCast(NiNode, root->Clone());
    ASSERT_NE(copy, nullptr);
    auto* systemCopy = NiDynamicCast(NiParticleSystem, copy->GetAt(0));
    ASSERT_NE(systemCopy, nullptr);
    NiPSysModifier* emitterCopy = systemCopy->GetModifierByName(NiFixedString("jet"));
    ASSERT_NE(emitterCopy, nullptr);
    ASSERT_NE(emitterCopy, emitter);
    int found = 0;
    for (NiTimeController* c = systemCopy->GetControllers(); c != nullptr; c = c->GetNext())
    {
        auto* controller = NiDynamicCast(NiPSysModifierCtlr, c);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller, bound);
        ++found;
        if (NiIsKindOf(&NiPSysEmitterSpeedCtlr::ms_RTTI, controller))
        {
            EXPECT_EQ(controller->GetModifierPointer(), emitterCopy);
            EXPECT_TRUE(controller->IsEqual(bound));
        }
        else
        {
            EXPECT_EQ(controller->GetModifierPointer(), nullptr);
        }
    }
    EXPECT_EQ(found, 2);
}

TEST(NiPSysModifierCtlrTest, BlendHooksMakeFloatAndBoolInterpolators)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    NiPSysEmitter* emitter = MakeNamedBox("jet");
    emitter->SetSpeed(2.5f);
    system->AddModifier(emitter);
    NiPointer<NiPSysEmitterSpeedCtlr> speed = new NiPSysEmitterSpeedCtlr("jet");
    speed->SetTarget(system);
    NiInterpolatorPtr pose = speed->MakePoseInterpolator(0);
    float value = 0.0f;
    ASSERT_TRUE(pose->EvaluateFloat(0.0f, nullptr, value));
    EXPECT_EQ(value, 2.5f);
    emitter->SetSpeed(6.0f);
    speed->RefreshPoseInterpolator(pose, 0);
    ASSERT_TRUE(pose->EvaluateFloat(1.0f, nullptr, value));
    EXPECT_EQ(value, 6.0f);
    NiPointer<NiBlendInterpolator> blend = speed->MakeBlendInterpolator(0, true, false, 0.0f, 2);
    EXPECT_NE(NiDynamicCast(NiBlendFloatInterpolator, blend), nullptr);
    EXPECT_TRUE(speed->AcceptsInterpolator(pose, 0));
    EXPECT_FALSE(speed->AcceptsInterpolator(NiInterpolatorPtr(new NiBoolInterpolator(true)), 0));

    NiPointer<NiPSysModifierActiveCtlr> active = new NiPSysModifierActiveCtlr("jet");
    active->SetTarget(system);
    NiInterpolatorPtr boolPose = active->MakePoseInterpolator(0);
    bool on = false;
    ASSERT_TRUE(boolPose->EvaluateBool(0.0f, nullptr, on));
    EXPECT_TRUE(on);
    NiPointer<NiBlendInterpolator> boolBlend = active->MakeBlendInterpolator(0, true, false, 0.0f, 2);
    EXPECT_NE(NiDynamicCast(NiBlendBoolInterpolator, boolBlend), nullptr);
    EXPECT_FALSE(boolBlend->EvaluateBool(0.0f, nullptr, on));
}

// ---------------------------------------------------------------------------------------------
// Files

namespace
{
constexpr uint32_t kV20005 = 0x14000005;

struct VersionCase
{
    uint32_t m_version;
    bool m_managerByte;
    bool m_interpolatorLink;
    bool m_dataLink;
};

} // namespace

TEST(NiPSysModifierCtlrTest, EachVersionReadsItsOwnFieldsAndSavesTheCurrentForm)
{
    const VersionCase cases[] = {
        {animtest::kV101103, false, false, true},
        {animtest::kV101105, true, true, false},
        {kV20005, false, true, false},
    };
    for (const VersionCase& c : cases)
    {
        niftest::NifBytes speed;
        if (c.m_version <= 0x0A010071)
        {
            speed.U32(0);
        }
        speed.U32(0xFFFFFFFF).U16(0x004C).F32(1.0f).F32(0.0f).F32(0.0f).F32(4.0f).U32(0xFFFFFFFF);
        if (c.m_managerByte)
        {
            speed.U8(1);
        }
        if (c.m_interpolatorLink)
        {
            speed.U32(1);
        }
        speed.Text("jet");
        if (c.m_dataLink)
        {
            speed.U32(1);
        }
        niftest::NifBytes value;
        if (c.m_version <= 0x0A010071)
        {
            value.U32(0);
        }
        if (c.m_dataLink)
        {
            // Float data: two linear keys.
            value.U32(2).U32(INTERP_LIN).F32(0.0f).F32(1.0f).F32(4.0f).F32(9.0f);
        }
        else
        {
            // A float interpolator: its pose value and no data.
            value.F32(7.0f).U32(0xFFFFFFFF);
        }
        const char* valueClass = c.m_dataLink ? "NiFloatData" : "NiFloatInterpolator";
        NiStream stream;
        ASSERT_TRUE(
            LoadBytes(stream, animtest::BuildFile(c.m_version, {{"NiPSysEmitterSpeedCtlr", speed.Get()},
                                                                {valueClass, value.Get()}})))
            << std::hex << c.m_version;
        auto* controller = NiDynamicCast(NiPSysEmitterSpeedCtlr, stream.GetObjectAt(0));
        ASSERT_NE(controller, nullptr);
        EXPECT_STREQ(static_cast<const char*>(controller->GetModifierName()), "jet");
        EXPECT_EQ(controller->IsManagerControlled(), c.m_managerByte) << std::hex << c.m_version;
        NiInterpolator* interpolator = controller->GetInterpolator();
        ASSERT_NE(interpolator, nullptr);
        float v = 0.0f;
        ASSERT_TRUE(interpolator->EvaluateFloat(2.0f, nullptr, v));
        EXPECT_FLOAT_EQ(v, c.m_dataLink ? 5.0f : 7.0f);

        NiStream again;
        ASSERT_TRUE(LoadBytes(again, psystest::SaveToBytes({controller})));
        auto* reloaded = NiDynamicCast(NiPSysEmitterSpeedCtlr, again.GetObjectAt(0));
        ASSERT_NE(reloaded, nullptr);
        // The flag word carries the manager bit in the current form.
        EXPECT_EQ(reloaded->IsManagerControlled(), c.m_managerByte);
        EXPECT_TRUE(reloaded->IsEqual(controller)) << std::hex << c.m_version;
    }
}

TEST(NiPSysModifierCtlrTest, AnOldActiveControllerWrapsEvenAMissingDataLink)
{
    niftest::NifBytes active;
    active.U32(0).U32(0xFFFFFFFF).U16(0x004C).F32(1.0f).F32(0.0f).F32(0.0f).F32(4.0f).U32(0xFFFFFFFF);
    active.Text("jet").U32(0xFFFFFFFF);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(
        stream, animtest::BuildFile(animtest::kV101103, {{"NiPSysModifierActiveCtlr", active.Get()}})));
    auto* controller = NiDynamicCast(NiPSysModifierActiveCtlr, stream.GetObjectAt(0));
    ASSERT_NE(controller, nullptr);
    auto* wrapper = NiDynamicCast(NiBoolTimelineInterpolator, controller->GetInterpolator());
    ASSERT_NE(wrapper, nullptr);
    bool on = false;
    EXPECT_FALSE(wrapper->EvaluateBool(0.0f, nullptr, on));
}

namespace
{
// A system holding one modifier of each kind a controller drives, and one controller of every
// controller class of the library on it.
NiParticleSystemPtr SystemWithEveryController()
{
    NiParticleSystemPtr system = new NiParticleSystem(32, true, true, false);
    system->SetName(NiFixedString("fountain"));
    auto named = [&](NiPSysModifier* modifier, const char* name)
    {
        modifier->SetName(NiFixedString(name));
        system->AddModifier(modifier);
    };
    named(MakeNamedBox("jet"), "jet");
    named(new NiPSysGravityModifier, "push");
    named(new NiPSysRotationModifier, "spin");
    named(new NiPSysVortexFieldModifier, "swirl");
    named(new NiPSysAirFieldModifier, "air");
    auto attach = [&](NiPSysModifierCtlr* controller, float value)
    {
        controller->SetInterpolator(new NiFloatInterpolator(value));
        controller->SetBeginKeyTime(0.0f);
        controller->SetEndKeyTime(4.0f);
        controller->SetTarget(system);
    };
    attach(new NiPSysEmitterSpeedCtlr("jet"), 2.0f);
    attach(new NiPSysEmitterDeclinationCtlr("jet"), 0.5f);
    attach(new NiPSysEmitterDeclinationVarCtlr("jet"), 0.25f);
    attach(new NiPSysEmitterPlanarAngleCtlr("jet"), 1.0f);
    attach(new NiPSysEmitterPlanarAngleVarCtlr("jet"), 0.125f);
    attach(new NiPSysEmitterInitialRadiusCtlr("jet"), 0.75f);
    attach(new NiPSysEmitterLifeSpanCtlr("jet"), 3.0f);
    attach(new NiPSysGravityStrengthCtlr("push"), 9.0f);
    attach(new NiPSysInitialRotSpeedCtlr("spin"), 1.5f);
    attach(new NiPSysInitialRotSpeedVarCtlr("spin"), 0.5f);
    attach(new NiPSysInitialRotAngleCtlr("spin"), 0.25f);
    attach(new NiPSysInitialRotAngleVarCtlr("spin"), 0.1f);
    attach(new NiPSysFieldMagnitudeCtlr("swirl"), 4.0f);
    attach(new NiPSysFieldAttenuationCtlr("swirl"), 1.0f);
    attach(new NiPSysFieldMaxDistanceCtlr("swirl"), 6.0f);
    attach(new NiPSysAirFieldAirFrictionCtlr("air"), 0.5f);
    attach(new NiPSysAirFieldInheritVelocityCtlr("air"), 0.25f);
    attach(new NiPSysAirFieldSpreadCtlr("air"), 0.75f);
    auto* active = new NiPSysModifierActiveCtlr("spin");
    active->SetInterpolator(new NiBoolInterpolator(true));
    active->SetTarget(system);
    auto* emitter = new NiPSysEmitterCtlr("jet");
    emitter->SetInterpolatorAt(new NiFloatInterpolator(20.0f), 0);
    emitter->SetInterpolatorAt(new NiBoolInterpolator(true), 1);
    emitter->SetBeginKeyTime(0.0f);
    emitter->SetEndKeyTime(4.0f);
    emitter->SetTarget(system);
    return system;
}
} // namespace

TEST(NiPSysModifierCtlrTest, EveryControllerClassRoundTripsAndBindsAfterLoading)
{
    NiParticleSystemPtr system = SystemWithEveryController();
    const std::vector<uint8_t> bytes = psystest::SaveToBytes({system});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = NiDynamicCast(NiParticleSystem, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(system));

    std::vector<std::string> classes;
    for (NiTimeController* c = loaded->GetControllers(); c != nullptr; c = c->GetNext())
    {
        auto* controller = NiDynamicCast(NiPSysModifierCtlr, c);
        ASSERT_NE(controller, nullptr) << c->GetRTTI()->GetName();
        classes.push_back(c->GetRTTI()->GetName());
        // Bound after the link step to the loaded system's modifier of its name.
        EXPECT_EQ(controller->GetModifierPointer(), loaded->GetModifierByName(controller->GetModifierName()))
            << classes.back();
        EXPECT_NE(controller->GetModifierPointer(), nullptr) << classes.back();
        EXPECT_TRUE(controller->AcceptsTarget(loaded)) << classes.back();
    }
    EXPECT_EQ(classes.size(), 20u);

    // The loaded controllers drive the loaded modifiers.
    for (NiTimeController* c = loaded->GetControllers(); c != nullptr; c = c->GetNext())
    {
        c->Update(1.0f);
    }
    auto* air = NiDynamicCast(NiPSysAirFieldModifier, loaded->GetModifierByName(NiFixedString("air")));
    ASSERT_NE(air, nullptr);
    EXPECT_EQ(air->GetSpread(), 0.75f);
    auto* jet = NiDynamicCast(NiPSysEmitter, loaded->GetModifierByName(NiFixedString("jet")));
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->GetLifeSpan(), 3.0f);
}
