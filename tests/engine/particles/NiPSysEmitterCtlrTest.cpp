// The emitter controller: which grid points each update emits and with which ages, under constant
// and keyed rates and on/off tracks, wrapping times, a full data object, a same-named modifier that
// is no emitter, the old key container, and the interpolator slots.
#include "engine/particles/NiPSysEmitterCtlr.h"
#include "ParticleTestSupport.h"
#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiControllerSequence.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiNode.h"
#include "engine/particles/NiPSysEmitter.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const NiColorA kJetColor(1.0f, 1.0f, 1.0f, 1.0f);

// Records every batch it is asked for; forwards to the real emission only when asked to.
class RecordingEmitter : public NiPSysEmitter
{
public:
    explicit RecordingEmitter(const char* name, bool emit = false)
        : NiPSysEmitter(name, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kJetColor, 1.0f, 100.0f, 0.0f, 0.0f),
          m_emit(emit)
    {
    }
    void EmitParticles(float time, uint16_t count, const float* ages) override
    {
        m_times.push_back(time);
        m_counts.push_back(count);
        for (uint16_t i = 0; i < count; ++i)
        {
            m_ages.push_back(ages[i]);
        }
        if (m_emit)
        {
            NiPSysEmitter::EmitParticles(time, count, ages);
        }
    }
    void SetStartPositionAndVelocity(NiPoint3&, NiParticleInfo&) override {}

    bool m_emit;
    std::vector<float> m_times;
    std::vector<uint16_t> m_counts;
    std::vector<float> m_ages;
};

NiFloatInterpolator* RateKeys(const std::vector<FloatKey>& keys)
{
    auto* rate = new NiFloatInterpolator;
    rate->ReplaceKeys(static_cast<uint32_t>(keys.size()), animtest::MakeKeys(KEY_FLOAT, INTERP_LIN, keys),
                      INTERP_LIN);
    return rate;
}

NiBoolInterpolator* ActiveKeys(const std::vector<BoolKey>& keys)
{
    NiBoolDataPtr data = new NiBoolData;
    data->ReplaceKeys(animtest::MakeKeys(KEY_BOOL, INTERP_STEP, keys), static_cast<uint32_t>(keys.size()),
                      INTERP_STEP);
    return new NiBoolInterpolator(static_cast<NiBoolData*>(data));
}

struct Rig
{
    NiParticleSystemPtr m_system;
    RecordingEmitter* m_emitter = nullptr;
    NiPointer<NiPSysEmitterCtlr> m_controller;
};

Rig MakeRig(NiInterpolator* rate, NiInterpolator* active, NiTimeController::CycleType cycle, float hiKeyTime,
            bool emit = false, uint16_t capacity = 64)
{
    Rig rig;
    rig.m_system = new NiParticleSystem(capacity, false, false, false);
    rig.m_emitter = new RecordingEmitter("jet", emit);
    rig.m_system->AddModifier(rig.m_emitter);
    rig.m_controller = new NiPSysEmitterCtlr("jet");
    rig.m_controller->SetInterpolatorAt(rate, NiPSysEmitterCtlr::kBirthRateIndex);
    rig.m_controller->SetInterpolatorAt(active, NiPSysEmitterCtlr::kEmitterActiveIndex);
    rig.m_controller->SetCycleType(cycle);
    rig.m_controller->SetBeginKeyTime(0.0f);
    rig.m_controller->SetEndKeyTime(hiKeyTime);
    rig.m_controller->SetTarget(rig.m_system);
    return rig;
}

struct EmissionCase
{
    const char* m_name;
    std::vector<FloatKey> m_rateKeys; // empty: a constant rate
    float m_rate;
    std::vector<BoolKey> m_activeKeys; // empty: constantly on
    NiTimeController::CycleType m_cycle;
    float m_hiKeyTime;
    std::vector<float> m_times;
    // The ages emitted by each update, in order.
    std::vector<std::vector<float>> m_ages;
};

std::vector<float> Grid(float end, float first, float last, float step)
{
    std::vector<float> ages;
    for (float point = first; point <= last + step * 0.5f; point += step)
    {
        ages.push_back(end - point);
    }
    return ages;
}

const std::vector<EmissionCase> kEmissionCases = {
    {"ConstantRateFillsTheGrid",
     {},
     10.0f,
     {},
     NiTimeController::CLAMP,
     100.0f,
     {0.0f, 0.25f, 0.5f},
     {{}, {0.15f, 0.05f}, {0.2f, 0.1f, 0.0f}}},
    {"FractionsCarryOverWithoutBeingStored",
     {},
     3.0f,
     {},
     NiTimeController::CLAMP,
     100.0f,
     {0.0f, 0.1f, 0.2f, 0.3f, 0.4f},
     {{}, {}, {}, {}, {0.4f - 1.0f / 3.0f}}},
    {"ConstantRateRestartsTheGridWhenTimeWraps",
     {},
     10.0f,
     {},
     NiTimeController::LOOP,
     1.0f,
     {0.55f, 0.85f, 1.15f},
     {{}, {0.25f, 0.15f, 0.05f}, {0.05f}}},
    {"KeyedRateEmitsTheTailAndTheHeadWhenTimeWraps",
     {{0.0f, 10.0f}, {1.0f, 10.0f}},
     0.0f,
     {},
     NiTimeController::LOOP,
     1.0f,
     {0.55f, 0.85f, 1.15f},
     {{}, {0.25f, 0.15f, 0.05f}, {0.1f, 0.0f, 0.05f}}},
    {"ActiveRunEndsAtItsOffKey",
     {},
     10.0f,
     {{0.0f, 1}, {5.0f, 0}},
     NiTimeController::CLAMP,
     100.0f,
     {4.0f, 6.0f, 7.0f},
     {{}, Grid(5.0f, 4.1f, 5.0f, 0.1f), {}}},
    {"ActiveRunIsCountedFromItsOnKey",
     {},
     10.0f,
     {{0.0f, 0}, {2.0f, 1}, {3.0f, 0}},
     NiTimeController::CLAMP,
     100.0f,
     {1.0f, 4.0f},
     {{}, Grid(3.0f, 2.1f, 3.0f, 0.1f)}},
    {"ActiveTrackEndingOnStopsAtItsLastKey",
     {},
     10.0f,
     {{0.0f, 1}, {2.0f, 1}},
     NiTimeController::CLAMP,
     100.0f,
     {1.0f, 3.0f, 4.0f},
     {{}, Grid(2.0f, 1.1f, 2.0f, 0.1f), {}}},
};

class EmissionTable : public ::testing::TestWithParam<EmissionCase>
{
};
} // namespace

TEST_P(EmissionTable, EmitsTheGridPointsOfEachUpdate)
{
    const EmissionCase& c = GetParam();
    NiInterpolator* rate = c.m_rateKeys.empty() ? new NiFloatInterpolator(c.m_rate) : RateKeys(c.m_rateKeys);
    NiInterpolator* active = c.m_activeKeys.empty()
                                 ? new NiBoolInterpolator(true)
                                 : static_cast<NiInterpolator*>(ActiveKeys(c.m_activeKeys));
    Rig rig = MakeRig(rate, active, c.m_cycle, c.m_hiKeyTime);
    ASSERT_EQ(c.m_times.size(), c.m_ages.size());
    for (size_t i = 0; i < c.m_times.size(); ++i)
    {
        rig.m_emitter->m_ages.clear();
        rig.m_controller->Update(c.m_times[i]);
        const std::vector<float>& got = rig.m_emitter->m_ages;
        ASSERT_EQ(got.size(), c.m_ages[i].size()) << "update " << i << " at " << c.m_times[i];
        for (size_t k = 0; k < got.size(); ++k)
        {
            EXPECT_NEAR(got[k], c.m_ages[i][k], 1e-4f) << "update " << i << " particle " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NiPSysEmitterCtlrTest, EmissionTable, ::testing::ValuesIn(kEmissionCases),
                         [](const ::testing::TestParamInfo<EmissionCase>& info)
                         { return info.param.m_name; });

TEST(NiPSysEmitterCtlrTest, EmissionTimeFollowsTheSystemClock)
{
    Rig rig = MakeRig(new NiFloatInterpolator(10.0f), new NiBoolInterpolator(true), NiTimeController::CLAMP,
                      100.0f);
    rig.m_system->DoUpdate(20.0f);
    rig.m_controller->Update(0.0f);
    rig.m_controller->Update(0.25f);
    ASSERT_EQ(rig.m_emitter->m_times.size(), 1u);
    EXPECT_FLOAT_EQ(rig.m_emitter->m_times[0], 20.25f);
}

TEST(NiPSysEmitterCtlrTest, AHugeRateEmitsAtMostTheFreeCapacity)
{
    Rig rig = MakeRig(new NiFloatInterpolator(1.0e6f), new NiBoolInterpolator(true), NiTimeController::CLAMP,
                      100.0f, true, 8);
    rig.m_controller->Update(0.0f);
    rig.m_controller->Update(1.0f);
    // One second at a million per second would wrap a 16-bit count to 16960.
    ASSERT_EQ(rig.m_emitter->m_counts.size(), 1u);
    EXPECT_EQ(rig.m_emitter->m_counts[0], 8u);
    EXPECT_EQ(rig.m_system->GetPSysData()->GetNumAddedParticles(), 8u);
}

TEST(NiPSysEmitterCtlrTest, ASameNamedModifierThatIsNoEmitterReceivesNothing)
{
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(16, false, false, false);
    system->AddModifier(new psystest::RecordingModifier("jet", 1000, &log));
    NiPointer<NiPSysEmitterCtlr> controller = new NiPSysEmitterCtlr("jet");
    controller->SetInterpolatorAt(new NiFloatInterpolator(10.0f), 0);
    controller->SetInterpolatorAt(new NiBoolInterpolator(true), 1);
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(100.0f);
    controller->SetTarget(system);
    ASSERT_NE(controller->GetModifierPointer(), nullptr);
    EXPECT_FALSE(controller->AcceptsTarget(system));
    controller->Update(0.0f);
    controller->Update(1.0f);
    EXPECT_EQ(controller->GetLastAgeCount(), 0u);
    EXPECT_EQ(system->GetPSysData()->GetNumAddedParticles(), 0u);
}

TEST(NiPSysEmitterCtlrTest, StopAndBackwardTimeForgetTheLastEmission)
{
    Rig rig = MakeRig(new NiFloatInterpolator(10.0f), new NiBoolInterpolator(true), NiTimeController::CLAMP,
                      100.0f);
    rig.m_controller->Update(1.0f);
    EXPECT_EQ(rig.m_controller->GetLastEmissionTime(), 1.0f);
    rig.m_controller->Update(0.5f);
    // Going back unsets the time, so the update only records again.
    EXPECT_TRUE(rig.m_emitter->m_ages.empty());
    EXPECT_EQ(rig.m_controller->GetLastEmissionTime(), 0.5f);
    rig.m_controller->Stop();
    EXPECT_EQ(rig.m_controller->GetLastEmissionTime(), NiPSysEmitterCtlr::kUnset);
}

TEST(NiPSysEmitterCtlrTest, SteadyEmissionAllocatesNothing)
{
    NiShutdown();
    RecordingAllocator allocator;
    NiInitOptions options(&allocator, false);
    NiInit(&options);
    {
        Rig rig = MakeRig(new NiFloatInterpolator(120.0f), new NiBoolInterpolator(true),
                          NiTimeController::CLAMP, 1000.0f, true, 256);
        NiPSysData* data = rig.m_system->GetPSysData();
        float time = 0.0f;
        const auto frames = [&](int count)
        {
            for (int i = 0; i < count; ++i)
            {
                time += 1.0f / 30.0f;
                rig.m_controller->Update(time);
                data->ResolveAddedParticles();
                data->SetActiveVertexCount(0);
            }
        };
        frames(30);
        const uint32_t capacity = rig.m_controller->GetAgeCapacity();
        ASSERT_GE(capacity, 4u);
        allocator.m_calls.clear();
        const size_t emittedBefore = rig.m_emitter->m_ages.size();
        rig.m_emitter->m_ages.reserve(emittedBefore + 2000);
        rig.m_emitter->m_counts.reserve(1000);
        rig.m_emitter->m_times.reserve(1000);
        frames(120);
        size_t allocations = 0;
        for (const AllocatorCall& call : allocator.m_calls)
        {
            allocations += call.m_kind != AllocatorCall::DEALLOCATE ? 1 : 0;
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(rig.m_controller->GetAgeCapacity(), capacity);
        // 120 frames at 120 per second over 4 seconds.
        EXPECT_NEAR(static_cast<double>(rig.m_emitter->m_ages.size() - emittedBefore), 480.0, 2.0);
    }
    NiShutdown();
    NiInit(nullptr);
}

TEST(NiPSysEmitterCtlrTest, InterpolatorSlotsAreFoundByNameWithoutRegardToCase)
{
    NiPointer<NiPSysEmitterCtlr> controller = new NiPSysEmitterCtlr("jet");
    struct NameCase
    {
        const char* m_name;
        uint16_t m_index;
    };
    for (const NameCase& c : {NameCase{"BirthRate", 0}, NameCase{"birthrate", 0},
                              NameCase{"EMITTERACTIVE", 1}, NameCase{"Birth", 0xFFFF}, NameCase{"", 0xFFFF}})
    {
        EXPECT_EQ(controller->FindInterpolatorIndex(NiFixedString(c.m_name)), c.m_index) << c.m_name;
    }
    EXPECT_STREQ(static_cast<const char*>(controller->GetInterpolatorName(0)), "BirthRate");
    EXPECT_STREQ(static_cast<const char*>(controller->GetInterpolatorName(1)), "EmitterActive");
    EXPECT_FALSE(controller->GetInterpolatorName(2).Exists());

    NiInterpolatorPtr rate = new NiFloatInterpolator(1.0f);
    NiInterpolatorPtr active = new NiBoolInterpolator(true);
    EXPECT_TRUE(controller->AcceptsInterpolator(rate, 0));
    EXPECT_FALSE(controller->AcceptsInterpolator(rate, 1));
    EXPECT_TRUE(controller->AcceptsInterpolator(active, 1));
    EXPECT_FALSE(controller->AcceptsInterpolator(active, 0));
    NiInterpolatorPtr pose = controller->MakePoseInterpolator(0);
    float value = -1.0f;
    ASSERT_TRUE(pose->EvaluateFloat(0.0f, nullptr, value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(controller->MakePoseInterpolator(2), nullptr);
}

TEST(NiPSysEmitterCtlrTest, KeyRangeCoversBothTracks)
{
    NiPointer<NiPSysEmitterCtlr> controller = new NiPSysEmitterCtlr("jet");
    controller->SetInterpolatorAt(RateKeys({{1.0f, 5.0f}, {3.0f, 5.0f}}), 0);
    controller->SetInterpolatorAt(ActiveKeys({{0.5f, 1}, {2.0f, 0}}), 1);
    controller->RecomputeKeyTimeRange();
    EXPECT_EQ(controller->GetBeginKeyTime(), 0.5f);
    EXPECT_EQ(controller->GetEndKeyTime(), 3.0f);
}

TEST(NiPSysEmitterCtlrTest, UnderAManagerTheDominantRateEmitsAndATakeOverRestarts)
{
    NiPointer<NiBlendFloatInterpolator> rates = new NiBlendFloatInterpolator(true, 0.0f, 2);
    NiPointer<NiBlendBoolInterpolator> switches = new NiBlendBoolInterpolator(true, 0.0f, 2);
    NiInterpolatorPtr slow = new NiFloatInterpolator(10.0f);
    NiInterpolatorPtr fast = new NiFloatInterpolator(40.0f);
    const uint8_t slowIndex = rates->AddSource(slow, 1.0f, 0, 1.0f);
    switches->AddSource(NiInterpolatorPtr(new NiBoolInterpolator(true)), 1.0f, 0, 1.0f);
    Rig rig = MakeRig(rates, switches, NiTimeController::CLAMP, 100.0f);
    rig.m_controller->SetManagerControlled(true);

    // The sequence's own time drives emission, whatever the application time.
    rates->SetSourceTime(slowIndex, 1.0f);
    rig.m_controller->Update(50.0f);
    EXPECT_TRUE(rig.m_emitter->m_ages.empty());
    EXPECT_EQ(rig.m_controller->GetLastEmissionTime(), 1.0f);
    rates->SetSourceTime(slowIndex, 1.5f);
    rig.m_controller->Update(51.0f);
    EXPECT_EQ(rig.m_emitter->m_ages.size(), 5u);

    // A heavier rate takes over: the jump is not filled, then the new rate emits.
    const uint8_t fastIndex = rates->AddSource(fast, 3.0f, 0, 1.0f);
    rates->SetSourceTime(slowIndex, 2.0f);
    rates->SetSourceTime(fastIndex, 0.25f);
    rig.m_emitter->m_ages.clear();
    rig.m_controller->Update(52.0f);
    EXPECT_TRUE(rig.m_emitter->m_ages.empty());
    EXPECT_EQ(rig.m_controller->GetLastEmissionTime(), 0.25f);
    rates->SetSourceTime(slowIndex, 2.5f);
    rates->SetSourceTime(fastIndex, 0.5f);
    rig.m_controller->Update(53.0f);
    EXPECT_EQ(rig.m_emitter->m_ages.size(), 10u);
}

namespace
{
// A sequence holding a constant birth rate and an always-on track for the system's "jet" controller.
NiControllerSequencePtr RateSequence(const char* name, float rate)
{
    NiControllerSequencePtr sequence = new NiControllerSequence(NiFixedString(name), 0);
    sequence->SetKeyRange(0.0f, 10.0f);
    NiControllerSequence::BlockTag tag;
    tag.m_kObjectName = "fountain";
    tag.m_kControllerClass = "NiPSysEmitterCtlr";
    tag.m_kControllerName = "jet";
    tag.m_kInterpolatorName = "BirthRate";
    sequence->AddBlock(new NiFloatInterpolator(rate), tag);
    tag.m_kInterpolatorName = "EmitterActive";
    sequence->AddBlock(new NiBoolInterpolator(true), tag);
    return sequence;
}
} // namespace

TEST(NiPSysEmitterCtlrTest, ASequenceBlendEmitsFromItsDominantBirthRate)
{
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    Rig rig =
        MakeRig(new NiFloatInterpolator(1.0f), new NiBoolInterpolator(true), NiTimeController::CLAMP, 100.0f);
    rig.m_system->SetName("fountain");
    root->AttachChild(rig.m_system);
    NiControllerManagerPtr manager = new NiControllerManager(root, false);
    NiControllerSequencePtr slow = RateSequence("slow", 10.0f);
    NiControllerSequencePtr fast = RateSequence("fast", 40.0f);
    ASSERT_TRUE(manager->AttachSequence(slow));
    ASSERT_TRUE(manager->AttachSequence(fast));
    EXPECT_TRUE(rig.m_controller->IsManagerControlled());
    ASSERT_TRUE(manager->StartSequence(slow, 0, false, 1.0f));
    ASSERT_TRUE(manager->StartSequence(fast, 0, false, 3.0f));

    // The first update only marks where the dominant rate took over.
    root->Update(1.0f);
    EXPECT_TRUE(rig.m_emitter->m_ages.empty());
    root->Update(1.5f);
    // Half a second at the heavier sequence's 40 per second, not at the lighter one's 10.
    EXPECT_NEAR(static_cast<double>(rig.m_emitter->m_ages.size()), 20.0, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Files

namespace
{
void ControllerFields(niftest::NifBytes& bytes, uint32_t version, uint32_t target, const std::string& name)
{
    if (version <= 0x0A010071)
    {
        bytes.U32(0);
    }
    bytes.U32(0xFFFFFFFF).U16(0x004C).F32(1.0f).F32(0.0f).F32(0.0f).F32(2.0f).U32(target);
    if (version >= 0x0A010068 && version < 0x0A01006D)
    {
        bytes.U8(0);
    }
    if (version >= 0x0A010068)
    {
        bytes.U32(0xFFFFFFFF);
    }
    bytes.Text(name);
}

void EmitterCtlrDataFields(niftest::NifBytes& bytes, uint32_t birthType, uint32_t activeCount)
{
    bytes.U32(0);
    bytes.U32(2).U32(birthType).F32(0.0f).F32(4.0f).F32(2.0f).F32(8.0f);
    bytes.U32(activeCount);
    for (uint32_t i = 0; i < activeCount; ++i)
    {
        bytes.F32(static_cast<float>(i)).U8(static_cast<uint8_t>((i + 1) % 2));
    }
}

std::vector<uint8_t> OldEmitterCtlrFile(uint32_t birthType)
{
    niftest::NifBytes controller;
    ControllerFields(controller, animtest::kV101103, 0xFFFFFFFF, "jet");
    controller.U32(1);
    niftest::NifBytes data;
    EmitterCtlrDataFields(data, birthType, 3);
    return animtest::BuildFile(
        animtest::kV101103, {{"NiPSysEmitterCtlr", controller.Get()}, {"NiPSysEmitterCtlrData", data.Get()}});
}
} // namespace

TEST(NiPSysEmitterCtlrTest, AnOldFileBecomesTwoInterpolatorsAndSavesNoData)
{
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, OldEmitterCtlrFile(INTERP_LIN)));
    auto* controller = NiDynamicCast(NiPSysEmitterCtlr, stream.GetObjectAt(0));
    ASSERT_NE(controller, nullptr);
    auto* rate = NiDynamicCast(NiFloatInterpolator, controller->InterpolatorAt(0));
    auto* active = NiDynamicCast(NiBoolInterpolator, controller->InterpolatorAt(1));
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(active, nullptr);
    float value = 0.0f;
    ASSERT_TRUE(rate->EvaluateFloat(1.0f, nullptr, value));
    EXPECT_FLOAT_EQ(value, 6.0f);
    EXPECT_EQ(active->GetChannelKeyCount(0), 3u);
    bool on = false;
    ASSERT_TRUE(active->EvaluateBool(1.5f, nullptr, on));
    EXPECT_FALSE(on);

    const std::vector<uint8_t> saved = psystest::SaveToBytes({controller});
    const std::string text(saved.begin(), saved.end());
    EXPECT_EQ(text.find("NiPSysEmitterCtlrData"), std::string::npos);
    EXPECT_NE(text.find("NiFloatInterpolator"), std::string::npos);
    NiStream again;
    ASSERT_TRUE(LoadBytes(again, saved));
    auto* reloaded = NiDynamicCast(NiPSysEmitterCtlr, again.GetObjectAt(0));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsEqual(controller));
}

TEST(NiPSysEmitterCtlrTest, UnknownKeyTypesFailTheLoad)
{
    for (uint32_t type : {0u, 4u, 5u, 9u, 0xFFFFFFFFu})
    {
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, OldEmitterCtlrFile(type))) << type;
    }
}

TEST(NiPSysEmitterCtlrTest, KeyCountsBeyondTheFileFailTheLoad)
{
    niftest::NifBytes data;
    data.U32(0).U32(0x10000000).U32(INTERP_LIN).F32(0.0f).F32(1.0f);
    NiStream stream;
    EXPECT_FALSE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV101103, {{"NiPSysEmitterCtlrData", data.Get()}})));
}
