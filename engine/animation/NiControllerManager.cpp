// Controller manager: the sequence list and its name map, per-frame advance, the transition
// set-ups, pose sequences, accumulation, and the file block.
#include "engine/animation/NiControllerManager.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiInterpController.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/scene/NiDefaultAVObjectPalette.h"

NiImplementRTTI(NiControllerManager, NiTimeController);

NiControllerManager::NiControllerManager() = default;

NiControllerManager::NiControllerManager(NiAVObject* sceneRoot, bool accumulate) : m_bAccumulate(accumulate)
{
    NiTimeController::SetTarget(sceneRoot);
    m_spNodeLookup = new NiDefaultAVObjectPalette(sceneRoot);
}

NiControllerManager::~NiControllerManager()
{
    // Sequences that outlive their manager must not point at it.
    for (NiControllerSequencePtr& sequence : m_kSequences)
    {
        if (sequence != nullptr && sequence->GetManager() == this)
        {
            sequence->SetManager(nullptr);
        }
    }
    for (NiControllerSequencePtr& sequence : m_kPoseSequences)
    {
        if (sequence != nullptr && sequence->GetManager() == this)
        {
            sequence->SetManager(nullptr);
        }
    }
}

NiAVObject* NiControllerManager::GetSceneRoot() const
{
    return NiDynamicCast(NiAVObject, m_pkTarget);
}

NiDefaultAVObjectPalette* NiControllerManager::GetObjectPalette() const
{
    return m_spNodeLookup;
}

bool NiControllerManager::IsTargetValid(NiObjectNET* target) const
{
    return target != nullptr && NiIsKindOf(&NiAVObject::ms_RTTI, target);
}

// ---- sequence list

bool NiControllerManager::AttachSequence(NiControllerSequence* sequence, const char* name, bool bind)
{
    // A sequence loaded with its manager link already names this manager; one already in a slot
    // would advance twice a frame.
    if (sequence == nullptr || (sequence->GetManager() != nullptr && sequence->GetManager() != this))
    {
        return false;
    }
    for (const NiControllerSequencePtr& attached : m_kSequences)
    {
        if (attached == sequence)
        {
            return false;
        }
    }
    sequence->SetManager(this);
    NiAVObject* root = GetSceneRoot();
    if (!sequence->GetAccumNodeName().Exists() && root != nullptr)
    {
        sequence->SetAccumNodeName(root->GetName());
    }
    if (bind && !sequence->BindToManager(root))
    {
        sequence->SetManager(nullptr);
        return false;
    }
    if (name != nullptr)
    {
        sequence->SetName(name);
    }
    uint32_t slot = 0;
    while (slot < m_kSequences.size() && m_kSequences[slot] != nullptr)
    {
        ++slot;
    }
    if (slot == m_kSequences.size())
    {
        m_kSequences.push_back(sequence);
    }
    else
    {
        m_kSequences[slot] = sequence;
    }
    if (sequence->GetName().Exists())
    {
        m_kSequenceIndices[static_cast<const char*>(sequence->GetName())] = slot;
    }
    return true;
}

NiControllerSequence* NiControllerManager::TakeSequenceFromStream(NiStream& stream, uint32_t index,
                                                                  const char* name)
{
    auto* sequence = NiDynamicCast(NiControllerSequence, stream.GetObjectAt(index));
    if (sequence == nullptr || !AttachSequence(sequence, name, true))
    {
        return nullptr;
    }
    return sequence;
}

NiControllerSequence* NiControllerManager::LoadSequenceFromFile(const char* path, uint32_t index,
                                                                const char* name)
{
    NiStream stream;
    if (path == nullptr || !stream.Load(path))
    {
        return nullptr;
    }
    return TakeSequenceFromStream(stream, index, name);
}

bool NiControllerManager::TakeAllSequencesFromStream(NiStream& stream)
{
    std::vector<NiControllerSequencePtr> found;
    for (uint32_t i = 0; i < stream.GetObjectCount(); ++i)
    {
        if (auto* sequence = NiDynamicCast(NiControllerSequence, stream.GetObjectAt(i)))
        {
            found.push_back(sequence);
        }
    }
    m_kSequences.reserve(m_kSequences.size() + found.size());
    NiAVObject* root = GetSceneRoot();
    for (NiControllerSequencePtr& sequence : found)
    {
        if (!sequence->GetAccumNodeName().Exists() && root != nullptr)
        {
            sequence->SetAccumNodeName(root->GetName());
        }
        if (!AttachSequence(sequence, nullptr, true))
        {
            return false;
        }
    }
    return true;
}

bool NiControllerManager::LoadAllSequencesFromFile(const char* path)
{
    NiStream stream;
    if (path == nullptr || !stream.Load(path))
    {
        return false;
    }
    return TakeAllSequencesFromStream(stream);
}

void NiControllerManager::RemoveFromMap(uint32_t slot)
{
    for (auto it = m_kSequenceIndices.begin(); it != m_kSequenceIndices.end(); ++it)
    {
        if (it->second == slot)
        {
            m_kSequenceIndices.erase(it);
            return;
        }
    }
}

NiControllerSequencePtr NiControllerManager::DetachSequence(NiControllerSequence* sequence)
{
    for (uint32_t slot = 0; slot < m_kSequences.size(); ++slot)
    {
        if (m_kSequences[slot] != sequence || sequence == nullptr)
        {
            continue;
        }
        NiControllerSequencePtr held = sequence;
        m_kSequences[slot] = nullptr;
        if (slot + 1 == m_kSequences.size())
        {
            m_kSequences.pop_back();
        }
        RemoveFromMap(slot);
        UnbindSequence(sequence);
        sequence->SetManager(nullptr);
        return held;
    }
    return nullptr;
}

NiControllerSequencePtr NiControllerManager::DetachSequence(const char* name)
{
    return DetachSequence(GetSequenceByName(name));
}

void NiControllerManager::DetachAllSequences()
{
    for (NiControllerSequencePtr& sequence : m_kSequences)
    {
        if (sequence != nullptr)
        {
            UnbindSequence(sequence);
            sequence->SetManager(nullptr);
        }
    }
    m_kSequences.clear();
    m_kSequenceIndices.clear();
}

void NiControllerManager::UnbindSequence(NiControllerSequence* sequence)
{
    if (sequence == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < sequence->GetBlockCount(); ++i)
    {
        sequence->UnbindBlock(i);
    }
}

NiControllerSequence* NiControllerManager::GetSequenceByName(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    const auto it = m_kSequenceIndices.find(name);
    return it != m_kSequenceIndices.end() ? GetSequenceAt(it->second) : nullptr;
}

// ---- playing

void NiControllerManager::Update(float time)
{
    if (!GetActive())
    {
        return;
    }
    for (size_t i = 0; i < m_kSequences.size(); ++i)
    {
        if (m_kSequences[i] != nullptr)
        {
            m_kSequences[i]->Advance(time, true);
        }
    }
}

bool NiControllerManager::StartSequence(NiControllerSequence* sequence, int8_t priority, bool startOver,
                                        float weight, float fadeTime, NiControllerSequence* syncSource)
{
    return sequence != nullptr &&
           sequence->BeginPlayback(syncSource, priority, startOver, weight, fadeTime, false);
}

bool NiControllerManager::StopSequence(NiControllerSequence* sequence, float fadeTime)
{
    return sequence != nullptr && sequence->EndPlayback(fadeTime, false);
}

bool NiControllerManager::FadeBetween(NiControllerSequence* source, NiControllerSequence* destination,
                                      float duration, int8_t priority, bool startOver,
                                      float destinationWeight, NiControllerSequence* syncSource)
{
    if (source == nullptr || destination == nullptr || destination->GetState() != SEQ_STOPPED)
    {
        return false;
    }
    source->EndPlayback(duration, true);
    return destination->BeginPlayback(syncSource, priority, startOver, destinationWeight, duration, true);
}

bool NiControllerManager::FadeBetween(const char* source, const char* destination, float duration,
                                      int8_t priority, bool startOver, float destinationWeight,
                                      const char* syncSource)
{
    NiControllerSequence* from = GetSequenceByName(source);
    NiControllerSequence* to = GetSequenceByName(destination);
    NiControllerSequence* sync = nullptr;
    if (syncSource != nullptr)
    {
        sync = GetSequenceByName(syncSource);
        if (sync == nullptr)
        {
            return false;
        }
    }
    if (from == nullptr || to == nullptr || from->GetState() == SEQ_STOPPED)
    {
        return false;
    }
    return FadeBetween(from, to, duration, priority, startOver, destinationWeight, sync);
}

bool NiControllerManager::BlendInto(NiControllerSequence* source, NiControllerSequence* destination,
                                    float duration, float destinationFrame, int8_t priority,
                                    float sourceWeight, float destinationWeight,
                                    NiControllerSequence* syncSource)
{
    if (source == nullptr || destination == nullptr)
    {
        return false;
    }
    source->EndPlayback(0.0f, true);
    if (!(duration > 0.0f))
    {
        duration = 0.0001f;
    }
    source->SetHoldTime(source->GetLastLocalTime() / source->GetFrequency());
    destination->SetHoldTime(destinationFrame / destination->GetFrequency());
    if (source->GetState() != SEQ_STOPPED)
    {
        return false;
    }
    source->StartDirect(priority, sourceWeight, 0.0f, SEQ_RUNNING, false);
    if (!destination->BeginPlayback(syncSource, priority, false, destinationWeight, duration, true))
    {
        return false;
    }
    source->EndPlayback(duration, true);
    return true;
}

bool NiControllerManager::BlendIntoAtTextKey(NiControllerSequence* source, NiControllerSequence* destination,
                                             float duration, const char* destinationKeyName, int8_t priority,
                                             float sourceWeight, float destinationWeight,
                                             NiControllerSequence* syncSource)
{
    if (destination == nullptr)
    {
        return false;
    }
    float frame = destination->FindTextKeyTime(NiFixedString(destinationKeyName));
    if (frame == -FLT_MAX)
    {
        frame = 0.0f;
    }
    return BlendInto(source, destination, duration, frame, priority, sourceWeight, destinationWeight,
                     syncSource);
}

bool NiControllerManager::MorphInto(NiControllerSequence* source, NiControllerSequence* destination,
                                    float duration, int8_t priority, float sourceWeight,
                                    float destinationWeight)
{
    if (source == nullptr || destination == nullptr)
    {
        return false;
    }
    source->EndPlayback(0.0f, true);
    if (!source->BeginPlayback(destination, priority, false, sourceWeight, duration, true) ||
        destination->GetState() != SEQ_STOPPED)
    {
        return false;
    }
    destination->StartDirect(priority, destinationWeight, duration, SEQ_TRANSITION_IN, true);
    source->SetStateQuietly(SEQ_MORPH_PENDING);
    return true;
}

bool NiControllerManager::PoseBlendInto(NiControllerSequence* destination, float duration,
                                        float destinationFrame, int8_t priority,
                                        NiControllerSequence* poseSubset)
{
    if (destination == nullptr)
    {
        return false;
    }
    NiControllerSequence* pose = ObtainPoseSequence(destination, poseSubset);
    return BlendInto(pose, destination, duration, destinationFrame, priority, 1.0f, 1.0f, nullptr);
}

bool NiControllerManager::PoseBlendIntoAtTextKey(NiControllerSequence* destination, float duration,
                                                 const char* keyName, int8_t priority,
                                                 NiControllerSequence* poseSubset)
{
    if (destination == nullptr)
    {
        return false;
    }
    NiControllerSequence* pose = ObtainPoseSequence(destination, poseSubset);
    return BlendIntoAtTextKey(pose, destination, duration, keyName, priority, 1.0f, 1.0f, nullptr);
}

NiControllerSequence* NiControllerManager::ObtainPoseSequence(NiControllerSequence* destination,
                                                              NiControllerSequence* subset)
{
    const uint32_t needed = subset != nullptr ? subset->GetBlockCount() : destination->GetBlockCount();
    NiControllerSequencePtr pose;
    for (size_t i = 0; i < m_kPoseSequences.size();)
    {
        NiControllerSequence* candidate = m_kPoseSequences[i];
        if (candidate->GetState() != SEQ_STOPPED)
        {
            ++i;
            continue;
        }
        DetachSequence(candidate);
        if (candidate->GetBlockCount() >= needed)
        {
            pose = candidate;
            break;
        }
        m_kPoseSequences[i] = m_kPoseSequences.back();
        m_kPoseSequences.pop_back();
    }
    if (pose == nullptr)
    {
        pose = new NiControllerSequence(NiFixedString(kTempBlendSequenceName), needed);
        m_kPoseSequences.push_back(pose);
    }
    FillPoseSequence(destination, pose, subset);
    AttachSequence(pose, nullptr, false);
    return pose;
}

void NiControllerManager::FillPoseSequence(NiControllerSequence* destination, NiControllerSequence* pose,
                                           NiControllerSequence* subset)
{
    pose->ClearBlocks();
    pose->ChangeCycleType(destination->GetCycleType());
    pose->SetFrequency(destination->GetFrequency());
    pose->SetKeyRange(destination->GetBeginKeyTime(), destination->GetEndKeyTime());
    for (uint32_t i = 0; i < destination->GetBlockCount(); ++i)
    {
        const NiControllerSequence::SequenceBlock& block = destination->GetBlock(i);
        NiInterpController* controller = block.m_spController;
        if (block.m_spSource == nullptr || controller == nullptr)
        {
            continue;
        }
        if (subset != nullptr)
        {
            bool inSubset = false;
            for (uint32_t j = 0; j < subset->GetBlockCount() && !inSubset; ++j)
            {
                inSubset = subset->GetBlock(j).m_spController == controller;
            }
            if (!inSubset)
            {
                continue;
            }
        }
        uint16_t index = 0;
        while (index < controller->InterpolatorCount() &&
               controller->InterpolatorAt(index) != static_cast<NiInterpolator*>(block.m_pkBlend))
        {
            ++index;
        }
        if (index == controller->InterpolatorCount())
        {
            continue;
        }
        NiInterpolatorPtr poseInterpolator = controller->MakePoseInterpolator(index);
        const int32_t slot = pose->AddBlock(poseInterpolator, NiControllerSequence::BlockTag());
        if (slot >= 0)
        {
            pose->SetBlockBinding(static_cast<uint32_t>(slot), controller, block.m_pkBlend);
        }
    }
}

bool NiControllerManager::EndTransitionPair(NiControllerSequence* first, NiControllerSequence* second,
                                            float fadeTime)
{
    if (first != nullptr)
    {
        first->EndPlayback(fadeTime, true);
    }
    if (second != nullptr)
    {
        second->EndPlayback(fadeTime, true);
    }
    return true;
}

bool NiControllerManager::PlayPair(NiControllerSequence* first, NiControllerSequence* second, int8_t priority,
                                   float firstWeight, float fadeTime)
{
    if (first == nullptr || second == nullptr ||
        !first->BeginPlayback(second, priority, false, firstWeight, fadeTime, false) ||
        second->GetState() != SEQ_STOPPED)
    {
        return false;
    }
    second->StartDirect(priority, 1.0f - firstWeight, fadeTime, SEQ_FADING_IN, true);
    return true;
}

bool NiControllerManager::SetPairWeight(NiControllerSequence* first, NiControllerSequence* second,
                                        float weight)
{
    if (first != nullptr)
    {
        first->SetWeight(weight);
    }
    if (second != nullptr)
    {
        second->SetWeight(1.0f - weight);
    }
    return true;
}

bool NiControllerManager::StopPair(NiControllerSequence* first, NiControllerSequence* second, float fadeTime)
{
    if (first != nullptr)
    {
        first->EndPlayback(fadeTime, false);
    }
    if (second != nullptr)
    {
        second->EndPlayback(fadeTime, false);
    }
    return true;
}

// ---- accumulation

NiAVObject* NiControllerManager::GetAccumNode() const
{
    if (!m_bAccumulate || m_kSequences.empty() || m_kSequences[0] == nullptr)
    {
        return nullptr;
    }
    return m_kSequences[0]->GetAccumNode();
}

namespace
{
NiBlendAccumTransformInterpolator* FindAccumBlend(NiAVObject* node)
{
    if (node == nullptr)
    {
        return nullptr;
    }
    for (NiTimeController* c = node->GetControllers(); c != nullptr; c = c->GetNext())
    {
        if (NiIsExactKindOf(&NiTransformController::ms_RTTI, c))
        {
            return NiDynamicCast(NiBlendAccumTransformInterpolator,
                                 static_cast<NiTransformController*>(c)->InterpolatorAt(0));
        }
    }
    return nullptr;
}
} // namespace

void NiControllerManager::ResetAccumulation()
{
    if (NiBlendAccumTransformInterpolator* blend = FindAccumBlend(GetAccumNode()))
    {
        blend->RestartAccumulation();
    }
}

void NiControllerManager::WriteAccumulatedTransform(const NiQuatTransform& transform)
{
    if (NiBlendAccumTransformInterpolator* blend = FindAccumBlend(GetAccumNode()))
    {
        blend->WriteAccumulation(transform);
    }
}

bool NiControllerManager::ReadAccumulatedTransform(NiQuatTransform& transform) const
{
    NiBlendAccumTransformInterpolator* blend = FindAccumBlend(GetAccumNode());
    return blend != nullptr && blend->ReadAccumulation(transform);
}

// ---- file block

void NiControllerManager::LoadBinary(NiStream& stream)
{
    NiTimeController::LoadBinary(stream);
    uint8_t accumulate = 0;
    stream.Read(accumulate);
    m_bAccumulate = accumulate != 0;
    uint32_t count = 0;
    stream.Read(count);
    if (stream.IsCorrupt() || count > stream.GetRemainingInput() / 4)
    {
        stream.MarkCorrupt();
        return;
    }
    m_uiLoadedSequenceCount = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        stream.ReadLinkID();
    }
    if (stream.GetFileVersion() >= kLookupVersion)
    {
        m_spNodeLookup = stream.ResolveLinkedObject<NiDefaultAVObjectPalette>();
    }
}

void NiControllerManager::LinkObject(NiStream& stream)
{
    NiTimeController::LinkObject(stream);
    for (uint32_t i = 0; i < m_uiLoadedSequenceCount; ++i)
    {
        auto* sequence = stream.GetLinkedObject<NiControllerSequence>();
        if (sequence != nullptr)
        {
            AttachSequence(sequence, nullptr, false);
        }
    }
    m_uiLoadedSequenceCount = 0;
}

void NiControllerManager::PostLinkObject(NiStream& stream)
{
    NiTimeController::PostLinkObject(stream);
    if (m_spNodeLookup == nullptr)
    {
        m_spNodeLookup = new NiDefaultAVObjectPalette(GetSceneRoot());
    }
    for (NiControllerSequencePtr& sequence : m_kSequences)
    {
        if (sequence != nullptr)
        {
            sequence->BindToManager(GetSceneRoot());
        }
    }
}

bool NiControllerManager::RegisterStreamables(NiStream& stream)
{
    if (!NiTimeController::RegisterStreamables(stream))
    {
        return false;
    }
    for (NiControllerSequencePtr& sequence : m_kSequences)
    {
        if (sequence != nullptr)
        {
            sequence->RegisterStreamables(stream);
        }
    }
    if (m_spNodeLookup != nullptr)
    {
        m_spNodeLookup->RegisterStreamables(stream);
    }
    return true;
}

void NiControllerManager::SaveBinary(NiStream& stream)
{
    NiTimeController::SaveBinary(stream);
    stream.Write(static_cast<uint8_t>(m_bAccumulate ? 1 : 0));
    uint32_t present = 0;
    for (const NiControllerSequencePtr& sequence : m_kSequences)
    {
        present += sequence != nullptr ? 1 : 0;
    }
    stream.Write(present);
    for (const NiControllerSequencePtr& sequence : m_kSequences)
    {
        if (sequence != nullptr)
        {
            stream.SaveLinkID(sequence);
        }
    }
    stream.SaveLinkID(m_spNodeLookup);
}

bool NiControllerManager::IsEqual(NiObject* object)
{
    if (!NiTimeController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiControllerManager*>(object);
    if (m_kSequences.size() != other->m_kSequences.size())
    {
        return false;
    }
    for (const auto& entry : m_kSequenceIndices)
    {
        if (other->m_kSequenceIndices.find(entry.first) == other->m_kSequenceIndices.end())
        {
            return false;
        }
    }
    for (size_t i = 0; i < m_kSequences.size(); ++i)
    {
        NiControllerSequence* a = m_kSequences[i];
        NiControllerSequence* b = other->m_kSequences[i];
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(b)))
        {
            return false;
        }
    }
    return true;
}

NiObject* NiControllerManager::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiControllerManager;
    CopyMembers(clone, cloning);
    clone->m_bAccumulate = m_bAccumulate;
    for (NiControllerSequencePtr& sequence : m_kSequences)
    {
        if (sequence == nullptr)
        {
            continue;
        }
        auto* copy = NiDynamicCast(NiControllerSequence, cloning.CloneObject(sequence));
        if (copy != nullptr)
        {
            copy->SetManager(nullptr);
            clone->AttachSequence(copy, nullptr, false);
        }
    }
    if (m_spNodeLookup != nullptr)
    {
        clone->m_spNodeLookup = NiDynamicCast(NiDefaultAVObjectPalette, cloning.CloneObject(m_spNodeLookup));
    }
    return clone;
}

void NiControllerManager::ProcessClone(NiCloningProcess& cloning)
{
    if (cloning.IsProcessed(this))
    {
        return;
    }
    NiTimeController::ProcessClone(cloning);
    for (NiControllerSequencePtr& sequence : m_kSequences)
    {
        if (sequence != nullptr)
        {
            sequence->ProcessClone(cloning);
        }
    }
    for (NiControllerSequencePtr& sequence : m_kSequences)
    {
        if (sequence != nullptr)
        {
            sequence->BindToManager(GetSceneRoot());
        }
    }
    auto* clone = NiDynamicCast(NiControllerManager, cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        for (NiControllerSequencePtr& pose : m_kPoseSequences)
        {
            NiObject* copy = cloning.FindClone(pose);
            clone->m_kPoseSequences.push_back(copy != nullptr ? NiDynamicCast(NiControllerSequence, copy)
                                                              : static_cast<NiControllerSequence*>(pose));
        }
    }
    if (m_spNodeLookup != nullptr)
    {
        m_spNodeLookup->ProcessClone(cloning);
    }
}
