// Mesh particle data keeping its container's children in step with the particle slots, the
// generation pools, the mesh update modifier, and the mesh system's update passes, which move the
// container with the system and take its bound.
#include "engine/particles/NiMeshParticleSystem.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysMeshEmitter.h"
#include "engine/particles/NiPSysSystemControllers.h"

#include <algorithm>
#include <cmath>

NiImplementRTTI(NiMeshPSysData, NiPSysData);
NiImplementRTTI(NiPSysMeshUpdateModifier, NiPSysModifier);
NiImplementRTTI(NiMeshParticleSystem, NiParticleSystem);

namespace
{
constexpr uint32_t kMeshUpdateOldFilesLast = 0x0A010000; // 10.1.0.0
constexpr uint16_t kRigidMask = 0x0010;

void SetHidden(NiAVObject* object, bool hidden)
{
    object->SetAppCulled(hidden);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// NiMeshPSysData

NiMeshPSysData::NiMeshPSysData() = default;

NiMeshPSysData::NiMeshPSysData(bool hasColors, uint16_t capacity, bool hasRotations, uint32_t defaultPoolSize,
                               uint32_t generations, bool fillPoolsOnLoad)
    : NiPSysData(capacity, hasColors, hasRotations), m_bFillPoolsOnLoad(fillPoolsOnLoad),
      m_uiDefaultPoolSize(defaultPoolSize == kPoolSizeIsCapacity ? capacity : defaultPoolSize)
{
    if (hasRotations && capacity != 0)
    {
        // Zeroed, so that an angle of 0 about an axis nobody set is no turn at all.
        auto* axes = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * capacity));
        for (uint32_t i = 0; i < capacity; ++i)
        {
            axes[i] = NiPoint3(0.0f, 0.0f, 0.0f);
        }
        SetRotationAxes(axes);
    }
    m_spParticleMeshes = new NiNode(capacity);
    SetNumGenerations(generations);
}

NiMeshPSysData::~NiMeshPSysData() = default;

void NiMeshPSysData::SetNumGenerations(uint32_t generations)
{
    generations = std::min<uint32_t>(generations, 0xFFFF);
    while (m_kPools.size() > generations)
    {
        m_kPools.pop_back();
    }
    while (m_kPools.size() < generations)
    {
        auto pool = std::make_unique<Pool>();
        pool->m_uiCapacity = m_uiDefaultPoolSize;
        m_kPools.push_back(std::move(pool));
    }
}

uint32_t NiMeshPSysData::GetPoolCapacity(uint32_t generation) const
{
    return generation < m_kPools.size() && m_kPools[generation] ? m_kPools[generation]->m_uiCapacity : 0;
}

uint32_t NiMeshPSysData::GetPoolSize(uint32_t generation) const
{
    return generation < m_kPools.size() && m_kPools[generation]
               ? static_cast<uint32_t>(m_kPools[generation]->m_kMeshes.size())
               : 0;
}

void NiMeshPSysData::ReturnMeshToPool(uint32_t generation, NiAVObject* mesh)
{
    if (mesh == nullptr || generation >= m_kPools.size() || !m_kPools[generation])
    {
        return;
    }
    Pool& pool = *m_kPools[generation];
    if (pool.m_kMeshes.size() < pool.m_uiCapacity)
    {
        pool.m_kMeshes.emplace_back(mesh);
    }
}

NiAVObjectPtr NiMeshPSysData::TakeMeshFromPool(uint32_t generation)
{
    if (generation >= m_kPools.size() || !m_kPools[generation] || m_kPools[generation]->m_kMeshes.empty())
    {
        return nullptr;
    }
    NiAVObjectPtr mesh = m_kPools[generation]->m_kMeshes.back();
    m_kPools[generation]->m_kMeshes.pop_back();
    return mesh;
}

void NiMeshPSysData::RemoveParticle(uint16_t particle)
{
    const uint16_t live = GetActiveVertexCount();
    if (particle >= live)
    {
        return;
    }
    const uint16_t generation = m_pkParticleInfo[particle].m_usGeneration;
    NiPSysData::RemoveParticle(particle);
    NiAVObjectPtr removed;
    if (m_spParticleMeshes != nullptr)
    {
        const uint16_t last = static_cast<uint16_t>(live - 1);
        if (particle == last)
        {
            removed = m_spParticleMeshes->DetachChildAt(last);
        }
        else
        {
            NiAVObjectPtr moved = m_spParticleMeshes->DetachChildAt(last);
            removed = m_spParticleMeshes->DetachChildAt(particle);
            m_spParticleMeshes->SetAt(particle, moved);
        }
    }
    ReturnMeshToPool(generation, removed);
}

void NiMeshPSysData::SetActiveVertexCount(uint16_t active)
{
    if (m_spParticleMeshes != nullptr)
    {
        for (uint32_t i = active; i < GetActiveVertexCount(); ++i)
        {
            m_spParticleMeshes->DetachChildAt(i);
        }
    }
    NiPSysData::SetActiveVertexCount(std::min<uint16_t>(GetVertexCount(), active));
}

void NiMeshPSysData::ResolveAddedParticles()
{
    if (m_spParticleMeshes != nullptr)
    {
        for (uint32_t i = 0; i < m_usNumAddedParticles; ++i)
        {
            const uint32_t slot = uint32_t{m_usAddedParticlesBase} + i;
            if (slot < m_spParticleMeshes->GetArrayCount())
            {
                if (NiAVObject* mesh = m_spParticleMeshes->GetAt(slot))
                {
                    SetHidden(mesh, false);
                }
            }
        }
    }
    NiPSysData::ResolveAddedParticles();
}

NiObject* NiMeshPSysData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiMeshPSysData;
    CopyMembers(clone, cloning);
    if (m_spParticleMeshes != nullptr)
    {
        clone->m_spParticleMeshes = NiDynamicCast(NiNode, cloning.CloneObject(m_spParticleMeshes));
    }
    clone->m_bFillPoolsOnLoad = m_bFillPoolsOnLoad;
    return clone;
}

void NiMeshPSysData::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysData::ProcessClone(cloning);
    if (m_spParticleMeshes != nullptr)
    {
        m_spParticleMeshes->ProcessClone(cloning);
    }
}

void NiMeshPSysData::LoadBinary(NiStream& stream)
{
    NiPSysData::LoadBinary(stream);
    m_kPools.clear();
    if (stream.GetFileVersion() >= kVersionPools)
    {
        stream.Read(m_uiDefaultPoolSize);
        uint8_t fill = 0;
        stream.Read(fill);
        m_bFillPoolsOnLoad = fill != 0;
        uint32_t count = 0;
        stream.Read(count);
        // Each pool takes four bytes; a count the file cannot hold fails the load.
        if (count > stream.GetRemainingInput() / 4 || count > 0xFFFF)
        {
            stream.MarkCorrupt();
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t capacity = 0;
            stream.Read(capacity);
            if (capacity == 0)
            {
                m_kPools.emplace_back();
                continue;
            }
            auto pool = std::make_unique<Pool>();
            pool->m_uiCapacity = std::min<uint32_t>(capacity, GetVertexCount());
            m_kPools.push_back(std::move(pool));
        }
    }
    else
    {
        m_uiDefaultPoolSize = GetVertexCount();
        SetNumGenerations(1);
    }
    stream.ReadLinkID();
}

void NiMeshPSysData::LinkObject(NiStream& stream)
{
    NiPSysData::LinkObject(stream);
    m_spParticleMeshes = stream.GetLinkedObject<NiNode>();
}

bool NiMeshPSysData::RegisterStreamables(NiStream& stream)
{
    if (!NiPSysData::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spParticleMeshes != nullptr)
    {
        m_spParticleMeshes->RegisterStreamables(stream);
    }
    return true;
}

void NiMeshPSysData::SaveBinary(NiStream& stream)
{
    NiPSysData::SaveBinary(stream);
    stream.Write(m_uiDefaultPoolSize);
    stream.Write(static_cast<uint8_t>(m_bFillPoolsOnLoad ? 1 : 0));
    stream.Write(static_cast<uint32_t>(m_kPools.size()));
    for (const auto& pool : m_kPools)
    {
        stream.Write(pool ? pool->m_uiCapacity : 0u);
    }
    stream.SaveLinkID(m_spParticleMeshes);
}

bool NiMeshPSysData::IsEqual(NiObject* object)
{
    if (!NiPSysData::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiMeshPSysData*>(object);
    if (m_spParticleMeshes == nullptr || other->m_spParticleMeshes == nullptr)
    {
        return m_spParticleMeshes == nullptr && other->m_spParticleMeshes == nullptr;
    }
    return m_spParticleMeshes->IsEqual(other->m_spParticleMeshes);
}

void NiMeshPSysData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiMeshPSysData"));
}

// ---------------------------------------------------------------------------------------------
// NiPSysMeshUpdateModifier

NiPSysMeshUpdateModifier::NiPSysMeshUpdateModifier(const char* name) : NiPSysModifier(name, ORDER_MESH_UPDATE)
{
}

NiAVObject* NiPSysMeshUpdateModifier::GetMeshAt(uint32_t index) const
{
    return index < m_kMeshes.size() ? m_kMeshes[index] : nullptr;
}

void NiPSysMeshUpdateModifier::SetMeshAt(uint32_t index, NiAVObject* mesh)
{
    if (index >= m_kMeshes.size())
    {
        m_kMeshes.resize(index + 1);
    }
    m_kMeshes[index] = mesh;
}

void NiPSysMeshUpdateModifier::FillPool(uint32_t generation, NiMeshPSysData* data)
{
    NiAVObject* mesh = GetMeshAt(generation);
    if (data == nullptr || mesh == nullptr)
    {
        return;
    }
    while (data->GetPoolSize(generation) < data->GetPoolCapacity(generation))
    {
        NiObject* clone = mesh->Clone();
        auto* object = NiDynamicCast(NiAVObject, clone);
        if (object == nullptr)
        {
            NiObjectPtr drop = clone;
            return;
        }
        data->ReturnMeshToPool(generation, object);
    }
}

void NiPSysMeshUpdateModifier::InitializeNewParticle(NiPSysData* data, uint16_t slot)
{
    auto* meshData = NiDynamicCast(NiMeshPSysData, data);
    // Without templates new particles simply get no mesh.
    if (meshData == nullptr || meshData->GetContainer() == nullptr || m_kMeshes.empty() ||
        slot >= data->GetVertexCount())
    {
        return;
    }
    const uint32_t generation = std::min<uint32_t>(data->GetParticleInfo()[slot].m_usGeneration,
                                                   static_cast<uint32_t>(m_kMeshes.size() - 1));
    NiAVObjectPtr mesh = meshData->TakeMeshFromPool(generation);
    if (mesh == nullptr && m_kMeshes[generation] != nullptr)
    {
        mesh = NiDynamicCast(NiAVObject, m_kMeshes[generation]->Clone());
    }
    if (mesh == nullptr)
    {
        return;
    }
    SetHidden(mesh, true);
    NiTimeController::StartAnimations(mesh, 0.0f);
    meshData->GetContainer()->SetAt(slot, mesh);
    if (m_pkTarget != nullptr)
    {
        mesh->UpdatePropertiesDownward(m_pkTarget->GetPropertyState());
        mesh->UpdateEffectsDownward(m_pkTarget->GetEffectState());
    }
}

void NiPSysMeshUpdateModifier::Update(float, NiPSysData* data)
{
    auto* meshData = NiDynamicCast(NiMeshPSysData, data);
    if (meshData == nullptr || meshData->GetContainer() == nullptr || data->GetVertices() == nullptr ||
        data->GetParticleInfo() == nullptr)
    {
        return;
    }
    NiNode* container = meshData->GetContainer();
    const NiPoint3* positions = data->GetVertices();
    const float* angles = data->GetRotationAngles();
    const NiPoint3* axes = data->GetRotationAxes();
    const float* sizes = data->GetSizes();
    const float* radii = data->GetRadii();
    const uint32_t live = std::min<uint32_t>(data->GetActiveVertexCount(), container->GetArrayCount());
    for (uint32_t i = 0; i < live; ++i)
    {
        NiAVObject* mesh = container->GetAt(i);
        if (mesh == nullptr)
        {
            continue;
        }
        mesh->SetTranslate(positions[i]);
        if (angles != nullptr && axes != nullptr)
        {
            const float c = std::cos(angles[i]);
            const float s = std::sin(angles[i]);
            const float t = 1.0f - c;
            const float x = axes[i].x;
            const float y = axes[i].y;
            const float z = axes[i].z;
            // Rows (x x t + c, x y t + z s, x z t - y s), (x y t - z s, y y t + c, y z t + x s),
            // (x z t + y s, y z t - x s, z z t + c), given here column by column.
            const NiMatrix3 rotation(NiPoint3(x * x * t + c, x * y * t - z * s, x * z * t + y * s),
                                     NiPoint3(x * y * t + z * s, y * y * t + c, y * z * t - x * s),
                                     NiPoint3(x * z * t - y * s, y * z * t + x * s, z * z * t + c));
            mesh->SetRotate(rotation);
        }
        const float size = (sizes != nullptr ? sizes[i] : 1.0f) * (radii != nullptr ? radii[i] : 1.0f);
        mesh->SetScale(std::fabs(size));
        // Each mesh animates on its particle's age, in phase with its birth.
        mesh->UpdateDownwardPass(data->GetParticleInfo()[i].m_fAge, true);
    }
}

NiObject* NiPSysMeshUpdateModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysMeshUpdateModifier;
    CopyMembers(clone, cloning);
    for (const NiAVObjectPtr& mesh : m_kMeshes)
    {
        clone->m_kMeshes.emplace_back(mesh != nullptr ? NiDynamicCast(NiAVObject, cloning.CloneObject(mesh))
                                                      : nullptr);
    }
    return clone;
}

void NiPSysMeshUpdateModifier::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysModifier::ProcessClone(cloning);
    for (const NiAVObjectPtr& mesh : m_kMeshes)
    {
        if (mesh != nullptr)
        {
            mesh->ProcessClone(cloning);
        }
    }
}

void NiPSysMeshUpdateModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.ReadMultipleLinkIDs();
    SetOrder(ORDER_MESH_UPDATE);
}

void NiPSysMeshUpdateModifier::LinkObject(NiStream& stream)
{
    NiPSysModifier::LinkObject(stream);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    m_kMeshes.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i)
    {
        m_kMeshes[i] = stream.GetLinkedObject<NiAVObject>();
    }
}

void NiPSysMeshUpdateModifier::PostLinkObject(NiStream& stream)
{
    NiPSysModifier::PostLinkObject(stream);
    if (m_pkTarget == nullptr)
    {
        return;
    }
    auto* data = NiDynamicCast(NiMeshPSysData, m_pkTarget->GetPSysData());
    if (data == nullptr)
    {
        return;
    }
    if (stream.GetFileVersion() <= kMeshUpdateOldFilesLast)
    {
        data->SetNumGenerations(GetMeshCount());
        return;
    }
    if (data->GetFillPoolsOnLoad())
    {
        for (uint32_t g = 0; g < GetMeshCount() && g < data->GetNumGenerations(); ++g)
        {
            FillPool(g, data);
        }
    }
}

bool NiPSysMeshUpdateModifier::RegisterStreamables(NiStream& stream)
{
    if (!NiPSysModifier::RegisterStreamables(stream))
    {
        return false;
    }
    for (const NiAVObjectPtr& mesh : m_kMeshes)
    {
        if (mesh != nullptr)
        {
            mesh->RegisterStreamables(stream);
        }
    }
    return true;
}

void NiPSysMeshUpdateModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.Write(static_cast<uint32_t>(m_kMeshes.size()));
    for (const NiAVObjectPtr& mesh : m_kMeshes)
    {
        stream.SaveLinkID(mesh);
    }
}

bool NiPSysMeshUpdateModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysMeshUpdateModifier*>(object);
    if (m_kMeshes.size() != other->m_kMeshes.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_kMeshes.size(); ++i)
    {
        NiAVObject* a = m_kMeshes[i];
        NiAVObject* b = other->m_kMeshes[i];
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(b)))
        {
            return false;
        }
    }
    return true;
}

void NiPSysMeshUpdateModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysMeshUpdateModifier"));
}

// ---------------------------------------------------------------------------------------------
// NiMeshParticleSystem

NiMeshParticleSystem::NiMeshParticleSystem(NiMeshPSysData* data, bool worldSpace)
    : NiParticleSystem(data, worldSpace)
{
}

NiMeshParticleSystem::NiMeshParticleSystem(uint16_t capacity, bool hasColors, bool hasRotations,
                                           bool worldSpace, uint32_t defaultPoolSize, uint32_t generations,
                                           bool fillPoolsOnLoad)
    : NiParticleSystem(new NiMeshPSysData(hasColors, capacity, hasRotations, defaultPoolSize, generations,
                                          fillPoolsOnLoad),
                       worldSpace)
{
}

NiMeshPSysData* NiMeshParticleSystem::GetMeshData() const
{
    return NiDynamicCast(NiMeshPSysData, GetPSysData());
}

bool NiMeshParticleSystem::SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms,
                                                   bool& rigid)
{
    NiParticleSystem::SetSelectiveUpdateFlags(selectiveUpdate, selectiveUpdateTransforms, rigid);
    if (NiMeshPSysData* data = GetMeshData(); data != nullptr && data->GetContainer() != nullptr)
    {
        bool childSelective = false;
        bool childRigid = false;
        data->GetContainer()->SetSelectiveUpdateFlags(childSelective, selectiveUpdateTransforms, childRigid);
        data->GetContainer()->SetFlags(static_cast<uint16_t>(data->GetContainer()->GetFlags() & ~kRigidMask));
    }
    rigid = false;
    return selectiveUpdate;
}

void NiMeshParticleSystem::UpdateDownwardPass(float time, bool updateControllers)
{
    NiTimeController* updater = nullptr;
    if (updateControllers)
    {
        const PropertyList& properties = GetPropertyList();
        for (NiTListIterator pos = properties.GetHeadPos(); pos != nullptr;)
        {
            NiProperty* property = properties.GetNext(pos);
            for (NiTimeController* c = property != nullptr ? property->GetControllers() : nullptr;
                 c != nullptr; c = c->GetNext())
            {
                c->Update(time);
            }
        }
        for (NiTimeController* c = GetControllers(); c != nullptr; c = c->GetNext())
        {
            if (NiIsKindOf(&NiPSysUpdateCtlr::ms_RTTI, c))
            {
                updater = c;
                continue;
            }
            c->Update(time);
        }
    }
    UpdateWorldData();
    // The particle update sees this frame's world transform.
    if (updater != nullptr)
    {
        updater->Update(time);
    }
    UpdateWorldBound();
    m_fLastDownwardTime = time;
    m_bLastUpdateControllers = updateControllers;
}

void NiMeshParticleSystem::UpdateSelectedDownwardPass(float time)
{
    NiParticleSystem::UpdateSelectedDownwardPass(time);
    m_fLastDownwardTime = time;
}

void NiMeshParticleSystem::UpdateRigidDownwardPass(float time)
{
    NiParticleSystem::UpdateRigidDownwardPass(time);
    m_fLastDownwardTime = time;
}

void NiMeshParticleSystem::UpdatePropertiesDownward(NiPropertyState* parentState)
{
    NiParticleSystem::UpdatePropertiesDownward(parentState);
    if (NiMeshPSysData* data = GetMeshData(); data != nullptr && data->GetContainer() != nullptr)
    {
        data->GetContainer()->UpdatePropertiesDownward(GetPropertyState());
    }
}

void NiMeshParticleSystem::UpdateEffectsDownward(NiDynamicEffectState* parentState)
{
    NiParticleSystem::UpdateEffectsDownward(parentState);
    if (NiMeshPSysData* data = GetMeshData(); data != nullptr && data->GetContainer() != nullptr)
    {
        data->GetContainer()->UpdateEffectsDownward(GetEffectState());
    }
}

void NiMeshParticleSystem::UpdateWorldData()
{
    NiParticleSystem::UpdateWorldData();
    if (NiMeshPSysData* data = GetMeshData(); data != nullptr && data->GetContainer() != nullptr)
    {
        NiNode* container = data->GetContainer();
        container->SetTranslate(m_kWorld.m_Translate);
        container->SetRotate(m_kWorld.m_Rotate);
        container->SetScale(std::fabs(m_kWorld.m_fScale));
        container->UpdateWorldData();
    }
}

void NiMeshParticleSystem::UpdateWorldBound()
{
    NiMeshPSysData* data = GetMeshData();
    if (data == nullptr || data->GetContainer() == nullptr)
    {
        NiParticleSystem::UpdateWorldBound();
        return;
    }
    // The bound update modifier writes the meshes' bound into the container.
    m_kWorldBound = data->GetContainer()->GetWorldBound();
}

void NiMeshParticleSystem::OnVisible(NiCullingProcess& culler)
{
    if (NiMeshPSysData* data = GetMeshData(); data != nullptr && data->GetContainer() != nullptr)
    {
        data->GetContainer()->OnVisible(culler);
    }
}

void NiMeshParticleSystem::PurgeRendererData(NiRenderer* renderer)
{
    NiParticleSystem::PurgeRendererData(renderer);
    if (NiMeshPSysData* data = GetMeshData(); data != nullptr && data->GetContainer() != nullptr)
    {
        data->GetContainer()->PurgeRendererData(renderer);
    }
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        if (auto* update = NiDynamicCast(NiPSysMeshUpdateModifier, modifier))
        {
            for (uint32_t i = 0; i < update->GetMeshCount(); ++i)
            {
                if (NiAVObject* mesh = update->GetMeshAt(i))
                {
                    mesh->PurgeRendererData(renderer);
                }
            }
        }
        else if (auto* emitter = NiDynamicCast(NiPSysMeshEmitter, modifier))
        {
            for (uint32_t i = 0; i < emitter->GetEmitterMeshCount(); ++i)
            {
                if (NiGeometry* mesh = emitter->GetEmitterMesh(i))
                {
                    mesh->PurgeRendererData(renderer);
                }
            }
        }
    }
}

NiObject* NiMeshParticleSystem::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiMeshParticleSystem;
    CopyMembers(clone, cloning);
    clone->m_fLastDownwardTime = m_fLastDownwardTime;
    clone->m_bLastUpdateControllers = m_bLastUpdateControllers;
    return clone;
}

void NiMeshParticleSystem::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiParticleSystem::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiMeshParticleSystem"));
}
