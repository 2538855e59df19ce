// The particle set of an emitter: its pools, the holders that draw them and their per-frame
// upkeep (bounds, mesh copies, child emitters).
#include "effects/particles/ParticleSet.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/EmitterEffect.h"
#include "effects/particles/EmitterGroup.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleNode.h"
#include "effects/particles/ParticleSystemManager.h"
#include "effects/particles/ParticleTriShape.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The engine's depth test "less or equal".
constexpr uint32_t kSetDepthTestLessEqual = 3;

// The path of a resource in the folder, or the name alone without a folder.
std::string ResourcePath(const char* folder, const std::string& name)
{
    return MakeEffectsPath(folder, name.c_str());
}

template <typename T> T* CopyArray(const T* source, size_t count)
{
    if (source == nullptr || count == 0)
    {
        return nullptr;
    }
    auto* copy = static_cast<T*>(NiMalloc(sizeof(T) * count));
    std::memcpy(copy, source, sizeof(T) * count);
    return copy;
}

// A copy of the triangle list with arrays of its own, so that a copy's animated vertices do not
// move the others'.
NiTriShapeData* CopyTriangleData(const NiTriShapeData& source)
{
    const uint16_t vertices = source.GetVertexCount();
    return new NiTriShapeData(
        vertices, CopyArray(source.GetVertices(), vertices),
        CopyArray(source.GetNormals(), source.GetNormals() != nullptr ? source.GetNormalVectorCount() : 0),
        CopyArray(source.GetColors(), vertices),
        CopyArray(source.GetTextures(), static_cast<size_t>(vertices) * source.GetTextureSets()),
        source.GetTextureSets(), source.GetNormalBinormalTangentMethod(), source.GetTriangleCount(),
        CopyArray(source.GetTriList(), source.GetTriListLength()));
}

bool HasAnimatedProperty(const NiAVObject& object)
{
    const NiAVObject::PropertyList& properties = object.GetPropertyList();
    for (NiTListIterator it = properties.GetHeadPos(); it != nullptr;)
    {
        const NiProperty* const property = properties.GetNext(it);
        if (property != nullptr && property->GetControllers() != nullptr)
        {
            return true;
        }
    }
    return false;
}

// Geometry whose properties are animated gets data of its own in every copy.
void SeparateAnimatedData(NiAVObject& object)
{
    if (NiNode* const node = NiDynamicCast(NiNode, &object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            if (NiAVObject* const child = node->GetAt(i))
            {
                SeparateAnimatedData(*child);
            }
        }
        return;
    }
    NiGeometry* const geometry = NiDynamicCast(NiGeometry, &object);
    if (geometry == nullptr || !HasAnimatedProperty(*geometry))
    {
        return;
    }
    if (const NiTriShapeData* const data = NiDynamicCast(NiTriShapeData, geometry->GetModelData()))
    {
        geometry->SetModelData(CopyTriangleData(*data));
    }
}

void UpdateSubtree(NiAVObject& object)
{
    object.Update(0.0f, true);
    object.UpdateProperties();
    object.UpdateEffects();
}

void UpdateParentBound(NiAVObject& object)
{
    if (NiNode* const parent = object.GetParent())
    {
        parent->UpdateUpwardPass();
    }
}

// The Euler rotation of the particle's angles, when the pool has them, then the effect's.
NiMatrix3 SlotRotation(const ParticlePoolRecord& pool, uint32_t slot)
{
    if (!pool.HasRotations())
    {
        return pool.rotation;
    }
    NiMatrix3 own;
    const NiPoint3& angles = pool.rotations[slot];
    own.FromEulerAnglesXYZ(angles.x, angles.y, angles.z);
    return own * pool.rotation;
}
} // namespace

ParticleSet::ParticleSet() = default;

ParticleSet::~ParticleSet()
{
    ParticleSystemManager* const manager = GetEffectsParticleManager();
    if (manager != nullptr)
    {
        for (std::unique_ptr<ParticleNode>& holder : m_holders)
        {
            if (holder != nullptr)
            {
                holder->Detach();
            }
        }
    }
    m_holders.clear();
    if (manager != nullptr && manager->GetRoot() != nullptr)
    {
        manager->GetRoot()->Update(0.0f, false);
    }
    m_pools.clear();
}

bool ParticleSet::AddPool(uint16_t capacity, int32_t particleType, uint32_t flags)
{
    ParticlePoolRecord pool;
    pool.capacity = capacity;
    pool.flags = flags;
    pool.particleType = particleType;
    pool.colours.assign(capacity, NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
    pool.scales.assign(capacity, 0.0f);
    pool.positions.assign(capacity, NiPoint3(0.0f, 0.0f, 0.0f));
    pool.previousPositions.assign(capacity, NiPoint3(0.0f, 0.0f, 0.0f));
    pool.sizes.assign(capacity, 0.0f);
    if ((flags & kSequenceRotation) != 0)
    {
        pool.rotations.assign(capacity, NiPoint3(0.0f, 0.0f, 0.0f));
    }
    pool.lifetimes.assign(capacity, 0.0f);
    pool.ages.assign(capacity, 0.0f);
    pool.lastTimeSteps.assign(capacity, 0.0f);
    pool.velocities.assign(capacity, NiPoint3(0.0f, 0.0f, 0.0f));
    m_pools.push_back(std::move(pool));
    m_holders.emplace_back();
    return true;
}

void ParticleSet::SetLiveCount(uint32_t pool, uint16_t count)
{
    if (pool >= m_pools.size())
    {
        return;
    }
    ParticlePoolRecord& record = m_pools[pool];
    record.liveCount = std::min(count, record.capacity);
    if (m_holders[pool] != nullptr)
    {
        m_holders[pool]->SetCount(record.liveCount);
    }
}

void ParticleSet::WriteParticles(uint32_t pool, const std::deque<Particle*>& particles,
                                 const ParticleWriteFrame& frame)
{
    if (pool >= m_pools.size())
    {
        return;
    }
    ParticlePoolRecord& record = m_pools[pool];
    const NiPoint3 offset =
        (record.flags & kSequenceLocal) != 0 ? frame.position : NiPoint3(0.0f, 0.0f, 0.0f);
    const size_t count = std::min<size_t>(particles.size(), record.capacity);
    for (size_t k = 0; k < count; ++k)
    {
        const Particle& particle = *particles[k];
        record.positions[k] = particle.position + offset;
        record.previousPositions[k] = particle.previousPosition + offset;
        record.scales[k] = particle.scale;
        record.colours[k] = NiColorA(particle.red, particle.green, particle.blue, particle.alpha);
        if (record.HasRotations())
        {
            record.rotations[k] = particle.rotation;
        }
        record.velocities[k] = particle.velocity + frame.velocity;
        record.sizes[k] = particle.length * frame.scale;
        record.lifetimes[k] = particle.lifetime;
        record.ages[k] = particle.age;
        record.lastTimeSteps[k] = particle.lastTimeStep;
    }
    record.rotation = frame.rotation;
}

bool ParticleSet::Load(const std::vector<ParticlePoolDescription>& descriptions, NiNode* root)
{
    for (const ParticlePoolDescription& description : descriptions)
    {
        switch (description.particleType)
        {
        case kParticleTypePoint:
        case kParticleTypeAxial:
            if (!LoadBillboard(description, root))
            {
                return false;
            }
            break;
        case kParticleTypeMesh:
            if (!LoadMesh(description, root))
            {
                return false;
            }
            break;
        case kParticleTypeEmitter:
            if (!LoadEmitters(description))
            {
                return false;
            }
            break;
        default:
            // Drawn by nothing, but kept so that pool i stays sequence i.
            AddPool(0, description.particleType, description.flags);
            break;
        }
    }
    return true;
}

bool ParticleSet::LoadBillboard(const ParticlePoolDescription& description, NiNode* root)
{
    AddPool(description.capacity, description.particleType, description.flags);
    const uint32_t index = GetPoolCount() - 1;
    ParticlePoolRecord& pool = m_pools[index];
    pool.celSetup = description.celSetup;
    auto holder = std::make_unique<ParticleBillboard>();
    holder->Create(description.capacity);
    holder->SetCount(0);
    holder->GetShape()->SetParticleSet(this, static_cast<uint16_t>(index));
    NiNode* const node = holder->GetRoot();
    m_holders[index] = std::move(holder);

    ParticleSystemManager* const manager = GetEffectsParticleManager();
    if (manager == nullptr || !IsSafeEffectFileName(description.resourceName))
    {
        return false;
    }
    pool.texture = manager->LoadTexture(ResourcePath(GetEffectsTextureFolder(), description.resourceName));
    if (pool.texture == nullptr)
    {
        return false;
    }
    NiTexturingProperty* const texturing = new NiTexturingProperty;
    texturing->SetBaseTexture(pool.texture);
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetBaseFilterMode(NiTexturingProperty::FILTER_TRILERP);
    node->AttachProperty(texturing);
    NiAlphaProperty* const alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(static_cast<NiAlphaProperty::AlphaFunction>(description.sourceBlendMode));
    alpha->SetDestBlendMode(static_cast<NiAlphaProperty::AlphaFunction>(description.destinationBlendMode));
    alpha->SetAlphaTesting(false);
    node->AttachProperty(alpha);
    NiVertexColorProperty* const colours = new NiVertexColorProperty;
    colours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    colours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    node->AttachProperty(colours);
    NiZBufferProperty* const depth = new NiZBufferProperty;
    depth->SetZBufferTest(true);
    depth->SetTestFunction(kSetDepthTestLessEqual);
    depth->SetZBufferWrite(false);
    node->AttachProperty(depth);
    if (description.particleType == kParticleTypeAxial)
    {
        NiStencilProperty* const stencil = new NiStencilProperty;
        stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
        node->AttachProperty(stencil);
    }
    node->UpdateProperties();
    node->UpdateEffects();
    if (root != nullptr)
    {
        root->AttachChild(node);
    }
    return true;
}

bool ParticleSet::LoadMesh(const ParticlePoolDescription& description, NiNode* root)
{
    AddPool(description.capacity, description.particleType, description.flags);
    const uint32_t index = GetPoolCount() - 1;
    ParticleSystemManager* const manager = GetEffectsParticleManager();
    if (manager == nullptr || !IsSafeEffectFileName(description.resourceName))
    {
        return false;
    }
    const NiPointer<NiAVObject> mesh =
        manager->LoadMesh(ResourcePath(GetEffectsModelFolder(), description.resourceName));
    if (mesh == nullptr)
    {
        return false;
    }
    auto holder = std::make_unique<MeshParticle>();
    NiNode* const node = new NiNode;
    holder->SetRoot(node);
    for (uint32_t slot = 0; slot < description.capacity; ++slot)
    {
        NiAVObject* const copy = NiDynamicCast(NiAVObject, mesh->Clone());
        if (copy == nullptr)
        {
            m_holders[index] = std::move(holder);
            return false;
        }
        SeparateAnimatedData(*copy);
        holder->AddCopy(copy);
        node->AttachChild(copy);
        copy->SetAppCulled(true);
    }
    holder->Create(description.capacity);
    m_holders[index] = std::move(holder);
    if (root != nullptr)
    {
        root->AttachChild(node);
    }
    UpdateSubtree(*node);
    return true;
}

bool ParticleSet::LoadEmitters(const ParticlePoolDescription& description)
{
    AddPool(description.capacity, description.particleType, description.flags);
    const uint32_t index = GetPoolCount() - 1;
    auto holder = std::make_unique<EmitterParticle>();
    EmitterParticle* const emitters = holder.get();
    m_holders[index] = std::move(holder);
    ParticleSystemManager* const manager = GetEffectsParticleManager();
    if (manager == nullptr)
    {
        return false;
    }
    const std::string path = ResourcePath(GetEffectsModelFolder(), description.resourceName);
    std::string message;
    if (!manager->LoadScript(path, message))
    {
        return false;
    }
    const std::string name = ParticleSystemManager::GetScriptName(path);
    for (uint32_t slot = 0; slot < description.capacity; ++slot)
    {
        int32_t notFound = 0;
        EmitterEffect* const effect = manager->CreateEmitterEffect(name, notFound);
        if (effect == nullptr)
        {
            return false;
        }
        emitters->AddEffect(effect);
    }
    return true;
}

void ParticleSet::Update(float now)
{
    const bool refreshBounds = now - m_lastBoundsTime >= kBoundsInterval;
    if (refreshBounds)
    {
        m_lastBoundsTime = now;
    }
    for (uint32_t i = 0; i < m_pools.size(); ++i)
    {
        if (m_holders[i] == nullptr)
        {
            continue;
        }
        switch (m_pools[i].particleType)
        {
        case kParticleTypePoint:
        case kParticleTypeAxial:
            if (refreshBounds)
            {
                UpdateBillboard(i);
            }
            break;
        case kParticleTypeMesh:
            UpdateMeshes(i);
            break;
        case kParticleTypeEmitter:
            UpdateEmitters(i);
            break;
        default:
            break;
        }
    }
}

void ParticleSet::UpdateBillboard(uint32_t pool)
{
    const ParticlePoolRecord& record = m_pools[pool];
    auto* const holder = static_cast<ParticleBillboard*>(m_holders[pool].get());
    if (record.liveCount == 0)
    {
        return;
    }
    NiPoint3 low = record.positions[0];
    NiPoint3 high = low;
    for (uint32_t k = 1; k < record.liveCount; ++k)
    {
        const NiPoint3& p = record.positions[k];
        low = NiPoint3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = NiPoint3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const NiPoint3 centre = (low + high) * 0.5f;
    float farthest = 0.0f;
    for (uint32_t k = 0; k < record.liveCount; ++k)
    {
        farthest = std::max(farthest, (record.positions[k] - centre).SqrLength());
    }
    holder->SetBound(centre.x, centre.y, centre.z, std::sqrt(farthest) + 0.01f);
    NiNode* const node = holder->GetRoot();
    node->Update(0.0f, false);
    UpdateParentBound(*node);
}

void ParticleSet::UpdateMeshes(uint32_t pool)
{
    const ParticlePoolRecord& record = m_pools[pool];
    auto* const holder = static_cast<MeshParticle*>(m_holders[pool].get());
    const uint32_t count = std::min<uint32_t>(record.liveCount, holder->GetCopyCount());
    for (uint32_t k = 0; k < count; ++k)
    {
        NiAVObject* const copy = holder->GetCopy(k);
        copy->SetTranslate(record.positions[k]);
        copy->SetScale(std::fabs(record.scales[k]));
        copy->SetRotate(SlotRotation(record, k));
        float remaining = record.lastTimeSteps[k];
        if (remaining > kControllerStep)
        {
            float t = record.ages[k] - remaining;
            while (remaining > kControllerStep)
            {
                t += kControllerStep;
                copy->UpdateControllers(t);
                remaining -= kControllerStep;
            }
        }
        copy->Update(record.ages[k], true);
        UpdateParentBound(*copy);
    }
}

void ParticleSet::UpdateEmitters(uint32_t pool)
{
    const ParticlePoolRecord& record = m_pools[pool];
    auto* const holder = static_cast<EmitterParticle*>(m_holders[pool].get());
    for (uint32_t k = 0; k < holder->GetEffectCount(); ++k)
    {
        EmitterEffect* const effect = holder->GetEffect(k);
        if (k < record.liveCount)
        {
            effect->SetRotate(SlotRotation(record, k));
            effect->SetTranslate(record.positions[k]);
            effect->SetScale(std::fabs(record.scales[k]));
            // The node's own update, not the effect's millisecond step.
            static_cast<NiAVObject*>(effect)->Update(0.0f, true);
            UpdateParentBound(*effect);
            const EmitterGroupPtr group = effect->GetEmitterGroup();
            if (group == nullptr || !group->IsEmitterActive(effect->GetItemIndex()))
            {
                effect->Start(record.lifetimes[k], false);
            }
        }
        else
        {
            effect->Stop();
        }
    }
}
