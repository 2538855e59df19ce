// The mesh emitter: its draw order per emission path, skinned sampling through the partition's
// vertex map, bone palette and weights (every index checked against what it indexes), the lazily
// built partitions, and its file form.
#include "engine/particles/NiPSysMeshEmitter.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiLines.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiTriBasedGeomData.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysRandom.h"
#include "engine/particles/NiParticleSystem.h"

#include <algorithm>
#include <bit>
#include <cstring>

NiImplementRTTI(NiPSysMeshEmitter, NiPSysEmitter);

namespace
{
constexpr float kThird = 0.33333334f;
// Triangles tried before a degenerate one is used as it is.
constexpr int kTriangleTries = 6;

// An index drawn from n items.
uint32_t DrawIndex(uint32_t n)
{
    const auto index = static_cast<uint32_t>(static_cast<float>(Rand15()) * static_cast<float>(n) / 32767.0f);
    return index >= n ? n - 1 : index;
}

// trunc((n - 1) x u) with one draw; n must be at least 1.
uint32_t DrawLast(uint32_t n)
{
    return static_cast<uint32_t>(static_cast<float>(n - 1) * NiPSysUnitRandom());
}

NiPoint3 UnitOrZero(const NiPoint3& v)
{
    const float length = v.Length();
    return length > 1e-6f ? v * (1.0f / length) : NiPoint3(0.0f, 0.0f, 0.0f);
}

// Three distinct vertex indices of a triangle, trying the following ones over degenerate triangles.
bool PickTriangle(const NiTriBasedGeom* mesh, uint16_t& i0, uint16_t& i1, uint16_t& i2)
{
    const uint32_t count = mesh->GetTriangleCount();
    if (count == 0)
    {
        return false;
    }
    uint32_t t = DrawIndex(count);
    for (int attempt = 0; attempt < kTriangleTries; ++attempt)
    {
        mesh->GetTriangleIndices(static_cast<uint16_t>(t), i0, i1, i2);
        if (i0 != i1 && i1 != i2 && i0 != i2)
        {
            break;
        }
        t = (t + 1 < count) ? t + 1 : 0;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// NiPSysMeshEmitterPartitionRef

NiPSysMeshEmitterPartitionRef::NiPSysMeshEmitterPartitionRef() = default;

NiPSysMeshEmitterPartitionRef::NiPSysMeshEmitterPartitionRef(NiSkinPartition* partition)
    : m_spPartition(partition)
{
}

NiPSysMeshEmitterPartitionRef::~NiPSysMeshEmitterPartitionRef() = default;

void NiPSysMeshEmitterPartitionRef::SetPartition(NiSkinPartition* partition)
{
    m_spPartition = partition;
}

// ---------------------------------------------------------------------------------------------
// NiPSysMeshEmitter

NiPSysMeshEmitter::NiPSysMeshEmitter() = default;

NiPSysMeshEmitter::NiPSysMeshEmitter(const char* name, NiGeometry* emitterMesh, uint32_t emissionType,
                                     uint32_t velocityType, const NiPoint3& emissionAxis, float speed,
                                     float speedVar, float declination, float declinationVar,
                                     float planarAngle, float planarAngleVar, const NiColorA& initialColor,
                                     float initialRadius, float lifeSpan, float lifeSpanVar, float radiusVar)
    : NiPSysEmitter(name, speed, speedVar, declination, declinationVar, planarAngle, planarAngleVar,
                    initialColor, initialRadius, lifeSpan, lifeSpanVar, radiusVar),
      m_eInitVelocityType(velocityType), m_eEmissionType(emissionType), m_kEmissionAxis(emissionAxis)
{
    if (emitterMesh != nullptr)
    {
        m_kEmitterMeshes.emplace_back(emitterMesh);
    }
}

NiPSysMeshEmitter::~NiPSysMeshEmitter() = default;

void NiPSysMeshEmitter::AddEmitterMesh(NiGeometry* mesh)
{
    if (mesh == nullptr)
    {
        return;
    }
    auto place = [](auto& array, auto* object)
    {
        for (auto& entry : array)
        {
            if (entry == nullptr)
            {
                entry = object;
                return;
            }
        }
        array.emplace_back(object);
    };
    place(m_kEmitterMeshes, mesh);
    NiSkinInstance* skin = mesh->GetSkinInstance();
    place(m_kMeshPartitions,
          new NiPSysMeshEmitterPartitionRef(skin != nullptr ? skin->GetSkinPartition() : nullptr));
    if (NiGeometryData* data = mesh->GetModelData())
    {
        data->SetKeepFlags(static_cast<uint8_t>(data->GetKeepFlags() | kKeepFlags));
    }
}

uint32_t NiPSysMeshEmitter::GetEmitterMeshCount() const
{
    return static_cast<uint32_t>(std::count_if(m_kEmitterMeshes.begin(), m_kEmitterMeshes.end(),
                                               [](const auto& m) { return m != nullptr; }));
}

NiGeometry* NiPSysMeshEmitter::GetEmitterMesh(uint32_t index) const
{
    return index < m_kEmitterMeshes.size() ? m_kEmitterMeshes[index] : nullptr;
}

uint32_t NiPSysMeshEmitter::GetPartitionRefCount() const
{
    return static_cast<uint32_t>(std::count_if(m_kMeshPartitions.begin(), m_kMeshPartitions.end(),
                                               [](const auto& r) { return r != nullptr; }));
}

NiPSysMeshEmitterPartitionRef* NiPSysMeshEmitter::GetPartitionRef(uint32_t index) const
{
    return index < m_kMeshPartitions.size() ? m_kMeshPartitions[index] : nullptr;
}

float NiPSysMeshEmitter::FastSqrt(float value)
{
    const uint32_t bits = 0x5F3759DFu - (std::bit_cast<uint32_t>(value) >> 1);
    const float y0 = std::bit_cast<float>(bits);
    const float y1 = y0 * (1.5f - 0.5f * value * y0 * y0);
    return value * y1;
}

NiPoint3 NiPSysMeshEmitter::FaceSurfacePoint(const NiPoint3& a, const NiPoint3& b, const NiPoint3& c, float s,
                                             float w)
{
    const NiPoint3 e1 = b - a;
    const NiPoint3 e2 = c - a;
    return a + e1 + (e2 * w - e1) * FastSqrt(s);
}

const char* NiPSysMeshEmitter::EmissionTypeName(uint32_t type)
{
    static constexpr const char* kNames[] = {"NI_EMIT_FROM_VERTICES", "NI_EMIT_FROM_FACE_CENTER",
                                             "NI_EMIT_FROM_EDGE_CENTER", "NI_EMIT_FROM_FACE_SURFACE",
                                             "NI_EMIT_FROM_EDGE_SURFACE"};
    return type < std::size(kNames) ? kNames[type] : "UNKNOWN!!!";
}

const char* NiPSysMeshEmitter::VelocityTypeName(uint32_t type)
{
    static constexpr const char* kNames[] = {"NI_VELOCITY_USE_NORMALS", "NI_VELOCITY_USE_RANDOM",
                                             "NI_VELOCITY_USE_DIRECTION"};
    return type < std::size(kNames) ? kNames[type] : "UNKNOWN!!!";
}

void NiPSysMeshEmitter::PreparePartition(NiGeometry* mesh, NiPSysMeshEmitterPartitionRef* ref)
{
    auto* triangles = NiDynamicCast(NiTriBasedGeom, mesh);
    NiSkinInstance* skin = mesh->GetSkinInstance();
    if (triangles == nullptr || skin == nullptr)
    {
        return;
    }
    if (NiSkinPartition* existing = skin->GetSkinPartition())
    {
        ref->SetPartition(existing);
        return;
    }
    NiSkinData* skinData = skin->GetSkinData();
    auto* meshData = NiDynamicCast(NiTriBasedGeomData, mesh->GetModelData());
    if (skinData == nullptr || meshData == nullptr)
    {
        return;
    }
    NiPointer<NiSkinPartition> built = new NiSkinPartition;
    const auto bones = static_cast<uint16_t>(std::clamp<uint32_t>(skinData->GetBoneCount(), 4, 0xFFFF));
    if (built->MakePartitions(meshData, skinData, bones, false))
    {
        ref->SetPartition(built);
    }
}

bool NiPSysMeshEmitter::SampleUnskinned(NiGeometry* mesh, Sample& sample)
{
    NiGeometryData* data = mesh->GetModelData();
    if (data == nullptr)
    {
        return false;
    }
    const uint32_t vertexCount = data->GetVertexCount();
    const NiPoint3* positions = data->GetVertices();
    const NiPoint3* normals = data->GetNormals();
    const bool face =
        m_eEmissionType == NI_EMIT_FROM_FACE_CENTER || m_eEmissionType == NI_EMIT_FROM_FACE_SURFACE;
    const bool edge =
        m_eEmissionType == NI_EMIT_FROM_EDGE_CENTER || m_eEmissionType == NI_EMIT_FROM_EDGE_SURFACE;
    auto* triangles = NiDynamicCast(NiTriBasedGeom, mesh);
    auto* lines = NiDynamicCast(NiLines, mesh);

    if (!face && !edge)
    {
        if (vertexCount == 0)
        {
            return false;
        }
        const uint32_t k = DrawLast(vertexCount);
        if (positions == nullptr)
        {
            return false;
        }
        sample.m_kPosition = positions[k];
        if (normals != nullptr)
        {
            sample.m_kNormal = normals[k];
            sample.m_bHasNormal = true;
        }
        return true;
    }
    if (face && triangles != nullptr)
    {
        uint16_t i0 = 0;
        uint16_t i1 = 0;
        uint16_t i2 = 0;
        if (!PickTriangle(triangles, i0, i1, i2) || positions == nullptr || i0 >= vertexCount ||
            i1 >= vertexCount || i2 >= vertexCount)
        {
            return false;
        }
        const NiPoint3& a = positions[i0];
        const NiPoint3& b = positions[i1];
        const NiPoint3& c = positions[i2];
        sample.m_kPosition = (a + b + c) * kThird;
        if (normals != nullptr)
        {
            sample.m_kNormal = UnitOrZero((normals[i0] + normals[i1] + normals[i2]) * kThird);
            sample.m_bHasNormal = true;
        }
        if (m_eEmissionType == NI_EMIT_FROM_FACE_SURFACE)
        {
            const float s = NiPSysUnitRandom();
            const float w = NiPSysUnitRandom();
            sample.m_kPosition = FaceSurfacePoint(a, b, c, s, w);
        }
        return true;
    }
    // Edges: of a triangle mesh, or the segments of a line mesh (faces of lines fall back here).
    uint32_t pa = 0;
    uint32_t pb = 0;
    if (triangles != nullptr)
    {
        uint16_t i0 = 0;
        uint16_t i1 = 0;
        uint16_t i2 = 0;
        if (!PickTriangle(triangles, i0, i1, i2))
        {
            return false;
        }
        switch (Rand15() % 3)
        {
        case 0:
            pa = i0;
            pb = i1;
            break;
        case 1:
            pa = i1;
            pb = i2;
            break;
        default:
            pa = i0;
            pb = i2;
            break;
        }
    }
    else if (lines != nullptr)
    {
        if (vertexCount < 2)
        {
            return false;
        }
        pa = DrawLast(vertexCount);
        if (pa >= vertexCount - 1)
        {
            pa = vertexCount - 2;
        }
        pb = pa + 1;
    }
    else
    {
        return false;
    }
    if (positions == nullptr || pa >= vertexCount || pb >= vertexCount)
    {
        return false;
    }
    sample.m_kPosition = (positions[pa] + positions[pb]) * 0.5f;
    if (normals != nullptr)
    {
        sample.m_kNormal = UnitOrZero((normals[pa] + normals[pb]) * 0.5f);
        sample.m_bHasNormal = true;
    }
    if (m_eEmissionType == NI_EMIT_FROM_EDGE_SURFACE)
    {
        const float w = NiPSysUnitRandom();
        sample.m_kPosition = positions[pa] + (positions[pb] - positions[pa]) * w;
    }
    return true;
}

bool NiPSysMeshEmitter::SkinnedVertex(NiGeometry* mesh, NiSkinPartition* partition, uint32_t partitionIndex,
                                      uint32_t vertex, NiPoint3& position, NiPoint3& normal) const
{
    NiSkinInstance* skin = mesh->GetSkinInstance();
    NiSkinData* skinData = skin->GetSkinData();
    NiGeometryData* data = mesh->GetModelData();
    const NiSkinPartition::Partition& part = partition->GetPartitions()[partitionIndex];
    if (skinData == nullptr || data == nullptr || data->GetVertices() == nullptr ||
        vertex >= part.m_usVertices || part.m_pusVertexMap == nullptr || part.m_pfWeights == nullptr ||
        part.m_pusBones == nullptr || skin->GetRootParent() == nullptr || skin->GetBones() == nullptr)
    {
        return false;
    }
    const uint32_t meshVertex = part.m_pusVertexMap[vertex];
    if (meshVertex >= data->GetVertexCount())
    {
        return false;
    }
    const NiTransform s0 =
        skinData->GetRootParentToSkin() * skin->GetRootParent()->GetWorldTransform().Invert();
    const NiPoint3 p = data->GetVertices()[meshVertex];
    const NiPoint3 n =
        data->GetNormals() != nullptr ? data->GetNormals()[meshVertex] : NiPoint3(1.0f, 0.0f, 0.0f);
    const uint32_t skinBones = std::min(skinData->GetBoneCount(), skin->GetBoneCount());
    NiPoint3 sumPosition(0.0f, 0.0f, 0.0f);
    NiPoint3 sumNormal(0.0f, 0.0f, 0.0f);
    for (uint32_t j = 0; j < part.m_usBonesPerVertex; ++j)
    {
        const uint32_t entry = vertex * part.m_usBonesPerVertex + j;
        const uint32_t slot = part.m_pucBonePalette != nullptr ? part.m_pucBonePalette[entry] : j;
        if (slot >= part.m_usBones)
        {
            return false;
        }
        const uint32_t bone = part.m_pusBones[slot];
        if (bone >= skinBones || skin->GetBones()[bone] == nullptr)
        {
            return false;
        }
        const NiTransform m =
            s0 * skin->GetBones()[bone]->GetWorldTransform() * skinData->GetBoneData()[bone].m_kSkinToBone;
        const float w = part.m_pfWeights[entry];
        sumPosition += (m * p) * w;
        sumNormal += (m.m_Rotate * n) * w;
    }
    position = sumPosition;
    normal = UnitOrZero(sumNormal);
    return true;
}

bool NiPSysMeshEmitter::SampleSkinned(NiGeometry* mesh, NiSkinPartition* partition, Sample& sample)
{
    if (partition == nullptr || NiDynamicCast(NiTriBasedGeom, mesh) == nullptr ||
        partition->GetPartitionCount() == 0 || partition->GetPartitions() == nullptr)
    {
        return false;
    }
    const bool hasNormals = mesh->GetModelData() != nullptr && mesh->GetModelData()->GetNormals() != nullptr;
    auto vertexPath = [&]()
    {
        const uint32_t p = DrawIndex(partition->GetPartitionCount());
        const NiSkinPartition::Partition& part = partition->GetPartitions()[p];
        if (part.m_usVertices == 0)
        {
            return false;
        }
        const uint32_t k = DrawLast(part.m_usVertices);
        if (!SkinnedVertex(mesh, partition, p, k, sample.m_kPosition, sample.m_kNormal))
        {
            return false;
        }
        sample.m_bHasNormal = hasNormals;
        return true;
    };
    if (m_eEmissionType != NI_EMIT_FROM_FACE_CENTER && m_eEmissionType != NI_EMIT_FROM_FACE_SURFACE &&
        m_eEmissionType != NI_EMIT_FROM_EDGE_CENTER && m_eEmissionType != NI_EMIT_FROM_EDGE_SURFACE)
    {
        return vertexPath();
    }
    const uint32_t p = DrawIndex(partition->GetPartitionCount());
    const NiSkinPartition::Partition& part = partition->GetPartitions()[p];
    if (part.m_usTriangles == 0)
    {
        return vertexPath();
    }
    const float u = NiPSysUnitRandom();
    const uint32_t t =
        std::min<uint32_t>(static_cast<uint32_t>(u * part.m_usTriangles), part.m_usTriangles - 1);
    const uint32_t first = part.m_usStrips != 0 ? t : 3 * t;
    if (part.m_pusTriList == nullptr || first + 2 >= part.GetIndexCount())
    {
        return false;
    }
    const uint16_t v[3] = {part.m_pusTriList[first], part.m_pusTriList[first + 1],
                           part.m_pusTriList[first + 2]};
    NiPoint3 positions[3];
    NiPoint3 normals[3];
    const bool face =
        m_eEmissionType == NI_EMIT_FROM_FACE_CENTER || m_eEmissionType == NI_EMIT_FROM_FACE_SURFACE;
    if (face)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (!SkinnedVertex(mesh, partition, p, v[i], positions[i], normals[i]))
            {
                return false;
            }
        }
        const NiPoint3& a = positions[0];
        sample.m_kPosition = (positions[0] + positions[1] + positions[2]) * kThird;
        sample.m_kNormal = UnitOrZero((normals[0] + normals[1] + normals[2]) * kThird);
        sample.m_bHasNormal = true;
        if (m_eEmissionType == NI_EMIT_FROM_FACE_SURFACE)
        {
            const float s = NiPSysUnitRandom();
            const float w = NiPSysUnitRandom();
            sample.m_kPosition = FaceSurfacePoint(a, positions[1], positions[2], s, w);
        }
        return true;
    }
    static constexpr int kEdgeEnds[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    const int* ends = kEdgeEnds[Rand15() % 3];
    for (int i = 0; i < 2; ++i)
    {
        if (!SkinnedVertex(mesh, partition, p, v[ends[i]], positions[i], normals[i]))
        {
            return false;
        }
    }
    sample.m_kPosition = (positions[0] + positions[1]) * 0.5f;
    sample.m_kNormal = UnitOrZero((normals[0] + normals[1]) * 0.5f);
    sample.m_bHasNormal = true;
    if (m_eEmissionType == NI_EMIT_FROM_EDGE_SURFACE)
    {
        const float w = NiPSysUnitRandom();
        sample.m_kPosition = positions[0] + (positions[1] - positions[0]) * w;
    }
    return true;
}

void NiPSysMeshEmitter::SetStartPositionAndVelocity(NiPoint3& position, NiParticleInfo& particle)
{
    const uint32_t n = GetEmitterMeshCount();
    if (n == 0)
    {
        return;
    }
    const uint32_t i = DrawIndex(n);
    NiGeometry* mesh = GetEmitterMesh(i);
    if (mesh == nullptr)
    {
        return;
    }
    NiSkinInstance* skin = mesh->GetSkinInstance();
    NiPSysMeshEmitterPartitionRef* ref = i < GetPartitionRefCount() ? GetPartitionRef(i) : nullptr;
    if (skin != nullptr && ref != nullptr && ref->GetPartition() == nullptr)
    {
        PreparePartition(mesh, ref);
    }
    Sample sample;
    bool sampled = false;
    if (skin != nullptr)
    {
        NiSkinPartition* partition = ref != nullptr ? ref->GetPartition() : nullptr;
        // Data from a file may name bones, vertices or indices outside its tables.
        NiGeometryData* data = mesh->GetModelData();
        NiSkinData* skinData = skin->GetSkinData();
        if (partition != nullptr && data != nullptr && skinData != nullptr &&
            partition->IsConsistent(std::min(skinData->GetBoneCount(), skin->GetBoneCount()),
                                    data->GetVertexCount()))
        {
            sampled = SampleSkinned(mesh, partition, sample);
        }
    }
    else
    {
        sampled = SampleUnskinned(mesh, sample);
    }
    if (!sampled)
    {
        return;
    }
    if (m_eInitVelocityType == NI_VELOCITY_USE_NORMALS && sample.m_bHasNormal)
    {
        particle.m_kVelocity = sample.m_kNormal * particle.m_kVelocity.Length();
    }

    const NiTransform transform = NiParticleSystem::ComputeObjectToSystemTransform(m_pkTarget, mesh);
    position = transform.m_Translate + (transform.m_Rotate * sample.m_kPosition) * transform.m_fScale;
    switch (m_eInitVelocityType)
    {
    case NI_VELOCITY_USE_NORMALS:
        particle.m_kVelocity = transform.m_Rotate * particle.m_kVelocity;
        break;
    case NI_VELOCITY_USE_RANDOM:
    {
        const float x = NiPSysSignedRandom();
        const float y = NiPSysSignedRandom();
        const float z = NiPSysSignedRandom();
        const NiPoint3 direction = UnitOrZero(NiPoint3(x, y, z));
        const float speed = (NiPSysUnitRandom() - 0.5f) * m_fSpeedVar + m_fSpeed;
        particle.m_kVelocity = direction * speed;
        break;
    }
    case NI_VELOCITY_USE_DIRECTION:
    {
        const NiPoint3 turned = transform.m_Rotate * m_kEmissionAxis;
        const float speed = (NiPSysUnitRandom() - 0.5f) * m_fSpeedVar + m_fSpeed;
        particle.m_kVelocity = UnitOrZero(turned) * speed;
        break;
    }
    default:
        break;
    }
}

NiObject* NiPSysMeshEmitter::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysMeshEmitter;
    CopyMembers(clone, cloning);
    clone->m_kEmitterMeshes.reserve(m_kEmitterMeshes.size());
    clone->m_eInitVelocityType = m_eInitVelocityType;
    clone->m_eEmissionType = m_eEmissionType;
    clone->m_kEmissionAxis = m_kEmissionAxis;
    return clone;
}

void NiPSysMeshEmitter::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysEmitter::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysMeshEmitter*>(cloning.FindClone(this));
    if (clone == nullptr || clone == this)
    {
        return;
    }
    for (const NiPointer<NiGeometry>& mesh : m_kEmitterMeshes)
    {
        if (mesh != nullptr)
        {
            NiGeometry* meshClone = NiDynamicCast(NiGeometry, cloning.FindClone(mesh));
            clone->AddEmitterMesh(meshClone != nullptr ? meshClone : static_cast<NiGeometry*>(mesh));
        }
    }
}

void NiPSysMeshEmitter::LoadBinary(NiStream& stream)
{
    NiPSysEmitter::LoadBinary(stream);
    m_uiLoadedMeshCount = stream.ReadMultipleLinkIDs();
    stream.Read(m_eInitVelocityType);
    stream.Read(m_eEmissionType);
    stream.Read(m_kEmissionAxis.x);
    stream.Read(m_kEmissionAxis.y);
    stream.Read(m_kEmissionAxis.z);
}

void NiPSysMeshEmitter::LinkObject(NiStream& stream)
{
    NiPSysEmitter::LinkObject(stream);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    m_kEmitterMeshes.clear();
    m_kEmitterMeshes.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Only geometry can be emitted from; a link of another class counts as none.
        AddEmitterMesh(stream.GetLinkedObject<NiGeometry>());
    }
}

void NiPSysMeshEmitter::SaveBinary(NiStream& stream)
{
    NiPSysEmitter::SaveBinary(stream);
    stream.Write(static_cast<uint32_t>(m_kEmitterMeshes.size()));
    for (const NiPointer<NiGeometry>& mesh : m_kEmitterMeshes)
    {
        stream.SaveLinkID(mesh);
    }
    stream.Write(m_eInitVelocityType);
    stream.Write(m_eEmissionType);
    stream.Write(m_kEmissionAxis.x);
    stream.Write(m_kEmissionAxis.y);
    stream.Write(m_kEmissionAxis.z);
}

bool NiPSysMeshEmitter::IsEqual(NiObject* object)
{
    if (!NiPSysEmitter::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysMeshEmitter*>(object);
    if (m_kEmitterMeshes.size() != other->m_kEmitterMeshes.size() ||
        m_eInitVelocityType != other->m_eInitVelocityType || m_eEmissionType != other->m_eEmissionType ||
        m_kEmissionAxis != other->m_kEmissionAxis)
    {
        return false;
    }
    for (size_t i = 0; i < m_kEmitterMeshes.size(); ++i)
    {
        NiGeometry* a = m_kEmitterMeshes[i];
        NiGeometry* b = other->m_kEmitterMeshes[i];
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(b)))
        {
            return false;
        }
    }
    return true;
}

void NiPSysMeshEmitter::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysEmitter::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysMeshEmitter"));
    for (const NiPointer<NiGeometry>& mesh : m_kEmitterMeshes)
    {
        if (mesh != nullptr)
        {
            NiAddViewerString(strings,
                              NiGetViewerString("Emitter Object", static_cast<const char*>(mesh->GetName())));
        }
    }
    NiAddViewerString(strings, NiGetViewerString("m_eEmissionType", EmissionTypeName(m_eEmissionType)));
    NiAddViewerString(strings,
                      NiGetViewerString("m_eInitVelocityType", VelocityTypeName(m_eInitVelocityType)));
    NiAddViewerString(strings, NiGetViewerString("m_kEmissionAxis.x", m_kEmissionAxis.x));
    NiAddViewerString(strings, NiGetViewerString("m_kEmissionAxis.y", m_kEmissionAxis.y));
    NiAddViewerString(strings, NiGetViewerString("m_kEmissionAxis.z", m_kEmissionAxis.z));
}
