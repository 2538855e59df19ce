// Mesh particles: which template a generation gets, meshes following their particles through
// removals and resolves, pools, hiding until live, animation by particle age, resets, and the
// file form.
#include "engine/particles/NiMeshParticleSystem.h"
#include "ParticleTestSupport.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTimeController.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
NiNode* NamedMesh(const char* name)
{
    auto* mesh = new NiNode;
    mesh->SetName(name);
    return mesh;
}

std::string NameOf(NiAVObject* object)
{
    return object != nullptr && object->GetName().Exists()
               ? std::string(static_cast<const char*>(object->GetName()))
               : std::string();
}

// Records the times it is updated with.
class AgeRecorder : public NiTimeController
{
public:
    void Update(float time) override { m_times.push_back(time); }
    bool IsTargetValid(NiObjectNET*) const override { return true; }
    std::vector<float> m_times;
};

struct MeshSystem
{
    NiPointer<NiMeshParticleSystem> m_system;
    NiMeshPSysData* m_data = nullptr;
    NiPSysMeshUpdateModifier* m_update = nullptr;
};

MeshSystem MakeMeshSystem(uint16_t capacity, uint32_t poolSize, uint32_t generations,
                          const std::vector<const char*>& templates)
{
    MeshSystem s;
    s.m_system = new NiMeshParticleSystem(capacity, false, true, false, poolSize, generations, false);
    s.m_data = s.m_system->GetMeshData();
    s.m_update = new NiPSysMeshUpdateModifier("meshes");
    for (uint32_t i = 0; i < templates.size(); ++i)
    {
        // Clones do not keep names; the template's scale tells them apart.
        NiNode* mesh = NamedMesh(templates[i]);
        mesh->SetScale(static_cast<float>(i + 1));
        s.m_update->SetMeshAt(i, mesh);
    }
    s.m_system->AddModifier(s.m_update);
    return s;
}

// Adds a particle of the generation and lets the system initialise it.
uint16_t Emit(MeshSystem& s, uint16_t generation)
{
    const uint16_t slot = s.m_data->AddParticle();
    s.m_data->GetParticleInfo()[slot].m_usGeneration = generation;
    s.m_system->InitializeNewParticle(slot);
    return slot;
}
} // namespace

TEST(NiMeshParticleSystemTest, GenerationsPastTheTemplatesTakeTheLastOne)
{
    struct GenerationCase
    {
        uint16_t m_generation;
        float m_templateScale;
    };
    for (const GenerationCase& c :
         {GenerationCase{0, 1.0f}, GenerationCase{1, 2.0f}, GenerationCase{3, 2.0f}})
    {
        MeshSystem s = MakeMeshSystem(4, 2, 4, {"first", "second"});
        const uint16_t slot = Emit(s, c.m_generation);
        NiAVObject* mesh = s.m_data->GetContainer()->GetAt(slot);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetScale(), c.m_templateScale) << c.m_generation;
        EXPECT_NE(mesh, s.m_update->GetMeshAt(c.m_generation < 2 ? c.m_generation : 1));
    }
}

TEST(NiMeshParticleSystemTest, WithoutTemplatesParticlesGetNoMesh)
{
    MeshSystem s = MakeMeshSystem(4, 2, 1, {});
    const uint16_t slot = Emit(s, 0);
    EXPECT_EQ(s.m_data->GetContainer()->GetAt(slot), nullptr);
}

TEST(NiMeshParticleSystemTest, MeshesStayHiddenUntilTheirParticlesAreLive)
{
    MeshSystem s = MakeMeshSystem(4, 2, 1, {"spark"});
    const uint16_t slot = Emit(s, 0);
    NiAVObject* mesh = s.m_data->GetContainer()->GetAt(slot);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->GetAppCulled());
    s.m_data->ResolveAddedParticles();
    EXPECT_FALSE(mesh->GetAppCulled());
}

TEST(NiMeshParticleSystemTest, RemovalMovesTheLastMeshAndFillsThePool)
{
    struct RemovalCase
    {
        uint32_t m_poolSize;
        uint32_t m_pooledAfter;
    };
    for (const RemovalCase& c : {RemovalCase{2, 1}, RemovalCase{0, 0}})
    {
        MeshSystem s = MakeMeshSystem(8, c.m_poolSize, 1, {"spark"});
        for (int i = 0; i < 5; ++i)
        {
            Emit(s, 0);
        }
        s.m_data->ResolveAddedParticles();
        NiNode* container = s.m_data->GetContainer();
        NiAVObjectPtr last = container->GetAt(4);
        NiAVObjectPtr removed = container->GetAt(2);
        s.m_data->RemoveParticle(2);
        EXPECT_EQ(container->GetAt(2), last);
        EXPECT_EQ(container->GetArrayCount() > 4 ? container->GetAt(4) : nullptr, nullptr);
        EXPECT_EQ(s.m_data->GetPoolSize(0), c.m_pooledAfter);
        // A pooled mesh serves the next particle instead of a new clone.
        const uint16_t slot = Emit(s, 0);
        EXPECT_EQ(container->GetAt(slot) == removed, c.m_pooledAfter == 1);
    }
}

TEST(NiMeshParticleSystemTest, FilledPoolsStopCloning)
{
    MeshSystem s = MakeMeshSystem(8, 3, 1, {"spark"});
    s.m_update->FillPool(0, s.m_data);
    EXPECT_EQ(s.m_data->GetPoolSize(0), 3u);
    std::vector<NiAVObject*> pooled;
    for (int i = 0; i < 3; ++i)
    {
        pooled.push_back(s.m_data->GetContainer()->GetAt(Emit(s, 0)));
    }
    EXPECT_EQ(s.m_data->GetPoolSize(0), 0u);
    for (NiAVObject* mesh : pooled)
    {
        EXPECT_NE(mesh, nullptr);
        EXPECT_NE(mesh, s.m_update->GetMeshAt(0));
    }
}

TEST(NiMeshParticleSystemTest, MeshesAnimateOnTheirParticlesAge)
{
    MeshSystem s = MakeMeshSystem(4, 2, 1, {"spark"});
    NiPointer<NiNode> pooled = NamedMesh("pooled");
    NiPointer<AgeRecorder> recorder = new AgeRecorder;
    recorder->SetTarget(pooled);
    s.m_data->ReturnMeshToPool(0, pooled);
    const uint16_t slot = Emit(s, 0);
    ASSERT_EQ(s.m_data->GetContainer()->GetAt(slot), pooled);
    s.m_data->ResolveAddedParticles();
    s.m_data->GetParticleInfo()[slot].m_fAge = 1.5f;
    s.m_data->GetVertices()[slot] = NiPoint3(1.0f, 2.0f, 3.0f);
    recorder->m_times.clear();
    s.m_update->Update(10.0f, s.m_data);
    EXPECT_EQ(recorder->m_times, std::vector<float>{1.5f});
    EXPECT_EQ(pooled->GetTranslate(), NiPoint3(1.0f, 2.0f, 3.0f));
    // Axes nobody set are zero: angle 0 leaves the mesh unturned.
    EXPECT_EQ(s.m_data->GetRotationAxes()[slot], NiPoint3(0.0f, 0.0f, 0.0f));
}

TEST(NiMeshParticleSystemTest, AResetReleasesLiveMeshesAndKeepsThePools)
{
    MeshSystem s = MakeMeshSystem(8, 4, 1, {"spark"});
    for (int i = 0; i < 3; ++i)
    {
        Emit(s, 0);
    }
    s.m_data->ResolveAddedParticles();
    s.m_data->ReturnMeshToPool(0, NamedMesh("spare"));
    s.m_system->ResetParticleSystem();
    for (uint32_t i = 0; i < s.m_data->GetContainer()->GetArrayCount(); ++i)
    {
        EXPECT_EQ(s.m_data->GetContainer()->GetAt(i), nullptr) << i;
    }
    EXPECT_EQ(s.m_data->GetPoolSize(0), 1u);
}

TEST(NiMeshParticleSystemTest, RoundTripsAndRunsItsUpdateAtItsOwnOrder)
{
    MeshSystem s = MakeMeshSystem(6, 2, 2, {"first", "second"});
    s.m_update->SetOrder(2000);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, psystest::SaveToBytes({s.m_system})));
    auto* loaded = NiDynamicCast(NiMeshParticleSystem, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetMeshData(), nullptr);
    EXPECT_NE(loaded->GetMeshData()->GetContainer(), nullptr);
    EXPECT_EQ(loaded->GetMeshData()->GetNumGenerations(), 2u);
    EXPECT_EQ(loaded->GetMeshData()->GetPoolCapacity(1), 2u);
    auto* update = NiDynamicCast(NiPSysMeshUpdateModifier, loaded->GetModifierAt(0));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->GetOrder(), NiPSysModifier::ORDER_MESH_UPDATE);
    EXPECT_EQ(NameOf(update->GetMeshAt(1)), "second");
}

TEST(NiMeshParticleSystemTest, TheBoundUpdateWritesTheMeshesBoundIntoTheContainer)
{
    MeshSystem s = MakeMeshSystem(8, 2, 1, {"spark"});
    auto* bound = new NiPSysBoundUpdateModifier("bound", 1);
    s.m_system->AddModifier(bound);
    for (int i = 0; i < 3; ++i)
    {
        Emit(s, 0);
    }
    s.m_data->ResolveAddedParticles();
    const NiPoint3 centres[] = {NiPoint3(0, 0, 0), NiPoint3(10, 0, 0), NiPoint3(0, 6, 0)};
    for (uint32_t i = 0; i < 3; ++i)
    {
        s.m_data->GetContainer()->GetAt(i)->SetWorldBound(NiBound(centres[i], 1.0f));
    }
    const NiBound pointBound = s.m_data->GetBound();
    bound->Update(0.0f, s.m_data);
    const NiBound& result = s.m_data->GetContainer()->GetWorldBound();
    for (const NiPoint3& centre : centres)
    {
        EXPECT_LE((centre - result.GetCenter()).Length() + 1.0f, result.GetRadius() + 1e-3f);
    }
    // The data's own point bound is left alone.
    EXPECT_EQ(s.m_data->GetBound().GetRadius(), pointBound.GetRadius());
    s.m_system->UpdateWorldBound();
    EXPECT_EQ(s.m_system->GetWorldBound().GetRadius(), result.GetRadius());
}

TEST(NiMeshParticleSystemTest, PoolCountsAndCapacitiesFromAFileAreBounded)
{
    NiMeshPSysDataPtr data = new NiMeshPSysData(false, 6, false, 5, 1, false);
    const std::vector<uint8_t> saved = psystest::SaveToBytes({data});
    // Default pool size 5, fill flag 0, one pool of capacity 5.
    const std::vector<uint8_t> fields = {5, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    const auto found = std::search(saved.begin(), saved.end(), fields.begin(), fields.end());
    ASSERT_NE(found, saved.end());
    const size_t countAt = static_cast<size_t>(found - saved.begin()) + 5;
    auto patched = [&](size_t at, uint32_t value)
    {
        std::vector<uint8_t> bytes = saved;
        std::memcpy(bytes.data() + at, &value, sizeof(value));
        return bytes;
    };
    {
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, patched(countAt, 0x7FFFFFFF)));
    }
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, patched(countAt + 4, 1000000)));
    auto* loaded = NiDynamicCast(NiMeshPSysData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPoolCapacity(0), 6u);
}

TEST(NiMeshParticleSystemTest, TheLibraryCreatesEachOfItsClassesByName)
{
    const char* const names[] = {"NiMeshParticleSystem",
                                 "NiMeshPSysData",
                                 "NiParticleSystem",
                                 "NiPSysAirFieldAirFrictionCtlr",
                                 "NiPSysAirFieldInheritVelocityCtlr",
                                 "NiPSysAirFieldModifier",
                                 "NiPSysAirFieldSpreadCtlr",
                                 "NiPSysAgeDeathModifier",
                                 "NiPSysBombModifier",
                                 "NiPSysBoundUpdateModifier",
                                 "NiPSysBoxEmitter",
                                 "NiPSysColliderManager",
                                 "NiPSysColorModifier",
                                 "NiPSysCylinderEmitter",
                                 "NiPSysData",
                                 "NiPSysDragFieldModifier",
                                 "NiPSysDragModifier",
                                 "NiPSysEmitterCtlr",
                                 "NiPSysEmitterCtlrData",
                                 "NiPSysEmitterDeclinationCtlr",
                                 "NiPSysEmitterDeclinationVarCtlr",
                                 "NiPSysEmitterInitialRadiusCtlr",
                                 "NiPSysEmitterLifeSpanCtlr",
                                 "NiPSysEmitterPlanarAngleCtlr",
                                 "NiPSysEmitterPlanarAngleVarCtlr",
                                 "NiPSysEmitterSpeedCtlr",
                                 "NiPSysFieldAttenuationCtlr",
                                 "NiPSysFieldMagnitudeCtlr",
                                 "NiPSysFieldMaxDistanceCtlr",
                                 "NiPSysGravityModifier",
                                 "NiPSysGravityFieldModifier",
                                 "NiPSysGravityStrengthCtlr",
                                 "NiPSysGrowFadeModifier",
                                 "NiPSysInitialRotAngleCtlr",
                                 "NiPSysInitialRotAngleVarCtlr",
                                 "NiPSysInitialRotSpeedCtlr",
                                 "NiPSysInitialRotSpeedVarCtlr",
                                 "NiPSysMeshEmitter",
                                 "NiPSysMeshUpdateModifier",
                                 "NiPSysModifierActiveCtlr",
                                 "NiPSysPlanarCollider",
                                 "NiPSysPositionModifier",
                                 "NiPSysRadialFieldModifier",
                                 "NiPSysResetOnLoopCtlr",
                                 "NiPSysRotationModifier",
                                 "NiPSysSpawnModifier",
                                 "NiPSysSphereEmitter",
                                 "NiPSysSphericalCollider",
                                 "NiPSysTurbulenceFieldModifier",
                                 "NiPSysUpdateCtlr",
                                 "NiPSysVortexFieldModifier"};
    ASSERT_EQ(std::size(names), 51u);
    for (const char* name : names)
    {
        NiStream::CreateFunction create = nullptr;
        ASSERT_TRUE(NiStream::GetCreateFunction(name, create)) << name;
        NiObjectPtr object = create();
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetRTTI()->GetName(), name);
    }
    // The abstract bases cannot be named by a file.
    for (const char* name : {"NiPSysModifierCtlr", "NiPSysModifierFloatCtlr", "NiPSysModifierBoolCtlr",
                             "NiPSysEmitter", "NiPSysModifier"})
    {
        NiStream::CreateFunction create = nullptr;
        EXPECT_FALSE(NiStream::GetCreateFunction(name, create)) << name;
    }
}
