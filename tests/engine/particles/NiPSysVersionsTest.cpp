// Emitters and spawn modifiers read from files of each version the client loads, then saved in
// the current form and read back equal.
#include "ParticleTestSupport.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "engine/particles/NiPSysSystemControllers.h"
#include "engine/particles/NiParticleSystem.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kVersions[] = {0x0A010000, 0x0A030002, 0x0A030005, 0x14000002, 0x14030009};

void ModifierFields(niftest::NifBytes& bytes, uint32_t version, const std::string& name, uint32_t order,
                    uint32_t target = 0xFFFFFFFF)
{
    if (version <= 0x0A010071)
    {
        bytes.U32(0);
    }
    if (version >= 0x14010001)
    {
        bytes.U32(0xFFFFFFFF);
    }
    else
    {
        bytes.Text(name);
    }
    bytes.U32(order).U32(target).U8(1);
}

std::vector<uint8_t> BoxEmitterFile(uint32_t version)
{
    niftest::NifBytes bytes;
    ModifierFields(bytes, version, "box", 1000);
    bytes.F32(3.0f).F32(1.0f).F32(0.5f).F32(0.25f).F32(1.5f).F32(0.75f);
    bytes.F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f);
    bytes.F32(2.0f);
    if (version >= 0x0A030002)
    {
        bytes.F32(0.125f);
    }
    bytes.F32(4.0f).F32(1.0f);
    bytes.U32(0xFFFFFFFF);
    bytes.F32(5.0f).F32(6.0f).F32(7.0f);
    return animtest::BuildFile(version, {{"NiPSysBoxEmitter", bytes.Get()}});
}

std::vector<uint8_t> SpawnFile(uint32_t version)
{
    niftest::NifBytes bytes;
    ModifierFields(bytes, version, "spawn", 1000);
    bytes.U16(2).F32(0.5f).U16(1).U16(3).F32(0.25f).F32(0.125f).F32(2.0f).F32(1.0f);
    return animtest::BuildFile(version, {{"NiPSysSpawnModifier", bytes.Get()}});
}

// Two particles with positions; older files rotate them by quaternions (a half turn about z
// for particle 1), newer ones by angle and axis.
niftest::NifBytes DataBlock(uint32_t version)
{
    niftest::NifBytes bytes;
    // The group index: the object's part up to 10.1.0.113, the geometry data's own after.
    bytes.U32(0);
    bytes.U16(2).U8(0).U8(0);
    bytes.U8(1).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
    bytes.U16(0).U8(0);
    bytes.F32(0).F32(0).F32(0).F32(10);
    bytes.U8(0).U16(0);
    if (version >= 0x0A030007)
    {
        bytes.U32(0xFFFFFFFF);
    }
    bytes.U8(0).U16(2).U8(0);
    if (version < 0x0A030005)
    {
        bytes.U8(1).F32(1).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1);
    }
    else
    {
        bytes.U8(0);
        bytes.U8(1).F32(0.0f).F32(3.14159265f);
        bytes.U8(1).F32(0).F32(0).F32(1).F32(0).F32(0).F32(1);
    }
    for (int i = 0; i < 2; ++i)
    {
        bytes.F32(1.0f + i).F32(2.0f).F32(3.0f);
        if (version < 0x0A030005)
        {
            bytes.F32(9.0f).F32(9.0f).F32(9.0f);
        }
        bytes.F32(0.5f * i).F32(4.0f).F32(7.0f).U16(static_cast<uint16_t>(i)).U16(0x10);
    }
    if (version >= 0x14000002)
    {
        bytes.U8(1).F32(0.25f).F32(0.75f);
    }
    bytes.U16(0).U16(2);
    return bytes;
}

std::vector<uint8_t> DataFile(uint32_t version)
{
    return animtest::BuildFile(version, {{"NiPSysData", DataBlock(version).Get()}});
}

// A system (block 0) with its data (1), a reset-on-loop controller (2) ahead of the update
// controller (3), and a position modifier (4). The controllers' flags carry bit 0x20, which
// files before 10.1.0.109 did not define.
std::vector<uint8_t> SystemFile(uint32_t version)
{
    constexpr uint32_t kNone = 0xFFFFFFFF;
    niftest::NifBytes system;
    if (version <= 0x0A010071)
    {
        system.U32(0);
    }
    if (version >= 0x14010001)
    {
        system.U32(kNone);
    }
    else
    {
        system.Text("sparks");
    }
    system.U32(0).U32(2);
    system.U16(0x0008).F32(1.0f).F32(2.0f).F32(3.0f);
    system.F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1);
    system.F32(1.0f).U32(0).U32(kNone);
    system.U32(1).U32(kNone);
    if (version < 0x14020005)
    {
        system.U8(0);
    }
    else
    {
        system.U32(0).U32(kNone);
        if (version >= 0x14020007)
        {
            system.U8(1);
        }
    }
    system.U8(0).U32(1).U32(4);

    auto controller = [version](uint32_t next, float frequency)
    {
        niftest::NifBytes bytes;
        if (version <= 0x0A010071)
        {
            bytes.U32(0);
        }
        bytes.U32(next).U16(0x0028).F32(frequency).F32(1.0f).F32(0.0f).F32(4.0f).U32(0);
        return bytes;
    };
    niftest::NifBytes move;
    ModifierFields(move, version, "move", 6000, 0);
    return animtest::BuildFile(version, {{"NiParticleSystem", system.Get()},
                                         {"NiPSysData", DataBlock(version).Get()},
                                         {"NiPSysResetOnLoopCtlr", controller(3, 0.5f).Get()},
                                         {"NiPSysUpdateCtlr", controller(kNone, 2.0f).Get()},
                                         {"NiPSysPositionModifier", move.Get()}});
}

// An age/death modifier linked to the spawn modifier after it, then a position and a bound
// update modifier, none of them in a system.
std::vector<uint8_t> LifeCycleFile(uint32_t version)
{
    niftest::NifBytes age;
    ModifierFields(age, version, "age", 3000);
    age.U8(1).U32(1);
    niftest::NifBytes spawn;
    ModifierFields(spawn, version, "spawn", 3000);
    spawn.U16(2).F32(0.5f).U16(1).U16(3).F32(0.25f).F32(0.125f).F32(2.0f).F32(1.0f);
    niftest::NifBytes move;
    ModifierFields(move, version, "move", 6000);
    niftest::NifBytes bound;
    ModifierFields(bound, version, "bound", 7000);
    bound.U16(4);
    return animtest::BuildFile(version,
                               {{"NiPSysAgeDeathModifier", age.Get()},
                                {"NiPSysSpawnModifier", spawn.Get()},
                                {"NiPSysPositionModifier", move.Get()},
                                {"NiPSysBoundUpdateModifier", bound.Get()}},
                               {0, 1, 2, 3});
}

template <class T> NiPointer<T> LoadOnly(const std::vector<uint8_t>& bytes)
{
    NiStream stream;
    if (!LoadBytes(stream, bytes) || stream.GetObjectCount() != 1)
    {
        return nullptr;
    }
    return NiDynamicCast(T, stream.GetObjectAt(0));
}
} // namespace

TEST(NiPSysVersionsTest, BoxEmitterReadsEveryVersionAndSavesTheCurrentForm)
{
    for (uint32_t version : kVersions)
    {
        NiPointer<NiPSysBoxEmitter> emitter = LoadOnly<NiPSysBoxEmitter>(BoxEmitterFile(version));
        ASSERT_NE(emitter, nullptr) << std::hex << version;
        // Newer files name it through the string table, which these files leave empty.
        EXPECT_STREQ(emitter->GetName(), version >= 0x14010001 ? nullptr : "box");
        EXPECT_EQ(emitter->GetOrder(), 1000u);
        EXPECT_EQ(emitter->GetSpeed(), 3.0f);
        EXPECT_EQ(emitter->GetPlanarAngleVar(), 0.75f);
        EXPECT_EQ(emitter->GetInitialColor(), NiColorA(0.1f, 0.2f, 0.3f, 0.4f));
        EXPECT_EQ(emitter->GetRadiusVar(), version >= 0x0A030002 ? 0.125f : 0.0f);
        EXPECT_EQ(emitter->GetLifeSpanVar(), 1.0f);
        EXPECT_EQ(emitter->GetEmitterObj(), nullptr);
        NiPointer<NiPSysBoxEmitter> again = LoadOnly<NiPSysBoxEmitter>(psystest::SaveToBytes({emitter}));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->IsEqual(emitter)) << std::hex << version;
    }
}

TEST(NiPSysVersionsTest, SpawnModifierReadsEveryVersion)
{
    for (uint32_t version : kVersions)
    {
        NiPointer<NiPSysSpawnModifier> spawn = LoadOnly<NiPSysSpawnModifier>(SpawnFile(version));
        ASSERT_NE(spawn, nullptr) << std::hex << version;
        EXPECT_EQ(spawn->GetNumSpawnGenerations(), 2);
        EXPECT_EQ(spawn->GetMaxNumToSpawn(), 3);
        EXPECT_EQ(spawn->GetLifeSpanVar(), 1.0f);
        NiPointer<NiPSysSpawnModifier> again = LoadOnly<NiPSysSpawnModifier>(psystest::SaveToBytes({spawn}));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->IsEqual(spawn));
    }
}

TEST(NiPSysVersionsTest, TruncatedEmitterFailsTheLoad)
{
    std::vector<uint8_t> bytes = BoxEmitterFile(0x14030009);
    bytes.resize(bytes.size() - 16);
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, bytes));
}

TEST(NiPSysVersionsTest, DataReadsEveryVersionAndSavesTheCurrentForm)
{
    for (uint32_t version : kVersions)
    {
        NiPointer<NiPSysData> data = LoadOnly<NiPSysData>(DataFile(version));
        ASSERT_NE(data, nullptr) << std::hex << version;
        EXPECT_EQ(data->GetActiveVertexCount(), 2);
        // The dropped vector of old records does not shift the fields after it.
        const NiParticleInfo& second = data->GetParticleInfo()[1];
        EXPECT_EQ(second.m_kVelocity, NiPoint3(2.0f, 2.0f, 3.0f)) << std::hex << version;
        EXPECT_EQ(second.m_fAge, 0.5f);
        EXPECT_EQ(second.m_fLifeSpan, 4.0f);
        EXPECT_EQ(second.m_fLastUpdate, 7.0f);
        EXPECT_EQ(second.m_usGeneration, 1);
        EXPECT_EQ(second.m_usTag, 0x10);
        // Quaternions of old files become angles; speeds are zero until files carry them.
        ASSERT_NE(data->GetRotationAngles(), nullptr);
        EXPECT_NEAR(data->GetRotationAngles()[1], 3.14159265f, 1e-5f) << std::hex << version;
        ASSERT_NE(data->GetRotationSpeeds(), nullptr);
        EXPECT_EQ(data->GetRotationSpeeds()[1], version >= 0x14000002 ? 0.75f : 0.0f) << std::hex << version;

        NiPointer<NiPSysData> again = LoadOnly<NiPSysData>(psystest::SaveToBytes({data}));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->IsEqual(data)) << std::hex << version;
    }
}

TEST(NiPSysVersionsTest, LifeCycleModifiersReadEveryVersionAndSaveTheCurrentForm)
{
    for (uint32_t version : kVersions)
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, LifeCycleFile(version))) << std::hex << version;
        ASSERT_EQ(stream.GetObjectCount(), 4u);
        auto* age = NiDynamicCast(NiPSysAgeDeathModifier, stream.GetObjectAt(0));
        auto* spawn = NiDynamicCast(NiPSysSpawnModifier, stream.GetObjectAt(1));
        auto* move = NiDynamicCast(NiPSysPositionModifier, stream.GetObjectAt(2));
        auto* bound = NiDynamicCast(NiPSysBoundUpdateModifier, stream.GetObjectAt(3));
        ASSERT_TRUE(age != nullptr && spawn != nullptr && move != nullptr && bound != nullptr)
            << std::hex << version;
        EXPECT_TRUE(age->GetSpawnOnDeath());
        // Neither belongs to a system, so the spawn link is not kept.
        EXPECT_EQ(age->GetSpawnModifier(), nullptr);
        EXPECT_EQ(move->GetOrder(), 6000u);
        EXPECT_EQ(bound->GetUpdateSkip(), 4);

        NiStream again;
        ASSERT_TRUE(LoadBytes(again, psystest::SaveToBytes({age, spawn, move, bound})));
        ASSERT_EQ(again.GetObjectCount(), 4u);
        for (uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(again.GetObjectAt(i)->IsEqual(stream.GetObjectAt(i)))
                << std::hex << version << " " << i;
        }
    }
}

TEST(NiPSysVersionsTest, SystemAndItsControllersReadEveryVersionAndSaveTheCurrentForm)
{
    for (uint32_t version : kVersions)
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, SystemFile(version))) << std::hex << version;
        auto* system = NiDynamicCast(NiParticleSystem, stream.GetObjectAt(0));
        ASSERT_NE(system, nullptr) << std::hex << version;
        EXPECT_STREQ(system->GetName(), version >= 0x14010001 ? nullptr : "sparks");
        EXPECT_FALSE(system->GetWorldSpace());
        EXPECT_EQ(system->GetTranslate(), NiPoint3(1.0f, 2.0f, 3.0f));
        EXPECT_NE(NiDynamicCast(NiPSysData, system->GetModelData()), nullptr);
        ASSERT_EQ(system->GetModifierCount(), 1u);
        EXPECT_EQ(system->GetModifierAt(0)->GetOrder(), 6000u);
        EXPECT_EQ(system->GetModifierAt(0)->GetSystemPointer(), system);

        auto* reset = NiDynamicCast(NiPSysResetOnLoopCtlr, system->GetControllers());
        ASSERT_NE(reset, nullptr) << std::hex << version;
        auto* update = NiDynamicCast(NiPSysUpdateCtlr, reset->GetNext());
        ASSERT_NE(update, nullptr) << std::hex << version;
        EXPECT_EQ(update->GetNext(), nullptr);
        EXPECT_EQ(update->GetTarget(), system);
        EXPECT_EQ(reset->GetFrequency(), 0.5f);
        EXPECT_EQ(update->GetFrequency(), 2.0f);
        EXPECT_EQ(update->GetPhase(), 1.0f);
        // Bit 0x20 is cleared in files older than 10.1.0.109.
        EXPECT_EQ((update->GetFlags() & 0x0020u) != 0, version >= 0x0A01006D) << std::hex << version;

        NiStream again;
        ASSERT_TRUE(LoadBytes(again, psystest::SaveToBytes({system}))) << std::hex << version;
        auto* copy = NiDynamicCast(NiParticleSystem, again.GetObjectAt(0));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->IsEqual(system)) << std::hex << version;
        auto* copiedReset = NiDynamicCast(NiPSysResetOnLoopCtlr, copy->GetControllers());
        ASSERT_NE(copiedReset, nullptr);
        ASSERT_NE(NiDynamicCast(NiPSysUpdateCtlr, copiedReset->GetNext()), nullptr);
        EXPECT_EQ(copiedReset->GetNext()->GetFlags(), update->GetFlags());
    }
}
