// Morph data, the morph controller's update, blend, bound, file block and clone, and the pooled
// background blend task. Counts from files are bounded by the bytes present; the blend covers
// only vertices that both the geometry and every target have.
#include "engine/animation/NiGeomMorpherController.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiParallelUpdateTaskManager.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTaskPool.h"
#include "engine/core/NiViewerStrings.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

NiImplementRTTI(NiMorphData, NiObject);
NiImplementRTTI(NiGeomMorpherController, NiInterpController);
NiImplementRTTI(NiGeomMorpherUpdateTask, NiTask);

namespace
{
constexpr uint32_t kMorphNamedTargets = 0x0A010068;     // 10.1.0.104
constexpr uint32_t kMorphLastLegacyWeight = 0x14010002; // 20.1.0.2
constexpr uint32_t kMorphWeightedLinks = 0x14010003;    // 20.1.0.3

std::atomic<bool> s_backgroundMorphing{false};

uint32_t MorphBytesLeft(NiStream& stream)
{
    return stream.GetRemainingInput();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// NiMorphData

NiMorphData::MorphTarget* NiMorphData::GetTarget(uint32_t index)
{
    return index < m_kTargets.size() ? &m_kTargets[index] : nullptr;
}

const NiMorphData::MorphTarget* NiMorphData::GetTarget(uint32_t index) const
{
    return index < m_kTargets.size() ? &m_kTargets[index] : nullptr;
}

void NiMorphData::ReplaceTargets(std::vector<MorphTarget>&& targets, uint32_t vertsPerTarget)
{
    m_kTargets = std::move(targets);
    m_uiNumTargets = static_cast<uint32_t>(m_kTargets.size());
    m_uiNumVertsPerTarget = vertsPerTarget;
    for (MorphTarget& target : m_kTargets)
    {
        target.m_kVertices.resize(vertsPerTarget);
    }
}

void NiMorphData::SetRelativeTargets(bool relative)
{
    if (relative == m_bRelativeTargets)
    {
        return;
    }
    m_bRelativeTargets = relative;
    if (m_kTargets.size() < 2)
    {
        return;
    }
    const std::vector<NiPoint3>& base = m_kTargets[0].m_kVertices;
    for (size_t t = 1; t < m_kTargets.size(); ++t)
    {
        std::vector<NiPoint3>& vertices = m_kTargets[t].m_kVertices;
        const size_t count = std::min(base.size(), vertices.size());
        for (size_t k = 0; k < count; ++k)
        {
            vertices[k] = relative ? vertices[k] - base[k] : vertices[k] + base[k];
        }
    }
}

NiObject* NiMorphData::CreateClone(NiCloningProcess&)
{
    return this;
}

void NiMorphData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    uint32_t targets = 0;
    uint32_t verts = 0;
    uint8_t relative = 0;
    stream.Read(targets);
    stream.Read(verts);
    stream.Read(relative);
    const uint32_t version = stream.GetFileVersion();
    const bool named = version >= kMorphNamedTargets;
    // The least each target record takes, so that counts cannot ask for more than is present.
    uint64_t perTarget = static_cast<uint64_t>(verts) * 12u + (named ? 4u : 8u);
    if (named && version <= kMorphLastLegacyWeight)
    {
        perTarget += 4;
    }
    if (stream.IsCorrupt() || static_cast<uint64_t>(targets) * perTarget > MorphBytesLeft(stream))
    {
        stream.MarkCorrupt();
        return;
    }
    m_uiNumTargets = targets;
    m_uiNumVertsPerTarget = verts;
    m_bRelativeTargets = relative == 1;
    m_kTargets.assign(targets, MorphTarget());
    for (uint32_t i = 0; i < targets && !stream.IsCorrupt(); ++i)
    {
        MorphTarget& target = m_kTargets[i];
        if (named)
        {
            stream.LoadName(target.m_kName);
            if (version <= kMorphLastLegacyWeight)
            {
                stream.Read(target.m_fLegacyWeight);
            }
        }
        else
        {
            uint32_t keyCount = 0;
            uint32_t keyType = 0;
            stream.Read(keyCount);
            stream.Read(keyType);
            if (keyCount > 0 && !stream.IsCorrupt())
            {
                NiAnimationKey* keys = nullptr;
                const auto interp = static_cast<KeyInterpolation>(keyType);
                if (!LoadKeyRecords(stream, KEY_FLOAT, interp, keyCount, keys))
                {
                    stream.MarkCorrupt();
                    return;
                }
                NiPointer<NiFloatInterpolator> weights =
                    new NiFloatInterpolator(NiInterpolator::kInvalidFloat);
                weights->ReplaceKeys(keyCount, keys, interp);
                weights->CollapseConstantKeys();
                target.m_spInterpolator = weights;
            }
            char name[16];
            std::snprintf(name, sizeof(name), "MT %d", static_cast<int>(i));
            target.m_kName = name;
        }
        if (static_cast<uint64_t>(verts) * 12u > MorphBytesLeft(stream))
        {
            stream.MarkCorrupt();
            return;
        }
        target.m_kVertices.resize(verts);
        if (verts != 0)
        {
            stream.ReadArray(reinterpret_cast<float*>(target.m_kVertices.data()), verts * 3);
        }
    }
}

bool NiMorphData::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    for (const MorphTarget& target : m_kTargets)
    {
        stream.RegisterFixedString(target.m_kName);
    }
    return true;
}

void NiMorphData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_uiNumTargets);
    stream.Write(m_uiNumVertsPerTarget);
    stream.Write(static_cast<uint8_t>(m_bRelativeTargets ? 1 : 0));
    for (const MorphTarget& target : m_kTargets)
    {
        stream.SaveFixedString(target.m_kName);
        if (m_uiNumVertsPerTarget != 0)
        {
            stream.WriteArray(reinterpret_cast<const float*>(target.m_kVertices.data()),
                              m_uiNumVertsPerTarget * 3);
        }
    }
}

bool NiMorphData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<const NiMorphData*>(object);
    if (m_uiNumTargets != other->m_uiNumTargets || m_uiNumVertsPerTarget != other->m_uiNumVertsPerTarget ||
        m_bRelativeTargets != other->m_bRelativeTargets || m_kTargets.size() != other->m_kTargets.size())
    {
        return false;
    }
    for (size_t t = 0; t < m_kTargets.size(); ++t)
    {
        const MorphTarget& a = m_kTargets[t];
        const MorphTarget& b = other->m_kTargets[t];
        if (!(a.m_kName == b.m_kName) || a.m_kVertices.size() != b.m_kVertices.size())
        {
            return false;
        }
        for (size_t k = 0; k < a.m_kVertices.size(); ++k)
        {
            if (a.m_kVertices[k].x != b.m_kVertices[k].x || a.m_kVertices[k].y != b.m_kVertices[k].y ||
                a.m_kVertices[k].z != b.m_kVertices[k].z)
            {
                return false;
            }
        }
    }
    return true;
}

void NiMorphData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiMorphData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiNumTargets", m_uiNumTargets));
    NiAddViewerString(strings, NiGetViewerString("m_uiNumVertsPerTarget", m_uiNumVertsPerTarget));
    NiAddViewerString(strings,
                      NiGetViewerString("MorphTargets", static_cast<const void*>(m_kTargets.data())));
    for (const MorphTarget& target : m_kTargets)
    {
        NiAddViewerString(strings, NiGetViewerString("m_pcName", static_cast<const char*>(target.m_kName)));
    }
}

// ---------------------------------------------------------------------------------------------
// NiGeomMorpherController: set-up

NiGeomMorpherController::NiGeomMorpherController(NiMorphData* data)
{
    SetMorphData(data, false);
}

NiGeomMorpherController::~NiGeomMorpherController() = default;

void NiGeomMorpherController::SetBackgroundMorphing(bool enabled)
{
    s_backgroundMorphing.store(enabled, std::memory_order_release);
}

bool NiGeomMorpherController::GetBackgroundMorphing()
{
    return s_backgroundMorphing.load(std::memory_order_acquire);
}

void NiGeomMorpherController::ResizeEntries(size_t count)
{
    m_kEntries.resize(count);
}

void NiGeomMorpherController::SetMorphData(NiMorphData* data, bool updateBound)
{
    m_spMorphData = data;
    m_kEntries.clear();
    if (data != nullptr)
    {
        ResizeEntries(data->GetNumTargets());
    }
    if (updateBound && data != nullptr && GetTargetGeometry() != nullptr)
    {
        UpdateTargetBound();
    }
}

void NiGeomMorpherController::SetMorphTargets(std::vector<NiMorphData::MorphTarget>&& targets,
                                              uint32_t vertsPerTarget, bool updateBound)
{
    if (m_spMorphData == nullptr)
    {
        m_spMorphData = new NiMorphData;
    }
    m_spMorphData->ReplaceTargets(std::move(targets), vertsPerTarget);
    m_kEntries.clear();
    ResizeEntries(m_spMorphData->GetNumTargets());
    if (updateBound && GetTargetGeometry() != nullptr)
    {
        UpdateTargetBound();
    }
}

float NiGeomMorpherController::GetWeight(uint32_t index) const
{
    return index < m_kEntries.size() ? m_kEntries[index].m_fWeight : 0.0f;
}

void NiGeomMorpherController::SetWeight(uint32_t index, float weight)
{
    if (index < m_kEntries.size())
    {
        m_kEntries[index].m_fWeight = weight;
    }
}

NiGeometry* NiGeomMorpherController::GetTargetGeometry() const
{
    return NiDynamicCast(NiGeometry, m_pkTarget);
}

NiPoint3* NiGeomMorpherController::GetTargetVertices() const
{
    NiGeometry* geometry = GetTargetGeometry();
    NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    return data != nullptr ? data->GetVertices() : nullptr;
}

bool NiGeomMorpherController::IsTargetValid(NiObjectNET* target) const
{
    return target != nullptr && NiIsKindOf(&NiGeometry::ms_RTTI, target);
}

void NiGeomMorpherController::SetTarget(NiObjectNET* target)
{
    if (target != nullptr && NiIsKindOf(&NiGeometry::ms_RTTI, target))
    {
        NiInterpController::SetTarget(target);
        NiGeometryData* data = static_cast<NiGeometry*>(target)->GetModelData();
        if (data != nullptr)
        {
            data->SetConsistency(NiGeometryData::VOLATILE);
        }
        if (m_spMorphData != nullptr)
        {
            UpdateTargetBound();
        }
        return;
    }
    NiInterpController::SetTarget(nullptr);
}

void NiGeomMorpherController::UpdateTargetBound()
{
    NiGeometry* geometry = GetTargetGeometry();
    NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    if (data == nullptr || m_spMorphData == nullptr)
    {
        return;
    }
    NiBound bound(NiPoint3(0.0f, 0.0f, 0.0f), 0.0f);
    for (uint32_t t = 0; t < m_spMorphData->GetNumTargets(); ++t)
    {
        const NiMorphData::MorphTarget* target = m_spMorphData->GetTarget(t);
        NiBound part;
        part.ComputeFromData(static_cast<unsigned int>(target->m_kVertices.size()),
                             target->m_kVertices.data());
        if (t == 0)
        {
            bound = part;
        }
        else
        {
            bound.Merge(part);
        }
    }
    data->SetBound(bound);
}

// ---------------------------------------------------------------------------------------------
// Update and blend

bool NiGeomMorpherController::CanBlendInBackground() const
{
    if (!GetBackgroundMorphing())
    {
        return false;
    }
    NiParallelUpdateTaskManager* manager = NiParallelUpdateTaskManager::Get();
    NiGeometry* geometry = GetTargetGeometry();
    return manager != nullptr && manager->GetStatus() == NiTaskManager::RUNNING && manager->IsAccepting() &&
           geometry != nullptr && geometry->GetModelData() != nullptr &&
           geometry->GetModelData()->GetRefCount() == 1;
}

void NiGeomMorpherController::Update(float time)
{
    if (m_spMorphData == nullptr)
    {
        return;
    }
    if (IsManagerControlled())
    {
        SetScaledTime(-FLT_MAX);
        m_bNeedsBlend.store(true, std::memory_order_release);
    }
    else if (!ShouldSkipUpdate(time) || m_bAlwaysUpdate)
    {
        m_bNeedsBlend.store(true, std::memory_order_release);
    }
    if (!GetNeedsBlend() || !CanBlendInBackground())
    {
        return;
    }
    NiGeomMorpherUpdateTask* task = NiGeomMorpherUpdateTask::GetFromPool();
    if (task == nullptr)
    {
        return;
    }
    task->SetController(this, GetTargetGeometry());
    if (!NiParallelUpdateTaskManager::Get()->AddTask(task, NiTaskManager::LOW + 1))
    {
        task->Finish();
    }
}

void NiGeomMorpherController::PrepareForDisplay()
{
    NiGeometry* geometry = GetTargetGeometry();
    if (geometry == nullptr || !GetNeedsBlend() || m_spMorphData == nullptr)
    {
        return;
    }
    const uint32_t targets = m_spMorphData->GetNumTargets();
    const bool relative = m_spMorphData->GetRelativeTargets();
    const float time = GetScaledTime();
    for (uint32_t i = 0; i < targets && i < m_kEntries.size(); ++i)
    {
        InterpItem& entry = m_kEntries[i];
        if (i == 0 && relative)
        {
            entry.m_fWeight = 1.0f;
            continue;
        }
        float value = 0.0f;
        if (entry.m_spInterpolator != nullptr && entry.m_spInterpolator->EvaluateFloat(time, geometry, value))
        {
            entry.m_fWeight = value;
        }
    }

    NiGeometryData* data = geometry->GetModelData();
    NiPoint3* positions = data != nullptr ? data->GetVertices() : nullptr;
    if (positions != nullptr)
    {
        const uint32_t vertexCount = data->GetVertexCount();
        const uint32_t blended = std::min(vertexCount, m_spMorphData->GetNumVertsPerTarget());
        std::memset(static_cast<void*>(positions), 0, sizeof(NiPoint3) * vertexCount);
        float* out = reinterpret_cast<float*>(positions);
        for (uint32_t i = 0; i < targets && i < m_kEntries.size(); ++i)
        {
            const float weight = m_kEntries[i].m_fWeight;
            const NiMorphData::MorphTarget* target = m_spMorphData->GetTarget(i);
            if ((weight < kWeightThreshold && weight > -kWeightThreshold) ||
                target->m_kVertices.size() < blended)
            {
                continue;
            }
            const float* in = reinterpret_cast<const float*>(target->m_kVertices.data());
            const uint32_t floats = blended * 3;
            for (uint32_t k = 0; k < floats; ++k)
            {
                out[k] += weight * in[k];
            }
        }
        data->MarkAsChanged(NiGeometryData::VERTEX_MASK);
        if ((m_usFlags & kUpdateNormals) != 0 && data->GetNormals() != nullptr)
        {
            data->CalculateNormals();
        }
    }
    m_bNeedsBlend.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Interpolator slots

uint16_t NiGeomMorpherController::InterpolatorCount() const
{
    return m_spMorphData != nullptr ? static_cast<uint16_t>(m_spMorphData->GetNumTargets()) : 0;
}

NiFixedString NiGeomMorpherController::GetInterpolatorName(uint16_t index) const
{
    const NiMorphData::MorphTarget* target =
        m_spMorphData != nullptr ? m_spMorphData->GetTarget(index) : nullptr;
    return target != nullptr ? target->m_kName : NiFixedString();
}

uint16_t NiGeomMorpherController::FindInterpolatorIndex(const NiFixedString& name) const
{
    if (!name.Exists() || m_spMorphData == nullptr)
    {
        return kInvalidIndex;
    }
    for (uint32_t i = 0; i < m_spMorphData->GetNumTargets() && i < kInvalidIndex; ++i)
    {
        const NiFixedString& candidate = m_spMorphData->GetTarget(i)->m_kName;
        if (candidate.Exists() && std::strcmp(candidate, name) == 0)
        {
            return static_cast<uint16_t>(i);
        }
    }
    return kInvalidIndex;
}

NiInterpolator* NiGeomMorpherController::InterpolatorAt(uint16_t index) const
{
    return index < m_kEntries.size() ? static_cast<NiInterpolator*>(m_kEntries[index].m_spInterpolator)
                                     : nullptr;
}

void NiGeomMorpherController::SetInterpolatorAt(NiInterpolator* interpolator, uint16_t index)
{
    if (index < m_kEntries.size())
    {
        m_kEntries[index].m_spInterpolator = interpolator;
    }
}

void NiGeomMorpherController::RecomputeKeyTimeRange()
{
    if (IsManagerControlled())
    {
        return;
    }
    m_fLoKeyTime = FLT_MAX;
    m_fHiKeyTime = -FLT_MAX;
    for (const InterpItem& entry : m_kEntries)
    {
        if (entry.m_spInterpolator == nullptr)
        {
            continue;
        }
        float begin = FLT_MAX;
        float end = -FLT_MAX;
        entry.m_spInterpolator->GetKeyTimeRange(begin, end);
        m_fLoKeyTime = std::min(m_fLoKeyTime, begin);
        m_fHiKeyTime = std::max(m_fHiKeyTime, end);
    }
}

NiInterpolatorPtr NiGeomMorpherController::MakePoseInterpolator(uint16_t index)
{
    return new NiFloatInterpolator(GetWeight(index));
}

void NiGeomMorpherController::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index)
{
    if (auto* typed = NiDynamicCast(NiFloatInterpolator, interpolator))
    {
        typed->SetPoseValue(GetWeight(index));
    }
}

NiPointer<NiBlendInterpolator> NiGeomMorpherController::MakeBlendInterpolator(uint16_t,
                                                                              bool managerControlled, bool,
                                                                              float weightThreshold,
                                                                              uint8_t arraySize)
{
    return new NiBlendFloatInterpolator(managerControlled, weightThreshold, arraySize);
}

void NiGeomMorpherController::EnsureKeysAtTimeRange(float start, float end)
{
    for (InterpItem& entry : m_kEntries)
    {
        if (entry.m_spInterpolator != nullptr)
        {
            entry.m_spInterpolator->EnsureKeysAtTimeRange(start, end);
        }
    }
}

bool NiGeomMorpherController::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const
{
    return interpolator != nullptr && interpolator->SupportsFloatValue();
}

// ---------------------------------------------------------------------------------------------
// Streaming, cloning, comparison

void NiGeomMorpherController::LoadBinary(NiStream& stream)
{
    NiInterpController::LoadBinary(stream);
    uint8_t always = 0;
    stream.Read(m_usFlags);
    stream.ReadLinkID();
    stream.Read(always);
    m_bAlwaysUpdate = always != 0;
    const uint32_t version = stream.GetFileVersion();
    m_uiLoadedLinkCount = 0;
    if (version >= kMorphNamedTargets && version <= kMorphLastLegacyWeight)
    {
        uint32_t count = 0;
        stream.Read(count);
        if (stream.IsCorrupt() || count > MorphBytesLeft(stream) / 4)
        {
            stream.MarkCorrupt();
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            stream.ReadLinkID();
        }
        m_uiLoadedLinkCount = count;
    }
    else if (version >= kMorphWeightedLinks)
    {
        uint32_t count = 0;
        stream.Read(count);
        if (stream.IsCorrupt() || count > MorphBytesLeft(stream) / 8)
        {
            stream.MarkCorrupt();
            return;
        }
        m_kEntries.assign(count, InterpItem());
        for (uint32_t i = 0; i < count && !stream.IsCorrupt(); ++i)
        {
            m_kEntries[i].m_spInterpolator = stream.ResolveLinkedObject<NiInterpolator>();
            stream.Read(m_kEntries[i].m_fWeight);
        }
    }
}

void NiGeomMorpherController::LinkObject(NiStream& stream)
{
    NiInterpController::LinkObject(stream);
    m_spMorphData = stream.GetLinkedObject<NiMorphData>();
    const uint32_t version = stream.GetFileVersion();
    const uint32_t targets = m_spMorphData != nullptr ? m_spMorphData->GetNumTargets() : 0;
    if (version < kMorphWeightedLinks)
    {
        m_kEntries.assign(targets, InterpItem());
        for (uint32_t i = 0; i < targets; ++i)
        {
            m_kEntries[i].m_fWeight = m_spMorphData->GetTarget(i)->m_fLegacyWeight;
        }
    }
    else if (m_kEntries.size() < targets)
    {
        // A stored count below the data's targets leaves the rest without interpolator.
        ResizeEntries(targets);
    }
    if (version < kMorphNamedTargets)
    {
        for (uint32_t i = 0; i < targets; ++i)
        {
            m_kEntries[i].m_spInterpolator = m_spMorphData->GetTarget(i)->m_spInterpolator;
        }
    }
    else if (version <= kMorphLastLegacyWeight)
    {
        for (uint32_t i = 0; i < m_uiLoadedLinkCount; ++i)
        {
            NiInterpolator* interpolator = stream.GetLinkedObject<NiInterpolator>();
            if (i < kInvalidIndex)
            {
                SetInterpolatorAt(interpolator, static_cast<uint16_t>(i));
            }
        }
    }
    if (GetTargetGeometry() != nullptr && m_spMorphData != nullptr)
    {
        UpdateTargetBound();
    }
}

bool NiGeomMorpherController::RegisterStreamables(NiStream& stream)
{
    if (!NiInterpController::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spMorphData != nullptr)
    {
        m_spMorphData->RegisterStreamables(stream);
    }
    for (InterpItem& entry : m_kEntries)
    {
        if (entry.m_spInterpolator != nullptr)
        {
            entry.m_spInterpolator->RegisterStreamables(stream);
        }
    }
    return true;
}

void NiGeomMorpherController::SaveBinary(NiStream& stream)
{
    NiInterpController::SaveBinary(stream);
    stream.Write(m_usFlags);
    stream.SaveLinkID(m_spMorphData);
    stream.Write(static_cast<uint8_t>(m_bAlwaysUpdate ? 1 : 0));
    const uint32_t count = m_spMorphData != nullptr ? m_spMorphData->GetNumTargets() : 0;
    stream.Write(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const InterpItem* entry = i < m_kEntries.size() ? &m_kEntries[i] : nullptr;
        stream.SaveLinkID(entry != nullptr ? static_cast<NiInterpolator*>(entry->m_spInterpolator) : nullptr);
        stream.Write(entry != nullptr ? entry->m_fWeight : 0.0f);
    }
}

NiObject* NiGeomMorpherController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiGeomMorpherController;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    if (m_spMorphData != nullptr)
    {
        clone->SetMorphData(m_spMorphData, clone->GetTargetGeometry() != nullptr);
    }
    clone->ResizeEntries(std::max(clone->m_kEntries.size(), m_kEntries.size()));
    for (size_t i = 0; i < m_kEntries.size(); ++i)
    {
        if (m_kEntries[i].m_spInterpolator != nullptr)
        {
            clone->m_kEntries[i].m_spInterpolator =
                NiDynamicCast(NiInterpolator, cloning.CloneObject(m_kEntries[i].m_spInterpolator));
        }
        clone->m_kEntries[i].m_fWeight = m_kEntries[i].m_fWeight;
    }
    return clone;
}

void NiGeomMorpherController::ProcessClone(NiCloningProcess& cloning)
{
    NiInterpController::ProcessClone(cloning);
    for (InterpItem& entry : m_kEntries)
    {
        if (entry.m_spInterpolator != nullptr)
        {
            entry.m_spInterpolator->ProcessClone(cloning);
        }
    }
}

bool NiGeomMorpherController::IsEqual(NiObject* object)
{
    if (!NiInterpController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiGeomMorpherController*>(object);
    if ((m_spMorphData == nullptr) != (other->m_spMorphData == nullptr) ||
        (m_spMorphData != nullptr && !m_spMorphData->IsEqual(other->m_spMorphData)) ||
        m_kEntries.size() != other->m_kEntries.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_kEntries.size(); ++i)
    {
        NiInterpolator* a = m_kEntries[i].m_spInterpolator;
        NiInterpolator* b = other->m_kEntries[i].m_spInterpolator;
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(b)) ||
            m_kEntries[i].m_fWeight != other->m_kEntries[i].m_fWeight)
        {
            return false;
        }
    }
    return true;
}

void NiGeomMorpherController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiInterpController::GetViewerStrings(strings);
}

// ---------------------------------------------------------------------------------------------
// Background task and its pool.

namespace
{
NiTaskPool<NiGeomMorpherUpdateTask>& MorphPool()
{
    static NiTaskPool<NiGeomMorpherUpdateTask> pool;
    return pool;
}
} // namespace

NiGeomMorpherUpdateTask::~NiGeomMorpherUpdateTask()
{
    SetController(nullptr, nullptr);
}

void NiGeomMorpherUpdateTask::SetController(NiGeomMorpherController* controller, NiGeometry* target)
{
    if (controller != nullptr)
    {
        controller->IncRefCount();
    }
    if (target != nullptr)
    {
        target->IncRefCount();
    }
    NiGeomMorpherController* oldController = m_pkController;
    NiGeometry* oldTarget = m_pkTarget;
    m_pkController = controller;
    m_pkTarget = target;
    if (oldTarget != nullptr)
    {
        oldTarget->DecRefCount();
    }
    if (oldController != nullptr)
    {
        oldController->DecRefCount();
    }
}

void NiGeomMorpherUpdateTask::DoTask()
{
    // Geometry that only the task still holds was dropped by the scene: nothing to draw.
    if (m_pkController != nullptr && m_pkTarget != nullptr && m_pkTarget->GetRefCount() > 1)
    {
        m_pkController->PrepareForDisplay();
    }
    SetStatus(COMPLETED);
    Finish();
}

bool NiGeomMorpherUpdateTask::Finish()
{
    SetController(nullptr, nullptr);
    ReturnToPool(this);
    return true;
}

NiGeomMorpherUpdateTask* NiGeomMorpherUpdateTask::GetFromPool()
{
    return MorphPool().Take();
}

void NiGeomMorpherUpdateTask::ReturnToPool(NiGeomMorpherUpdateTask* task)
{
    MorphPool().Give(task);
}

void NiGeomMorpherUpdateTask::CreatePool()
{
    MorphPool().Create();
}

void NiGeomMorpherUpdateTask::DestroyPool()
{
    MorphPool().Destroy();
}

bool NiGeomMorpherUpdateTask::HasPool()
{
    return MorphPool().Exists();
}

uint32_t NiGeomMorpherUpdateTask::GetPoolFreeCount()
{
    return MorphPool().FreeCount();
}

uint32_t NiGeomMorpherUpdateTask::GetPoolTaskCount()
{
    return MorphPool().TaskCount();
}

uint32_t NiGeomMorpherUpdateTask::GetPoolNextBlockSize()
{
    return MorphPool().NextBlockSize();
}
