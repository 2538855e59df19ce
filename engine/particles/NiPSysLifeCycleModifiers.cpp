// Ageing and death, spawning, movement and the interleaved bound update.
#include "engine/particles/NiPSysLifeCycleModifiers.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiMath.h"
#include "engine/particles/NiMeshParticleSystem.h"
#include "engine/particles/NiPSysRandom.h"
#include "engine/particles/NiParticleSystem.h"

#include <algorithm>
#include <cmath>

NiImplementRTTI(NiPSysAgeDeathModifier, NiPSysModifier);
NiImplementRTTI(NiPSysSpawnModifier, NiPSysModifier);
NiImplementRTTI(NiPSysPositionModifier, NiPSysModifier);
NiImplementRTTI(NiPSysBoundUpdateModifier, NiPSysModifier);

// ---------------------------------------------------------------------------------------------
// Age and death

NiPSysAgeDeathModifier::NiPSysAgeDeathModifier(const char* name, bool spawnOnDeath,
                                               NiPSysSpawnModifier* spawnModifier)
    : NiPSysModifier(name, ORDER_KILLOLDPARTICLES), m_bSpawnOnDeath(spawnOnDeath),
      m_pkSpawnModifier(spawnModifier)
{
}

void NiPSysAgeDeathModifier::Update(float time, NiPSysData* data)
{
    NiParticleInfo* info = data->GetParticleInfo();
    // Downwards, so the particle a removal moves into slot i has been handled already.
    for (uint32_t i = data->GetActiveVertexCount(); i-- > 0;)
    {
        NiParticleInfo& particle = info[i];
        particle.m_fAge += time - particle.m_fLastUpdate;
        if (particle.m_fLifeSpan < particle.m_fAge)
        {
            if (m_bSpawnOnDeath && m_pkSpawnModifier != nullptr)
            {
                m_pkSpawnModifier->SpawnParticles(time, particle.m_fLifeSpan + time - particle.m_fAge,
                                                  static_cast<uint16_t>(i), m_pkTarget);
            }
            data->RemoveParticle(static_cast<uint16_t>(i));
        }
    }
}

NiObject* NiPSysAgeDeathModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysAgeDeathModifier;
    CopyMembers(clone, cloning);
    clone->m_bSpawnOnDeath = m_bSpawnOnDeath;
    return clone;
}

void NiPSysAgeDeathModifier::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysModifier::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysAgeDeathModifier*>(cloning.FindClone(this));
    if (clone == nullptr || clone == this)
    {
        return;
    }
    auto* spawn = static_cast<NiPSysSpawnModifier*>(cloning.FindClone(m_pkSpawnModifier));
    clone->m_pkSpawnModifier = spawn != nullptr ? spawn : m_pkSpawnModifier;
}

void NiPSysAgeDeathModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    uint8_t spawn = 0;
    stream.Read(spawn);
    m_bSpawnOnDeath = spawn != 0;
    stream.ReadLinkID();
}

void NiPSysAgeDeathModifier::LinkObject(NiStream& stream)
{
    NiPSysModifier::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysAgeDeathModifier::m_pkSpawnModifier>(this);
}

void NiPSysAgeDeathModifier::PostLinkObject(NiStream& stream)
{
    NiPSysModifier::PostLinkObject(stream);
    // The pointer is not counted: only a modifier that the same system keeps may stay.
    if (m_pkSpawnModifier != nullptr &&
        (m_pkTarget == nullptr || !m_pkTarget->HasModifier(m_pkSpawnModifier)))
    {
        m_pkSpawnModifier = nullptr;
    }
}

void NiPSysAgeDeathModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    const uint8_t spawn = m_bSpawnOnDeath ? 1 : 0;
    stream.Write(spawn);
    stream.SaveLinkID(m_pkSpawnModifier);
}

bool NiPSysAgeDeathModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysAgeDeathModifier*>(object);
    if (m_bSpawnOnDeath != other->m_bSpawnOnDeath)
    {
        return false;
    }
    if (m_pkSpawnModifier == nullptr || other->m_pkSpawnModifier == nullptr)
    {
        return m_pkSpawnModifier == other->m_pkSpawnModifier;
    }
    return m_pkSpawnModifier->IsEqual(other->m_pkSpawnModifier);
}

void NiPSysAgeDeathModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysAgeDeathModifier"));
    NiAddViewerString(strings, NiGetViewerString("Spawn on Death", m_bSpawnOnDeath));
    NiAddViewerString(strings, NiGetViewerString("Spawn Modifier",
                                                 m_pkSpawnModifier != nullptr
                                                     ? static_cast<const char*>(m_pkSpawnModifier->GetName())
                                                     : "None"));
}

// ---------------------------------------------------------------------------------------------
// Spawn

NiPSysSpawnModifier::NiPSysSpawnModifier(const char* name, uint16_t generations, float percentage,
                                         uint16_t minimum, uint16_t maximum, float speedChaos,
                                         float directionChaos, float lifeSpan, float lifeSpanVariation)
    : NiPSysModifier(name, ORDER_SPAWN), m_usNumSpawnGenerations(generations),
      m_fPercentageSpawned(percentage), m_usMinNumToSpawn(minimum), m_usMaxNumToSpawn(maximum),
      m_fSpawnSpeedChaos(speedChaos), m_fSpawnDirChaos(directionChaos), m_fLifeSpan(lifeSpan),
      m_fLifeSpanVar(lifeSpanVariation)
{
}

void NiPSysSpawnModifier::SpawnParticles(float currentTime, float spawnTime, uint16_t source,
                                         NiParticleSystem* sourceSystem)
{
    if (sourceSystem == nullptr || sourceSystem->GetPSysData() == nullptr ||
        source >= sourceSystem->GetPSysData()->GetVertexCount())
    {
        return;
    }
    if (sourceSystem->GetPSysData()->GetParticleInfo()[source].m_usGeneration >= m_usNumSpawnGenerations)
    {
        return;
    }
    if (NiPSysUnitRandom() > m_fPercentageSpawned)
    {
        return;
    }
    const float f =
        static_cast<float>(int32_t{m_usMaxNumToSpawn} - int32_t{m_usMinNumToSpawn}) * NiPSysUnitRandom();
    const float whole = std::trunc(f);
    int32_t count = int32_t{m_usMinNumToSpawn} + static_cast<int32_t>(whole);
    if (f - whole > 0.5f)
    {
        ++count;
    }
    uint16_t spawned = static_cast<uint16_t>(count);
    if (spawned == 0)
    {
        spawned = 1;
    }
    for (uint16_t i = 0; i < spawned; ++i)
    {
        SpawnParticle(currentTime, spawnTime, source, sourceSystem);
    }
}

void NiPSysSpawnModifier::SpawnParticle(float currentTime, float spawnTime, uint16_t source,
                                        NiParticleSystem* sourceSystem)
{
    NiParticleSystem* system = m_pkTarget;
    if (system == nullptr || sourceSystem == nullptr)
    {
        return;
    }
    NiPSysData* data = system->GetPSysData();
    NiPSysData* sourceData = sourceSystem->GetPSysData();
    if (data == nullptr || sourceData == nullptr || source >= sourceData->GetVertexCount() ||
        data->GetVertices() == nullptr)
    {
        return;
    }
    const NiParticleInfo sourceInfo = sourceData->GetParticleInfo()[source];
    NiPoint3 position =
        sourceData->GetVertices() != nullptr ? sourceData->GetVertices()[source] : NiPoint3(0.0f, 0.0f, 0.0f);
    NiPoint3 v = sourceInfo.m_kVelocity;
    if (sourceSystem != system)
    {
        const NiTransform m = NiParticleSystem::ComputeObjectToSystemTransform(system, sourceSystem);
        position = m * position;
        v = m.m_Rotate * v * m.m_fScale;
    }

    const uint16_t slot = data->AddParticle();
    if (slot == NiPSysData::kNoSlot)
    {
        return;
    }

    const float length = v.Length();
    const float speed = length * (1.0f + m_fSpawnSpeedChaos * NiPSysUnitRandom());
    const float theta = m_fSpawnDirChaos * NiPSysUnitRandom() * NI_PI;
    const float phi = NiPSysUnitRandom() * NI_TWO_PI;
    const NiPoint3 d(NiCos(phi) * SinF(theta), SinF(phi) * SinF(theta), NiCos(theta));

    // R turns +Z onto the source direction (the rotation about v x Z).
    const float planar = v.x * v.x + v.y * v.y;
    const float t = v.z * (d.x * v.x + d.y * v.y) - d.z * planar;
    NiPoint3 direction = d;
    if (t > 1e-4f || t < -1e-4f)
    {
        const float f = (length - v.z) / planar;
        const float sign = t > 1e-4f ? 1.0f : -1.0f;
        // L d and L^2 d with L rows (0, 0, -vx), (0, 0, -vy), (vx, vy, 0).
        const NiPoint3 ld(-v.x * d.z, -v.y * d.z, v.x * d.x + v.y * d.y);
        const NiPoint3 l2d(-v.x * ld.z, -v.y * ld.z, v.x * ld.x + v.y * ld.y);
        // t > 0: R = I + (L + f L^2) / |v|; t < 0: R = I - (L - f L^2) / |v|.
        direction = d + (ld * sign + l2d * f) * (1.0f / length);
    }
    else if (v.z < 0.0f)
    {
        direction = -d;
    }

    NiParticleInfo& info = data->GetParticleInfo()[slot];
    info.m_kVelocity = direction * speed;
    info.m_fAge = currentTime - spawnTime;
    info.m_fLifeSpan = (NiPSysUnitRandom() - 0.5f) * m_fLifeSpanVar + m_fLifeSpan;
    info.m_usGeneration = static_cast<uint16_t>(sourceInfo.m_usGeneration + 1);
    info.m_fLastUpdate = currentTime - info.m_fAge;

    data->GetVertices()[slot] = position;
    if (data->GetColors() != nullptr && sourceData->GetColors() != nullptr)
    {
        data->GetColors()[slot] = sourceData->GetColors()[source];
    }
    if (data->GetRadii() != nullptr && sourceData->GetRadii() != nullptr)
    {
        data->GetRadii()[slot] = sourceData->GetRadii()[source];
    }
    if (data->GetSizes() != nullptr && sourceData->GetSizes() != nullptr)
    {
        data->GetSizes()[slot] = sourceData->GetSizes()[source];
    }
    if (data->GetRotationAngles() != nullptr && sourceData->GetRotationAngles() != nullptr)
    {
        data->GetRotationAngles()[slot] = sourceData->GetRotationAngles()[source];
        if (data->GetRotationSpeeds() != nullptr && sourceData->GetRotationSpeeds() != nullptr)
        {
            data->GetRotationSpeeds()[slot] = sourceData->GetRotationSpeeds()[source];
        }
    }
    if (data->GetRotationAxes() != nullptr && sourceData->GetRotationAxes() != nullptr)
    {
        data->GetRotationAxes()[slot] = sourceData->GetRotationAxes()[source];
    }
    system->InitializeNewParticle(slot);
}

NiObject* NiPSysSpawnModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysSpawnModifier;
    CopyMembers(clone, cloning);
    clone->m_usNumSpawnGenerations = m_usNumSpawnGenerations;
    clone->m_fPercentageSpawned = m_fPercentageSpawned;
    clone->m_usMinNumToSpawn = m_usMinNumToSpawn;
    clone->m_usMaxNumToSpawn = m_usMaxNumToSpawn;
    clone->m_fSpawnSpeedChaos = m_fSpawnSpeedChaos;
    clone->m_fSpawnDirChaos = m_fSpawnDirChaos;
    clone->m_fLifeSpan = m_fLifeSpan;
    clone->m_fLifeSpanVar = m_fLifeSpanVar;
    return clone;
}

void NiPSysSpawnModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.Read(m_usNumSpawnGenerations);
    stream.Read(m_fPercentageSpawned);
    stream.Read(m_usMinNumToSpawn);
    stream.Read(m_usMaxNumToSpawn);
    stream.Read(m_fSpawnSpeedChaos);
    stream.Read(m_fSpawnDirChaos);
    stream.Read(m_fLifeSpan);
    stream.Read(m_fLifeSpanVar);
}

void NiPSysSpawnModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.Write(m_usNumSpawnGenerations);
    stream.Write(m_fPercentageSpawned);
    stream.Write(m_usMinNumToSpawn);
    stream.Write(m_usMaxNumToSpawn);
    stream.Write(m_fSpawnSpeedChaos);
    stream.Write(m_fSpawnDirChaos);
    stream.Write(m_fLifeSpan);
    stream.Write(m_fLifeSpanVar);
}

bool NiPSysSpawnModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysSpawnModifier*>(object);
    return m_usNumSpawnGenerations == other->m_usNumSpawnGenerations &&
           m_fPercentageSpawned == other->m_fPercentageSpawned &&
           m_usMinNumToSpawn == other->m_usMinNumToSpawn && m_usMaxNumToSpawn == other->m_usMaxNumToSpawn &&
           m_fSpawnSpeedChaos == other->m_fSpawnSpeedChaos && m_fSpawnDirChaos == other->m_fSpawnDirChaos &&
           m_fLifeSpan == other->m_fLifeSpan && m_fLifeSpanVar == other->m_fLifeSpanVar;
}

void NiPSysSpawnModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysSpawnModifier"));
    NiAddViewerString(strings, NiGetViewerString("Num Spawn Generations", m_usNumSpawnGenerations));
    NiAddViewerString(strings, NiGetViewerString("Percentage Spawned", m_fPercentageSpawned));
    NiAddViewerString(strings, NiGetViewerString("Min Num to Spawn", m_usMinNumToSpawn));
    NiAddViewerString(strings, NiGetViewerString("Max Num to Spawn", m_usMaxNumToSpawn));
    NiAddViewerString(strings, NiGetViewerString("Spawn Speed Chaos", m_fSpawnSpeedChaos));
    NiAddViewerString(strings, NiGetViewerString("Spawn Dir Chaos", m_fSpawnDirChaos));
    NiAddViewerString(strings, NiGetViewerString("Life Span", m_fLifeSpan));
    NiAddViewerString(strings, NiGetViewerString("Life Span Variation", m_fLifeSpanVar));
}

// ---------------------------------------------------------------------------------------------
// Position

NiPSysPositionModifier::NiPSysPositionModifier(const char* name) : NiPSysModifier(name, ORDER_POS_UPDATE) {}

void NiPSysPositionModifier::Update(float time, NiPSysData* data)
{
    data->ResolveAddedParticles();
    NiPoint3* positions = data->GetVertices();
    NiParticleInfo* info = data->GetParticleInfo();
    const uint32_t live = data->GetActiveVertexCount();
    for (uint32_t i = 0; i < live; ++i)
    {
        const float dt = time - info[i].m_fLastUpdate;
        positions[i] += info[i].m_kVelocity * dt;
        info[i].m_fLastUpdate = time;
    }
}

NiObject* NiPSysPositionModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysPositionModifier;
    CopyMembers(clone, cloning);
    return clone;
}

void NiPSysPositionModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysPositionModifier"));
}

// ---------------------------------------------------------------------------------------------
// Bound update

NiPSysBoundUpdateModifier::NiPSysBoundUpdateModifier(const char* name, int16_t updateSkip)
    : NiPSysModifier(name, ORDER_BOUND_UPDATE)
{
    SetUpdateSkip(updateSkip);
}

NiPSysBoundUpdateModifier::~NiPSysBoundUpdateModifier()
{
    delete[] m_pkBounds;
}

void NiPSysBoundUpdateModifier::SetUpdateSkip(int16_t skip)
{
    m_sUpdateSkip = skip;
    delete[] m_pkBounds;
    m_pkBounds = new NiBound[skip > 1 ? skip : 1];
    // A counter left from a larger skip would index past the new spheres.
    m_usUpdateCount = 0;
}

void NiPSysBoundUpdateModifier::SetSystemPointer(NiParticleSystem* system)
{
    if (m_pkTarget != nullptr && m_pkTarget != system)
    {
        m_pkTarget->SetDynamicBounds(false);
    }
    NiPSysModifier::SetSystemPointer(system);
    if (system != nullptr)
    {
        system->SetDynamicBounds(true);
    }
}

void NiPSysBoundUpdateModifier::UpdateMeshBound(NiMeshPSysData* data)
{
    NiNode* container = data->GetContainer();
    const uint32_t live = std::min<uint32_t>(data->GetActiveVertexCount(), container->GetArrayCount());
    if (live == 0)
    {
        container->SetWorldBound(NiBound(NiPoint3(0.0f, 0.0f, 0.0f), 0.0f));
        m_usUpdateCount = 0;
        return;
    }
    if (m_sUpdateSkip == -1)
    {
        SetUpdateSkip(static_cast<int16_t>(data->GetVertexCount() / 20 + 1));
    }
    if (m_pkBounds == nullptr)
    {
        SetUpdateSkip(m_sUpdateSkip);
    }
    // Meshes are larger than points: subsets of 20 particles instead of 50.
    const int32_t subsets =
        std::max<int32_t>(1, std::min<int32_t>(m_sUpdateSkip, static_cast<int32_t>(live / 20 + 1)));
    if (m_usUpdateCount >= subsets)
    {
        m_usUpdateCount = 0;
    }
    NiBound subset(NiPoint3(0.0f, 0.0f, 0.0f), 0.0f);
    bool any = false;
    auto merge = [&](NiAVObject* mesh)
    {
        if (mesh == nullptr)
        {
            return;
        }
        if (any)
        {
            subset.Merge(mesh->GetWorldBound());
        }
        else
        {
            subset = mesh->GetWorldBound();
            any = true;
        }
    };
    merge(container->GetAt(0));
    for (uint32_t i = m_usUpdateCount; i < live; i += static_cast<uint32_t>(subsets))
    {
        merge(container->GetAt(i));
    }
    m_pkBounds[m_usUpdateCount] = subset;
    for (int32_t k = subsets; k < m_sUpdateSkip; ++k)
    {
        m_pkBounds[k].SetCenterAndRadius(NiPoint3(0.0f, 0.0f, 0.0f), 0.0f);
    }
    NiBound bound = m_pkBounds[0];
    for (int32_t k = 1; k < subsets; ++k)
    {
        if (m_pkBounds[k].GetRadius() != 0.0f)
        {
            bound.Merge(m_pkBounds[k]);
        }
    }
    if (bound.GetRadius() == 0.0f)
    {
        const float* radii = data->GetRadii();
        const float* sizes = data->GetSizes();
        bound.SetRadius((radii != nullptr ? radii[0] : 1.0f) * (sizes != nullptr ? sizes[0] : 1.0f));
    }
    container->SetWorldBound(bound);
    ++m_usUpdateCount;
    if (m_usUpdateCount >= subsets)
    {
        m_usUpdateCount = 0;
    }
}

void NiPSysBoundUpdateModifier::Update(float, NiPSysData* data)
{
    if (auto* meshData = NiDynamicCast(NiMeshPSysData, data);
        meshData != nullptr && meshData->GetContainer() != nullptr)
    {
        UpdateMeshBound(meshData);
        return;
    }
    const uint32_t live = data->GetActiveVertexCount();
    if (live == 0)
    {
        data->SetBound(NiBound(NiPoint3(0.0f, 0.0f, 0.0f), 0.0f));
        m_usUpdateCount = 0;
        return;
    }
    if (m_sUpdateSkip == -1)
    {
        SetUpdateSkip(static_cast<int16_t>(data->GetVertexCount() / 50 + 1));
    }
    if (m_pkBounds == nullptr)
    {
        SetUpdateSkip(m_sUpdateSkip);
    }
    int32_t subsets = std::min<int32_t>(m_sUpdateSkip, static_cast<int32_t>(live / 50 + 1));
    if (subsets <= 1)
    {
        subsets = 1;
    }
    if (m_usUpdateCount >= subsets)
    {
        m_usUpdateCount = 0;
    }

    const NiPoint3* positions = data->GetVertices();
    const float* radii = data->GetRadii();
    const float* sizes = data->GetSizes();
    NiPoint3 low = positions[0];
    NiPoint3 high = positions[0];
    for (uint32_t i = m_usUpdateCount; i < live; i += static_cast<uint32_t>(subsets))
    {
        const float r = (radii != nullptr ? radii[i] : 1.0f) * (sizes != nullptr ? sizes[i] : 1.0f);
        const NiPoint3& p = positions[i];
        low.x = std::min(low.x, p.x - r);
        low.y = std::min(low.y, p.y - r);
        low.z = std::min(low.z, p.z - r);
        high.x = std::max(high.x, p.x + r);
        high.y = std::max(high.y, p.y + r);
        high.z = std::max(high.z, p.z + r);
    }
    m_pkBounds[m_usUpdateCount].SetCenterAndRadius((low + high) * 0.5f, (high - low).Length() * 0.5f);
    for (int32_t k = subsets; k < m_sUpdateSkip; ++k)
    {
        m_pkBounds[k].SetCenterAndRadius(NiPoint3(0.0f, 0.0f, 0.0f), 0.0f);
    }
    NiBound bound = m_pkBounds[0];
    for (int32_t k = 1; k < subsets; ++k)
    {
        if (m_pkBounds[k].GetRadius() != 0.0f)
        {
            bound.Merge(m_pkBounds[k]);
        }
    }
    if (bound.GetRadius() == 0.0f)
    {
        bound.SetRadius((radii != nullptr ? radii[0] : 1.0f) * (sizes != nullptr ? sizes[0] : 1.0f));
    }
    data->SetBound(bound);
    ++m_usUpdateCount;
    if (m_usUpdateCount >= subsets)
    {
        m_usUpdateCount = 0;
    }
}

NiObject* NiPSysBoundUpdateModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysBoundUpdateModifier;
    CopyMembers(clone, cloning);
    clone->SetUpdateSkip(m_sUpdateSkip);
    return clone;
}

void NiPSysBoundUpdateModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    int16_t skip = 0;
    stream.Read(skip);
    SetUpdateSkip(skip);
}

void NiPSysBoundUpdateModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.Write(m_sUpdateSkip);
}

bool NiPSysBoundUpdateModifier::IsEqual(NiObject* object)
{
    return NiPSysModifier::IsEqual(object) &&
           m_sUpdateSkip == static_cast<NiPSysBoundUpdateModifier*>(object)->m_sUpdateSkip;
}

void NiPSysBoundUpdateModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysBoundUpdateModifier"));
    NiAddViewerString(strings, NiGetViewerString("Update Skip", static_cast<int32_t>(m_sUpdateSkip)));
}
