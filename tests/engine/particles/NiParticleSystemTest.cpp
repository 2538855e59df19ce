// The modifier pipeline: ordering, update times, resets, world space, transforms and streaming.
#include "ParticleTestSupport.h"
#include "engine/core/NiNode.h"
#include "engine/core/math/NiMath.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

#include <cmath>

using psystest::RecordingModifier;

namespace
{
NiMatrix3 RotationZ(float angle)
{
    NiMatrix3 m;
    m.MakeZRotation(angle);
    return m;
}
} // namespace

TEST(NiParticleSystemTest, ModifiersRunByOrderEqualOrdersAsAdded)
{
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    system->AddModifier(new RecordingModifier("A", 3000, &log));
    system->AddModifier(new RecordingModifier("B", 3000, &log));
    system->AddModifier(new RecordingModifier("C", 2000, &log));
    system->AddModifier(new RecordingModifier("D", 3000, &log));
    system->DoUpdate(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "A", "B", "D"}));
    EXPECT_EQ(system->GetModifierAt(0)->GetSystemPointer(), system);
}

TEST(NiParticleSystemTest, FirstUpdateSeesZeroElapsedTime)
{
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    auto* recorder = new RecordingModifier("A", 0, &log);
    system->AddModifier(recorder);
    system->DoUpdate(5.0f);
    system->DoUpdate(6.0f);
    ASSERT_EQ(recorder->m_systemLastTimes.size(), 2u);
    EXPECT_EQ(recorder->m_systemLastTimes[0], 5.0f);
    EXPECT_EQ(recorder->m_systemLastTimes[1], 5.0f);
    EXPECT_EQ(system->GetLastTime(), 6.0f);
}

TEST(NiParticleSystemTest, TimeGoingBackResetsTheSystem)
{
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(8, false, false, false);
    auto* recorder = new RecordingModifier("A", 0, &log);
    system->AddModifier(recorder);
    system->DoUpdate(5.0f);
    psystest::FillLive(system->GetPSysData(), 3);
    psystest::AddMarked(system->GetPSysData(), 9);
    system->DoUpdate(2.0f);
    EXPECT_EQ(recorder->m_resets, 1);
    EXPECT_EQ(system->GetPSysData()->GetActiveVertexCount(), 0);
    EXPECT_EQ(recorder->m_systemLastTimes.back(), 2.0f);
}

TEST(NiParticleSystemTest, RequestedResetDropsPendingAdditions)
{
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(8, false, false, false);
    system->AddModifier(new RecordingModifier("A", 0, &log));
    system->DoUpdate(1.0f);
    psystest::AddMarked(system->GetPSysData(), 1);
    psystest::AddMarked(system->GetPSysData(), 2);
    system->RequestReset();
    system->DoUpdate(2.0f);
    EXPECT_EQ(system->GetPSysData()->GetActiveVertexCount(), 0);
    EXPECT_EQ(system->GetPSysData()->GetNumAddedParticles(), 0);
    EXPECT_FALSE(system->GetResetRequested());
}

TEST(NiParticleSystemTest, InactiveModifierIsSkippedButStillInitialisesAndResets)
{
    std::vector<std::string> log;
    NiParticleSystemPtr system = new NiParticleSystem(8, false, false, false);
    auto* recorder = new RecordingModifier("A", 0, &log);
    recorder->SetActive(false);
    system->AddModifier(recorder);
    system->DoUpdate(1.0f);
    system->InitializeNewParticle(3);
    system->ResetParticleSystem();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(recorder->m_initialized, (std::vector<uint16_t>{3}));
    EXPECT_EQ(recorder->m_resets, 1);
}

TEST(NiParticleSystemTest, WorldSpaceSystemUnderMovedParentStaysInPlace)
{
    NiNodePtr parent = new NiNode;
    NiParticleSystemPtr system = new NiParticleSystem(8, false, false, true);
    parent->AttachChild(system);
    parent->SetTranslate(NiPoint3(10.0f, 0.0f, 0.0f));
    parent->SetRotate(RotationZ(0.5f));
    parent->SetScale(2.0f);
    system->AddModifier(new NiPSysBoundUpdateModifier("bound", 0));
    NiPSysData* data = system->GetPSysData();
    psystest::FillLive(data, 1);
    data->GetVertices()[0] = NiPoint3(1.0f, 2.0f, 3.0f);
    data->GetRadii()[0] = 0.5f;
    parent->Update(0.0f);
    system->DoUpdate(0.0f);
    system->UpdateWorldBound();
    EXPECT_EQ(system->GetWorldTranslate(), NiPoint3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(system->GetWorldRotate(), NiMatrix3::IDENTITY);
    EXPECT_FLOAT_EQ(system->GetWorldScale(), 2.0f);
    EXPECT_EQ(system->GetUnmodifiedWorldTransform().m_Translate, NiPoint3(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(system->GetDynamicBounds());
    EXPECT_FLOAT_EQ(system->GetWorldBound().GetRadius(), data->GetBound().GetRadius() * 2.0f);
    EXPECT_FLOAT_EQ(system->GetWorldBound().GetCenter().x, data->GetBound().GetCenter().x * 2.0f);
}

TEST(NiParticleSystemTest, ObjectToSystemTransformStaysFiniteAtWorldScaleZero)
{
    NiNodePtr root = new NiNode;
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    NiNodePtr object = new NiNode;
    root->AttachChild(system);
    root->AttachChild(object);
    system->SetScale(0.0f);
    object->SetTranslate(NiPoint3(1.0f, 0.0f, 0.0f));
    root->Update(0.0f);
    const NiTransform t = NiParticleSystem::ComputeObjectToSystemTransform(system, object);
    EXPECT_TRUE(std::isfinite(t.m_fScale));
    EXPECT_FLOAT_EQ(t.m_fScale, 1e4f);
    EXPECT_TRUE(std::isfinite(t.m_Translate.x));
    const NiTransform same = NiParticleSystem::ComputeObjectToSystemTransform(system, system);
    EXPECT_EQ(same.m_fScale, 1.0f);
    EXPECT_EQ(same.m_Translate, NiPoint3(0.0f, 0.0f, 0.0f));
}

TEST(NiParticleSystemTest, CosineIsRoundedOnceFromDouble)
{
    for (float angle : {0.0f, 0.5f, 1.5707964f, 3.1415927f, -2.0f, 100.0f})
    {
        EXPECT_EQ(NiCos(angle), static_cast<float>(std::cos(static_cast<double>(angle))));
        EXPECT_EQ(SinF(angle), static_cast<float>(std::sin(static_cast<double>(angle))));
    }
}

namespace
{
// Keeps its modifiers in the order given, to save a file that stores them unsorted.
class UnsortedSystem : public NiParticleSystem
{
public:
    using NiParticleSystem::NiParticleSystem;
    void Append(NiPSysModifier* modifier)
    {
        m_kModifierList.push_back(NiPSysModifierPtr(modifier));
        modifier->SetSystemPointer(this);
    }
};
} // namespace

TEST(NiParticleSystemTest, UnsortedFileLoadsSortedAndSavesSorted)
{
    NiPointer<UnsortedSystem> system = new UnsortedSystem(4, false, false, false);
    system->Append(new NiPSysBoundUpdateModifier("bound", 2));
    system->Append(new NiPSysAgeDeathModifier("age", false, nullptr));
    system->Append(new NiPSysPositionModifier("move"));
    NiStream first;
    ASSERT_TRUE(LoadBytes(first, psystest::SaveToBytes({system})));
    auto* loaded = NiDynamicCast(NiParticleSystem, first.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetModifierCount(), 3u);
    EXPECT_STREQ(loaded->GetModifierAt(0)->GetName(), "age");
    EXPECT_STREQ(loaded->GetModifierAt(1)->GetName(), "move");
    EXPECT_STREQ(loaded->GetModifierAt(2)->GetName(), "bound");
    EXPECT_TRUE(loaded->GetDynamicBounds());
    EXPECT_TRUE(loaded->IsEqual(system));

    NiStream second;
    ASSERT_TRUE(LoadBytes(second, psystest::SaveToBytes({loaded})));
    auto* again = NiDynamicCast(NiParticleSystem, second.GetObjectAt(0));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetModifierAt(0)->GetName(), "age");
    EXPECT_STREQ(again->GetModifierAt(2)->GetName(), "bound");
    EXPECT_TRUE(again->IsEqual(loaded));
}

TEST(NiParticleSystemTest, CloneRetargetsModifiersAndCopiesData)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    auto* spawn = new NiPSysSpawnModifier("spawn", 1, 1.0f, 1, 1, 0.0f, 0.0f, 1.0f, 0.0f);
    system->AddModifier(new NiPSysAgeDeathModifier("age", true, spawn));
    system->AddModifier(spawn);
    psystest::FillLive(system->GetPSysData(), 2);
    NiParticleSystemPtr clone = NiDynamicCast(NiParticleSystem, system->Clone());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetModifierCount(), 2u);
    EXPECT_EQ(clone->GetModifierAt(0)->GetSystemPointer(), clone);
    auto* age = NiDynamicCast(NiPSysAgeDeathModifier, clone->GetModifierAt(0));
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(age->GetSpawnModifier(), clone->GetModifierAt(1));
    EXPECT_NE(clone->GetPSysData(), system->GetPSysData());
    EXPECT_TRUE(clone->GetPSysData()->IsEqual(system->GetPSysData()));
}
