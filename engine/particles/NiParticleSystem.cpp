// The particle system: update sequencing, resets, the modifier list, world-space placement,
// bounds, streaming and cloning.
#include "engine/particles/NiParticleSystem.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiParallelUpdateTaskManager.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysModifierCtlr.h"
#include "engine/particles/NiPSysUpdateTask.h"

#include <cmath>

NiImplementRTTI(NiParticleSystem, NiParticles);

std::atomic<bool> g_bParallelUpdateEnabled{false};

float NiCos(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

NiParticleSystem::NiParticleSystem() = default;

NiParticleSystem::NiParticleSystem(NiPSysData* data, bool worldSpace) : m_bWorldSpace(worldSpace)
{
    SetModelData(data);
}

NiParticleSystem::NiParticleSystem(uint16_t capacity, bool hasColors, bool hasRotations, bool worldSpace)
    : NiParticleSystem(new NiPSysData(capacity, hasColors, hasRotations), worldSpace)
{
}

NiParticleSystem::~NiParticleSystem() = default;

void NiParticleSystem::SetModelData(NiGeometryData* data)
{
    // Every modifier reads the particle records: other data is refused.
    NiParticles::SetModelData(NiIsKindOf(&NiPSysData::ms_RTTI, data) ? data : nullptr);
}

NiPSysModifier* NiParticleSystem::GetModifierAt(uint32_t index) const
{
    return index < m_kModifierList.size() ? static_cast<NiPSysModifier*>(m_kModifierList[index]) : nullptr;
}

NiPSysModifier* NiParticleSystem::GetModifierByName(const NiFixedString& name) const
{
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        if (modifier->GetName() == name)
        {
            return modifier;
        }
    }
    return nullptr;
}

bool NiParticleSystem::HasModifier(const NiPSysModifier* modifier) const
{
    for (const NiPSysModifierPtr& listed : m_kModifierList)
    {
        if (listed == modifier)
        {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Update

void NiParticleSystem::UpdateSystem(float time)
{
    NiPSysData* data = GetPSysData();
    NiParallelUpdateTaskManager* manager = NiParallelUpdateTaskManager::Get();
    if (g_bParallelUpdateEnabled.load(std::memory_order_acquire) && manager != nullptr &&
        manager->GetStatus() == NiTaskManager::RUNNING && manager->IsAccepting() && data != nullptr &&
        data->GetBound().GetRadius() > 0.0f)
    {
        NiPSysUpdateTask* task = NiPSysUpdateTask::GetFromPool();
        if (task != nullptr)
        {
            NiPSysUpdateTask::SetSystem(task, this, time);
            if (manager->AddTask(task, NiTaskManager::LOW + 1))
            {
                return;
            }
            task->Recycle();
        }
    }
    DoUpdate(time);
}

void NiParticleSystem::DoUpdate(float time)
{
    NiPSysData* data = GetPSysData();
    if (data == nullptr)
    {
        return;
    }
    data->ResolveAddedParticles();
    if (m_bResetSystem || m_fLastTime > time)
    {
        ResetParticleSystem();
        m_bResetSystem = false;
    }
    if (m_fLastTime == -FLT_MAX)
    {
        m_fLastTime = time;
    }
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        if (modifier->GetActive())
        {
            modifier->Update(time, data);
        }
    }
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK | NiGeometryData::NORMAL_MASK |
                        NiGeometryData::COLOR_MASK);
    m_fLastTime = time;
}

void NiParticleSystem::ResetParticleSystem()
{
    NiPSysData* data = GetPSysData();
    if (data != nullptr)
    {
        data->SetActiveVertexCount(0);
        data->ClearAddedParticles();
    }
    m_fLastTime = -FLT_MAX;
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        modifier->OnSystemReset();
    }
    for (NiTimeController* controller = GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        if (NiIsKindOf(&NiPSysModifierCtlr::ms_RTTI, controller))
        {
            static_cast<NiPSysModifierCtlr*>(controller)->OnSystemReset();
        }
    }
}

void NiParticleSystem::InitializeNewParticle(uint16_t slot)
{
    NiPSysData* data = GetPSysData();
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        modifier->InitializeNewParticle(data, slot);
    }
}

void NiParticleSystem::AddModifier(NiPSysModifier* modifier)
{
    if (modifier == nullptr)
    {
        return;
    }
    auto position = m_kModifierList.begin();
    while (position != m_kModifierList.end() && (*position)->GetOrder() <= modifier->GetOrder())
    {
        ++position;
    }
    m_kModifierList.insert(position, NiPSysModifierPtr(modifier));
    modifier->SetSystemPointer(this);
}

// ---------------------------------------------------------------------------------------------
// Transforms

NiTransform NiParticleSystem::ComputeObjectToSystemTransform(NiAVObject* system, NiAVObject* object)
{
    NiTransform result;
    if (system == nullptr || object == nullptr || system == object)
    {
        return result;
    }
    NiTransform world = system->GetWorldTransform();
    if (!(world.m_fScale > 1e-4f))
    {
        world.m_fScale = 1e-4f;
    }
    return world.Invert() * object->GetWorldTransform();
}

void NiParticleSystem::GetMinModifierCtlrBeginTime(NiAVObject* object, float& time)
{
    if (object == nullptr)
    {
        return;
    }
    if (NiIsKindOf(&NiParticleSystem::ms_RTTI, object))
    {
        for (NiTimeController* controller = object->GetControllers(); controller != nullptr;
             controller = controller->GetNext())
        {
            if (NiIsKindOf(&NiPSysModifierCtlr::ms_RTTI, controller) && controller->GetBeginKeyTime() < time)
            {
                time = controller->GetBeginKeyTime();
            }
        }
        return;
    }
    if (NiIsKindOf(&NiNode::ms_RTTI, object))
    {
        auto* node = static_cast<NiNode*>(object);
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            GetMinModifierCtlrBeginTime(node->GetAt(i), time);
        }
    }
}

bool NiParticleSystem::SetSelectiveUpdateFlags(bool& selectiveUpdate, bool, bool& rigid)
{
    selectiveUpdate = true;
    rigid = false;
    SetBit(SELECTIVE_UPDATE_MASK | SELECTIVE_XFORMS_MASK | SELECTIVE_PROP_CONTROLLER_MASK, true);
    SetBit(SELECTIVE_RIGID_MASK, false);
    return true;
}

void NiParticleSystem::UpdateDownwardPass(float time, bool updateControllers)
{
    UpdateWorldData();
    if (updateControllers)
    {
        UpdateObjectControllers(time, true);
    }
    UpdateWorldData();
    UpdateWorldBound();
}

void NiParticleSystem::UpdateSelectedDownwardPass(float time)
{
    const bool transforms = GetBit(SELECTIVE_XFORMS_MASK);
    if (transforms)
    {
        UpdateWorldData();
    }
    UpdateObjectControllers(time, GetBit(SELECTIVE_PROP_CONTROLLER_MASK));
    if (transforms)
    {
        UpdateWorldData();
        UpdateWorldBound();
    }
}

void NiParticleSystem::UpdateRigidDownwardPass(float time)
{
    UpdateSelectedDownwardPass(time);
}

void NiParticleSystem::UpdateWorldData()
{
    NiParticles::UpdateWorldData();
    m_kUnmodifiedWorld = m_kWorld;
    if (m_bWorldSpace)
    {
        m_kWorld.m_Rotate.MakeIdentity();
        m_kWorld.m_Translate = NiPoint3(0.0f, 0.0f, 0.0f);
    }
}

void NiParticleSystem::UpdateWorldBound()
{
    const NiBound previous = m_kWorldBound;
    BoundObserver* observers = m_pkBoundObservers;
    m_pkBoundObservers = nullptr;
    NiParticles::UpdateWorldBound();
    NiPSysData* data = GetPSysData();
    if (m_bWorldSpace && data != nullptr)
    {
        const NiBound& bound = data->GetBound();
        const float scale = m_kWorld.m_fScale;
        if (m_bDynamicBounds)
        {
            m_kWorldBound.SetCenterAndRadius(bound.GetCenter() * scale, bound.GetRadius() * scale);
        }
        else
        {
            const NiTransform& world = m_kUnmodifiedWorld;
            m_kWorldBound.SetCenterAndRadius(world.m_Translate +
                                                 world.m_Rotate * bound.GetCenter() * world.m_fScale,
                                             bound.GetRadius() * world.m_fScale);
        }
    }
    m_pkBoundObservers = observers;
    NotifyBoundChanged(previous);
}

// ---------------------------------------------------------------------------------------------
// Cloning

NiObject* NiParticleSystem::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiParticleSystem;
    CopyMembers(clone, cloning);
    return clone;
}

void NiParticleSystem::CopyMembers(NiParticleSystem* dest, NiCloningProcess& cloning)
{
    NiParticles::CopyMembers(dest, cloning);
    dest->m_bWorldSpace = m_bWorldSpace;
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        NiObject* clone = cloning.CloneObject(modifier);
        if (NiIsKindOf(&NiPSysModifier::ms_RTTI, clone))
        {
            dest->m_kModifierList.push_back(NiPSysModifierPtr(static_cast<NiPSysModifier*>(clone)));
        }
    }
    dest->m_fLastTime = m_fLastTime;
    dest->m_bDynamicBounds = m_bDynamicBounds;
    NiPSysData* data = GetPSysData();
    if (data != nullptr)
    {
        dest->SetModelData(NiDynamicCast(NiGeometryData, cloning.CloneObject(data)));
    }
}

void NiParticleSystem::ProcessClone(NiCloningProcess& cloning)
{
    NiParticles::ProcessClone(cloning);
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        modifier->ProcessClone(cloning);
    }
    if (m_spModelData != nullptr)
    {
        m_spModelData->ProcessClone(cloning);
    }
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiParticleSystem::LoadBinary(NiStream& stream)
{
    NiParticles::LoadBinary(stream);
    uint8_t worldSpace = 1;
    stream.Read(worldSpace);
    m_bWorldSpace = worldSpace != 0;
    const uint32_t count = stream.ReadMultipleLinkIDs();
    if (count > kMaxModifiers)
    {
        stream.MarkCorrupt();
    }
}

void NiParticleSystem::LinkObject(NiStream& stream)
{
    NiParticles::LinkObject(stream);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (NiPSysModifier* modifier = stream.GetLinkedObject<NiPSysModifier>())
        {
            AddModifier(modifier);
        }
    }
}

bool NiParticleSystem::RegisterStreamables(NiStream& stream)
{
    if (!NiParticles::RegisterStreamables(stream))
    {
        return false;
    }
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        modifier->RegisterStreamables(stream);
    }
    return true;
}

void NiParticleSystem::SaveBinary(NiStream& stream)
{
    NiParticles::SaveBinary(stream);
    const uint8_t worldSpace = m_bWorldSpace ? 1 : 0;
    stream.Write(worldSpace);
    stream.Write(static_cast<uint32_t>(m_kModifierList.size()));
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        stream.SaveLinkID(modifier);
    }
}

bool NiParticleSystem::IsEqual(NiObject* object)
{
    if (!NiParticles::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiParticleSystem*>(object);
    if (m_bWorldSpace != other->m_bWorldSpace || m_bDynamicBounds != other->m_bDynamicBounds)
    {
        return false;
    }
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        NiPSysModifier* namesake = other->GetModifierByName(modifier->GetName());
        if (namesake != nullptr && !modifier->IsEqual(namesake))
        {
            return false;
        }
    }
    return true;
}

void NiParticleSystem::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiParticles::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiParticleSystem"));
    NiAddViewerString(strings, NiGetViewerString("World Space", m_bWorldSpace));
    for (const NiPSysModifierPtr& modifier : m_kModifierList)
    {
        modifier->GetViewerStrings(strings);
    }
}
