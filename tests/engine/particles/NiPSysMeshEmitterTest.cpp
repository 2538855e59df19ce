// The mesh emitter: the fast square root, start points of each emission type on triangle and line
// meshes, degenerate triangles, velocity types, skinned meshes with a partition of their own or a
// built one, partitions that index outside their tables, and the file form.
#include "engine/particles/NiPSysMeshEmitter.h"
#include "ForceTestSupport.h"
#include "ParticleTestSupport.h"
#include "core/threads/Rand15.h"
#include "engine/core/NiLines.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiViewerStrings.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/SkinBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const NiColorA kMeshWhite(1.0f, 1.0f, 1.0f, 1.0f);
const NiPoint3 kA(0.0f, 0.0f, 0.0f);
const NiPoint3 kB(2.0f, 0.0f, 0.0f);
const NiPoint3 kC(0.0f, 4.0f, 0.0f);

NiTriShape* Triangles(const std::vector<NiPoint3>& positions, const std::vector<uint16_t>& indices,
                      const std::vector<NiPoint3>& normals = {})
{
    auto* shape = new NiTriShape(static_cast<uint16_t>(positions.size()), geomtest::EngineArray(positions),
                                 geomtest::EngineArray(normals), nullptr, nullptr, 0, 0,
                                 static_cast<uint16_t>(indices.size() / 3), geomtest::EngineArray(indices));
    shape->SetName(NiFixedString("hull"));
    return shape;
}

NiPSysMeshEmitter* MeshEmitter(uint32_t emission, uint32_t velocity, const NiPoint3& axis = NiPoint3(1, 0, 0))
{
    return new NiPSysMeshEmitter("skin", nullptr, emission, velocity, axis, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, kMeshWhite, 1.0f, 5.0f, 0.0f, 0.0f);
}

bool Near(const NiPoint3& a, const NiPoint3& b, float tolerance = 1e-4f)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

// Runs one start-position draw with a fresh particle moving (0, 0, 2).
NiPoint3 StartPoint(NiPSysMeshEmitter* emitter, NiParticleInfo& particle, unsigned seed)
{
    Rand15Seed(seed);
    particle = NiParticleInfo();
    particle.m_kVelocity = NiPoint3(0.0f, 0.0f, 2.0f);
    NiPoint3 position(-99.0f, -99.0f, -99.0f);
    emitter->SetStartPositionAndVelocity(position, particle);
    return position;
}

struct MeshEmitterRig
{
    NiParticleSystemPtr m_system;
    NiPSysMeshEmitter* m_emitter = nullptr;
};

MeshEmitterRig MeshRig(NiGeometry* mesh, uint32_t emission, uint32_t velocity,
                       const NiPoint3& axis = NiPoint3(1, 0, 0))
{
    MeshEmitterRig rig;
    rig.m_system = new NiParticleSystem(8, false, false, false);
    rig.m_emitter = MeshEmitter(emission, velocity, axis);
    rig.m_system->AddModifier(rig.m_emitter);
    rig.m_emitter->AddEmitterMesh(mesh);
    return rig;
}
} // namespace

TEST(NiPSysMeshEmitterTest, FastSquareRootTakesOneNewtonStep)
{
    struct RootCase
    {
        float m_in;
        float m_out;
    };
    for (const RootCase& c : {RootCase{1.0f, 0.998307f}, RootCase{0.25f, 0.499154f},
                              RootCase{0.5f, 0.706930f}, RootCase{4.0f, 1.996614f}, RootCase{0.0f, 0.0f}})
    {
        EXPECT_NEAR(NiPSysMeshEmitter::FastSqrt(c.m_in), c.m_out, 2e-6f) << c.m_in;
    }
}

TEST(NiPSysMeshEmitterTest, FaceSurfacePointSpansTheTriangle)
{
    EXPECT_TRUE(Near(NiPSysMeshEmitter::FaceSurfacePoint(kA, kB, kC, 0.0f, 0.0f), kB));
    // s = 1 lands on the edge from the first to the third vertex (up to the estimate's error).
    const NiPoint3 onEdge = NiPSysMeshEmitter::FaceSurfacePoint(kA, kB, kC, 1.0f, 0.5f);
    EXPECT_NEAR(onEdge.x, 0.0f, 0.01f);
    EXPECT_NEAR(onEdge.y, 2.0f, 0.01f);
}

TEST(NiPSysMeshEmitterTest, EachEmissionTypeStartsOnItsPartOfTheTriangle)
{
    struct TypeCase
    {
        uint32_t m_type;
        const char* m_name;
    };
    const NiPoint3 up(0.0f, 0.0f, 1.0f);
    for (const TypeCase& c :
         {TypeCase{0, "NI_EMIT_FROM_VERTICES"}, TypeCase{1, "NI_EMIT_FROM_FACE_CENTER"},
          TypeCase{2, "NI_EMIT_FROM_EDGE_CENTER"}, TypeCase{3, "NI_EMIT_FROM_FACE_SURFACE"},
          TypeCase{4, "NI_EMIT_FROM_EDGE_SURFACE"}, TypeCase{7, "UNKNOWN!!!"}})
    {
        NiPointer<NiTriShape> mesh = Triangles({kA, kB, kC}, {0, 1, 2}, {up, up, up});
        MeshEmitterRig rig = MeshRig(mesh, c.m_type, NiPSysMeshEmitter::NI_VELOCITY_USE_NORMALS);
        EXPECT_STREQ(NiPSysMeshEmitter::EmissionTypeName(c.m_type), c.m_name);
        for (unsigned seed = 1; seed < 40; ++seed)
        {
            NiParticleInfo particle;
            const NiPoint3 p = StartPoint(rig.m_emitter, particle, seed);
            // The normal replaces the direction; the speed stays.
            EXPECT_TRUE(Near(particle.m_kVelocity, NiPoint3(0.0f, 0.0f, 2.0f))) << c.m_type;
            const bool vertex = Near(p, kA) || Near(p, kB) || Near(p, kC);
            const bool inside =
                p.x >= -1e-3f && p.y >= -1e-3f && p.x / 2.0f + p.y / 4.0f <= 1.0f + 1e-3f && p.z == 0.0f;
            const bool onEdge = std::abs(p.x) < 1e-4f || std::abs(p.y) < 1e-4f ||
                                std::abs(p.x / 2.0f + p.y / 4.0f - 1.0f) < 1e-4f;
            switch (c.m_type)
            {
            case 1:
                EXPECT_TRUE(Near(p, NiPoint3(2.0f / 3.0f, 4.0f / 3.0f, 0.0f)));
                break;
            case 2:
                EXPECT_TRUE(Near(p, NiPoint3(1, 0, 0)) || Near(p, NiPoint3(1, 2, 0)) ||
                            Near(p, NiPoint3(0, 2, 0)))
                    << p.x << "," << p.y;
                break;
            case 3:
                EXPECT_TRUE(inside) << p.x << "," << p.y;
                break;
            case 4:
                EXPECT_TRUE(inside && onEdge) << p.x << "," << p.y;
                break;
            default:
                EXPECT_TRUE(vertex) << c.m_type << ": " << p.x << "," << p.y;
                break;
            }
        }
    }
}

TEST(NiPSysMeshEmitterTest, VertexDrawsFollowTheGenerator)
{
    NiPointer<NiTriShape> mesh = Triangles({kA, kB, kC}, {0, 1, 2});
    MeshEmitterRig rig = MeshRig(mesh, NiPSysMeshEmitter::NI_EMIT_FROM_VERTICES, 99);
    for (unsigned seed : {3u, 17u, 40u})
    {
        Rand15Seed(seed);
        Rand15(); // the mesh
        const int vertex = static_cast<int>(2.0f * static_cast<float>(Rand15()) * 3.0518509e-5f);
        NiParticleInfo particle;
        const NiPoint3 p = StartPoint(rig.m_emitter, particle, seed);
        const NiPoint3 expected[] = {kA, kB, kC};
        EXPECT_TRUE(Near(p, expected[vertex])) << seed;
        // An unknown velocity type leaves the drawn velocity as it was.
        EXPECT_TRUE(Near(particle.m_kVelocity, NiPoint3(0.0f, 0.0f, 2.0f)));
    }
}

TEST(NiPSysMeshEmitterTest, DegenerateTrianglesAreSkippedWithinSixTries)
{
    // Two collapsed triangles before and after the one real triangle.
    NiPointer<NiTriShape> mesh = Triangles({kA, kB, kC}, {0, 0, 1, 1, 1, 2, 0, 1, 2, 2, 2, 0});
    MeshEmitterRig rig = MeshRig(mesh, NiPSysMeshEmitter::NI_EMIT_FROM_FACE_CENTER, 99);
    for (unsigned seed = 1; seed < 30; ++seed)
    {
        NiParticleInfo particle;
        EXPECT_TRUE(
            Near(StartPoint(rig.m_emitter, particle, seed), NiPoint3(2.0f / 3.0f, 4.0f / 3.0f, 0.0f)));
    }
    // With nothing but collapsed triangles the last one tried is used as it is.
    NiPointer<NiTriShape> flat = Triangles({kA, kB, kC}, {0, 0, 1});
    MeshEmitterRig flatRig = MeshRig(flat, NiPSysMeshEmitter::NI_EMIT_FROM_FACE_CENTER, 99);
    NiParticleInfo particle;
    EXPECT_TRUE(Near(StartPoint(flatRig.m_emitter, particle, 5), NiPoint3(2.0f / 3.0f, 0.0f, 0.0f)));
}

TEST(NiPSysMeshEmitterTest, LineMeshesEmitFromTheirSegments)
{
    for (uint32_t type : {2u, 1u})
    {
        const std::vector<NiPoint3> points = {NiPoint3(0, 0, 0), NiPoint3(2, 0, 0), NiPoint3(2, 2, 0)};
        NiPointer<NiLines> lines =
            new NiLines(3, geomtest::EngineArray(points), nullptr, geomtest::EngineArray<uint8_t>({1, 1, 0}));
        MeshEmitterRig rig = MeshRig(lines, type, 99);
        bool seen[2] = {false, false};
        for (unsigned seed = 1; seed < 60; ++seed)
        {
            NiParticleInfo particle;
            const NiPoint3 p = StartPoint(rig.m_emitter, particle, seed);
            const bool first = Near(p, NiPoint3(1, 0, 0));
            const bool second = Near(p, NiPoint3(2, 1, 0));
            EXPECT_TRUE(first || second) << p.x << "," << p.y;
            seen[0] = seen[0] || first;
            seen[1] = seen[1] || second;
        }
        EXPECT_TRUE(seen[0] && seen[1]);
    }
}

TEST(NiPSysMeshEmitterTest, VelocityTypesChooseTheDirection)
{
    NiPointer<NiTriShape> mesh = Triangles({kA, kB, kC}, {0, 1, 2});
    // Turn the mesh a quarter about z: the emission axis turns with it, a random direction does not.
    NiMatrix3 turn;
    turn.MakeZRotation(1.5707964f);
    mesh->SetRotate(turn);
    mesh->Update(0.0f);
    MeshEmitterRig direction =
        MeshRig(mesh, 0, NiPSysMeshEmitter::NI_VELOCITY_USE_DIRECTION, NiPoint3(2, 0, 0));
    NiParticleInfo particle;
    StartPoint(direction.m_emitter, particle, 9);
    const NiPoint3 turnedAxis = turn * NiPoint3(1, 0, 0);
    EXPECT_TRUE(Near(particle.m_kVelocity, turnedAxis * 3.0f))
        << particle.m_kVelocity.x << "," << particle.m_kVelocity.y;

    MeshEmitterRig random = MeshRig(mesh, 0, NiPSysMeshEmitter::NI_VELOCITY_USE_RANDOM);
    for (unsigned seed : {1u, 2u, 3u})
    {
        StartPoint(random.m_emitter, particle, seed);
        EXPECT_NEAR(particle.m_kVelocity.Length(), 3.0f, 1e-4f);
    }
}

TEST(NiPSysMeshEmitterTest, AddedMeshesKeepTheirDataAndGetPartitionEntries)
{
    NiPointer<NiTriShape> mesh = Triangles({kA, kB, kC}, {0, 1, 2});
    NiPointer<NiPSysMeshEmitter> emitter = MeshEmitter(0, 0);
    emitter->AddEmitterMesh(nullptr);
    emitter->AddEmitterMesh(mesh);
    EXPECT_EQ(emitter->GetEmitterMeshCount(), 1u);
    EXPECT_EQ(emitter->GetPartitionRefCount(), 1u);
    EXPECT_EQ(mesh->GetModelData()->GetKeepFlags() & 0x33, 0x33);
    // A mesh given to the constructor is kept as it is.
    NiPointer<NiTriShape> direct = Triangles({kA, kB, kC}, {0, 1, 2});
    NiPointer<NiPSysMeshEmitter> built =
        new NiPSysMeshEmitter("skin", direct, 0, 0, NiPoint3(1, 0, 0), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              kMeshWhite, 1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(built->GetEmitterMeshCount(), 1u);
    EXPECT_EQ(built->GetPartitionRefCount(), 0u);
    EXPECT_EQ(direct->GetModelData()->GetKeepFlags() & 0x33, 0);
}

// ---------------------------------------------------------------------------------------------
// Skinned meshes

namespace
{
struct SkinnedMesh
{
    NiNodePtr m_root;
    NiNodePtr m_bone;
    NiPointer<NiTriShape> m_mesh;
    NiPointer<NiSkinInstance> m_skin;
};

// One triangle bound wholly to one bone that stands 5 above the skin's root.
SkinnedMesh MakeSkinnedMesh(bool withPartition)
{
    SkinnedMesh s;
    s.m_root = new NiNode;
    s.m_bone = new NiNode;
    s.m_bone->SetTranslate(NiPoint3(0.0f, 0.0f, 5.0f));
    s.m_root->AttachChild(s.m_bone);
    s.m_root->Update(0.0f);
    const std::vector<NiPoint3> positions = {kA, kB, kC};
    s.m_mesh = Triangles(positions, {0, 1, 2});
    NiSkinDataPtr data =
        skintest::MakeSkinData({{{{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}, NiTransform(), true}}, positions);
    NiAVObject* bones[] = {s.m_bone};
    s.m_skin = new NiSkinInstance(data, s.m_root, bones);
    if (withPartition)
    {
        NiSkinPartitionPtr partition = new NiSkinPartition;
        EXPECT_TRUE(partition->MakePartitions(static_cast<NiTriBasedGeomData*>(s.m_mesh->GetModelData()),
                                              data, 4, false));
        s.m_skin->SetSkinPartition(partition);
    }
    s.m_mesh->SetSkinInstance(s.m_skin);
    return s;
}
} // namespace

TEST(NiPSysMeshEmitterTest, SkinnedMeshesEmitFromTheirDeformedPose)
{
    for (bool withPartition : {true, false})
    {
        SkinnedMesh skinned = MakeSkinnedMesh(withPartition);
        MeshEmitterRig rig = MeshRig(skinned.m_mesh, NiPSysMeshEmitter::NI_EMIT_FROM_FACE_CENTER, 99);
        NiPSysMeshEmitterPartitionRef* ref = rig.m_emitter->GetPartitionRef(0);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->GetPartition(), withPartition ? skinned.m_skin->GetSkinPartition() : nullptr);
        NiParticleInfo particle;
        const NiPoint3 p = StartPoint(rig.m_emitter, particle, 4);
        EXPECT_TRUE(Near(p, NiPoint3(2.0f / 3.0f, 4.0f / 3.0f, 5.0f))) << withPartition << ": " << p.z;
        // A partition the emitter built is its own: the skin instance is left as it was.
        ASSERT_NE(ref->GetPartition(), nullptr);
        EXPECT_EQ(skinned.m_skin->GetSkinPartition() != nullptr, withPartition);
    }
}

TEST(NiPSysMeshEmitterTest, PartitionsIndexingOutsideTheirTablesEmitNothing)
{
    using Damage = void (*)(NiSkinPartition::Partition&);
    const Damage damages[] = {
        [](NiSkinPartition::Partition& p) { p.m_pusVertexMap[0] = 999; },
        [](NiSkinPartition::Partition& p) { p.m_pusBones[0] = 7; },
        [](NiSkinPartition::Partition& p) { p.m_pusTriList[1] = 40; },
        [](NiSkinPartition::Partition& p) { p.m_usVertices = 0; },
    };
    for (size_t i = 0; i < std::size(damages); ++i)
    {
        SkinnedMesh skinned = MakeSkinnedMesh(true);
        damages[i](skinned.m_skin->GetSkinPartition()->GetPartitions()[0]);
        for (uint32_t type : {0u, 1u, 2u})
        {
            MeshEmitterRig rig = MeshRig(skinned.m_mesh, type, 99);
            NiParticleInfo particle;
            const NiPoint3 p = StartPoint(rig.m_emitter, particle, 6);
            EXPECT_TRUE(Near(p, NiPoint3(-99.0f, -99.0f, -99.0f))) << "damage " << i << " type " << type;
        }
    }
}

TEST(NiPSysMeshEmitterTest, RoundTripsWithItsMeshesAndListsItsTypes)
{
    NiNodePtr root = new NiNode;
    NiPointer<NiTriShape> mesh = Triangles({kA, kB, kC}, {0, 1, 2});
    root->AttachChild(mesh);
    NiParticleSystemPtr system = new NiParticleSystem(8, false, false, false);
    root->AttachChild(system);
    NiPSysMeshEmitter* emitter = MeshEmitter(3, 2, NiPoint3(0, 1, 0));
    emitter->AddEmitterMesh(mesh);
    system->AddModifier(emitter);

    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, psystest::SaveToBytes({root})));
    auto* loadedRoot = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loadedRoot, nullptr);
    EXPECT_TRUE(loadedRoot->IsEqual(root));
    auto* loadedSystem = NiDynamicCast(NiParticleSystem, loadedRoot->GetAt(1));
    ASSERT_NE(loadedSystem, nullptr);
    auto* loaded = NiDynamicCast(NiPSysMeshEmitter, loadedSystem->GetModifierAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetEmitterMesh(0), loadedRoot->GetAt(0));
    EXPECT_EQ(loaded->GetPartitionRefCount(), 1u);
    EXPECT_EQ(loaded->GetEmitterMesh(0)->GetModelData()->GetKeepFlags() & 0x33, 0x33);

    std::string text;
    for (const std::string& line : forcetest::ViewerLines(loaded))
    {
        text += line + "\n";
    }
    EXPECT_NE(text.find("Emitter Object = hull"), std::string::npos) << text;
    EXPECT_NE(text.find("m_eEmissionType = NI_EMIT_FROM_FACE_SURFACE"), std::string::npos);
    EXPECT_NE(text.find("m_eInitVelocityType = NI_VELOCITY_USE_DIRECTION"), std::string::npos);
}
