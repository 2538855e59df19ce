// Emitters and spawn modifiers read from files of each version the client loads, then saved in
// the current form and read back equal.
#include "ParticleTestSupport.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kVersions[] = {0x0A010000, 0x0A030002, 0x0A030005, 0x14000002, 0x14030009};

void ModifierFields(niftest::NifBytes& bytes, uint32_t version, const std::string& name, uint32_t order)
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
    bytes.U32(order).U32(0xFFFFFFFF).U8(1);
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
