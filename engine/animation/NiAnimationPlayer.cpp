// Loading a character for the animation player: the set, the model, the manager on the animated
// node and the sequences by event code, with the stored paths checked before they are opened.
#include "engine/animation/NiAnimationPlayer.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The folder of a path, with its drive, as the set's base directory.
std::string PlayerSetFolder(const char* path)
{
    std::string text(path);
    NiPath::Standardize(text.data());
    text.resize(std::strlen(text.c_str()));
    const size_t slash = text.rfind('\\');
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}
} // namespace

NiAnimationPlayer::NiAnimationPlayer(NiAnimationSet* set, bool accumulate)
    : m_spSet(set), m_bAccumulate(accumulate)
{
}

NiAnimationPlayer::~NiAnimationPlayer() = default;

NiAnimationPlayerPtr NiAnimationPlayer::Create(const char* kfmPath, bool accumulate, bool loadAll,
                                               NiStream* stream)
{
    if (kfmPath == nullptr)
    {
        return nullptr;
    }
    NiAnimationSetPtr set = new NiAnimationSet;
    if (set->ReadFile(kfmPath) != NiAnimationSet::KFM_OK)
    {
        return nullptr;
    }
    const std::string folder = PlayerSetFolder(kfmPath);
    if (folder.size() >= kNiMaxPath)
    {
        return nullptr;
    }
    set->SetBaseDirectory(folder.empty() ? NiFixedString() : NiFixedString(folder.c_str()));
    NiAnimationPlayerPtr player = new NiAnimationPlayer(set, accumulate);
    if (loadAll)
    {
        std::unique_ptr<NiStream> own;
        if (stream == nullptr)
        {
            own = std::make_unique<NiStream>();
            stream = own.get();
        }
        if (!player->Initialize(*stream))
        {
            return nullptr;
        }
    }
    return player;
}

bool NiAnimationPlayer::IsPathInsideSet(const char* storedPath)
{
    if (storedPath == nullptr || storedPath[0] == '\0' || !NiPath::IsRelative(storedPath) ||
        storedPath[0] == '\\' || storedPath[0] == '/' || std::strchr(storedPath, ':') != nullptr)
    {
        return false;
    }
    int depth = 0;
    std::string part;
    for (const char* c = storedPath;; ++c)
    {
        if (*c == '\\' || *c == '/' || *c == '\0')
        {
            if (part == "..")
            {
                if (--depth < 0)
                {
                    return false;
                }
            }
            else if (!part.empty() && part != ".")
            {
                ++depth;
            }
            part.clear();
            if (*c == '\0')
            {
                return true;
            }
        }
        else
        {
            part += *c;
        }
    }
}

bool NiAnimationPlayer::Initialize(NiStream& stream)
{
    if (!m_spSet->GetModelPath().Exists() || !IsPathInsideSet(m_spSet->GetModelPath()))
    {
        return false;
    }
    const NiFixedString path = m_spSet->GetFullModelPath();
    if (!path.Exists() || !stream.Load(static_cast<const char*>(path)) || stream.GetObjectCount() == 0)
    {
        return false;
    }
    auto* root = NiDynamicCast(NiAVObject, stream.GetObjectAt(0));
    if (root == nullptr || !AttachModel(root))
    {
        return false;
    }
    LoadAllSequences(&stream);
    return true;
}

bool NiAnimationPlayer::LoadModel(bool load, NiStream* stream)
{
    if (!load && stream == nullptr)
    {
        return false;
    }
    std::unique_ptr<NiStream> own;
    if (stream == nullptr)
    {
        own = std::make_unique<NiStream>();
        stream = own.get();
    }
    if (!m_spSet->GetModelPath().Exists())
    {
        return false;
    }
    if (load)
    {
        const NiFixedString path = m_spSet->GetFullModelPath();
        if (!IsPathInsideSet(m_spSet->GetModelPath()) || !path.Exists() ||
            !stream->Load(static_cast<const char*>(path)))
        {
            return false;
        }
    }
    auto* root = stream->GetObjectCount() != 0 ? NiDynamicCast(NiAVObject, stream->GetObjectAt(0)) : nullptr;
    return root != nullptr && AttachModel(root);
}

bool NiAnimationPlayer::AttachModel(NiAVObject* sceneRoot)
{
    if (sceneRoot == nullptr || !m_spSet->GetModelRoot().Exists())
    {
        return false;
    }
    NiAVObject* animated = sceneRoot->GetObjectByName(m_spSet->GetModelRoot());
    if (animated == nullptr)
    {
        return false;
    }
    Reset();
    NiControllerManagerPtr manager = new NiControllerManager(animated, m_bAccumulate);
    if (m_spSequenceManager != nullptr)
    {
        std::vector<NiControllerSequence*> moving;
        for (uint32_t i = 0; i < m_spSequenceManager->GetSequenceCount(); ++i)
        {
            if (m_spSequenceManager->GetSequenceAt(i) != nullptr)
            {
                moving.push_back(m_spSequenceManager->GetSequenceAt(i));
            }
        }
        for (NiControllerSequence* sequence : moving)
        {
            NiControllerSequencePtr held = m_spSequenceManager->DetachSequence(sequence);
            if (held != nullptr && manager->AttachSequence(held))
            {
                continue;
            }
            // A sequence the new model cannot bind is dropped with its code.
            for (auto entry = m_kSequencesByCode.begin(); entry != m_kSequencesByCode.end();)
            {
                entry = entry->second == sequence ? m_kSequencesByCode.erase(entry) : std::next(entry);
            }
        }
    }
    m_spModel = sceneRoot;
    m_spSequenceManager = manager;
    m_spLodController = FindBoneLodController(sceneRoot);
    return true;
}

bool NiAnimationPlayer::LoadSequence(uint32_t code, bool load, NiStream* stream)
{
    if ((!load && stream == nullptr) || m_spSequenceManager == nullptr)
    {
        return false;
    }
    const NiAnimationSet::Sequence* entry = m_spSet->GetSequence(code);
    // An entry without a KF file cannot be loaded.
    if (entry == nullptr || !entry->m_kFilename.Exists() || !IsPathInsideSet(entry->m_kFilename) ||
        entry->m_iIndex < 0)
    {
        return false;
    }
    std::unique_ptr<NiStream> own;
    if (stream == nullptr)
    {
        own = std::make_unique<NiStream>();
        stream = own.get();
    }
    if (load)
    {
        const NiFixedString path = m_spSet->GetFullSequencePath(code);
        if (!path.Exists() || !stream->Load(static_cast<const char*>(path)))
        {
            return false;
        }
    }
    const uint32_t index = static_cast<uint32_t>(entry->m_iIndex);
    auto* sequence = index < stream->GetObjectCount()
                         ? NiDynamicCast(NiControllerSequence, stream->GetObjectAt(index))
                         : nullptr;
    return sequence != nullptr && AddSequence(code, sequence);
}

bool NiAnimationPlayer::LoadAllSequences(NiStream* stream)
{
    std::unique_ptr<NiStream> own;
    if (stream == nullptr)
    {
        own = std::make_unique<NiStream>();
        stream = own.get();
    }
    bool all = true;
    std::string lastPath;
    for (uint32_t code : m_spSet->GetSequenceCodes())
    {
        const NiFixedString path = m_spSet->GetFullSequencePath(code);
        const std::string text = path.Exists() ? std::string(path) : std::string();
        const bool load = text != lastPath;
        if (load)
        {
            lastPath = text;
        }
        all = LoadSequence(code, load, stream) && all;
    }
    return all;
}

bool NiAnimationPlayer::AddSequence(uint32_t code, NiControllerSequence* sequence)
{
    UnloadSequence(code);
    if (sequence == nullptr || m_spSequenceManager == nullptr ||
        (sequence->GetManager() != nullptr && sequence->GetManager() != m_spSequenceManager))
    {
        return false;
    }
    if (!m_spSequenceManager->AttachSequence(sequence))
    {
        return false;
    }
    m_kSequencesByCode[code] = sequence;
    return true;
}

void NiAnimationPlayer::UnloadSequence(uint32_t code)
{
    auto entry = m_kSequencesByCode.find(code);
    if (entry == m_kSequencesByCode.end())
    {
        return;
    }
    if (code == m_uiRequestedCode || code == m_uiPlayingCode || code == m_uiIncomingCode ||
        IsLayerActive(code))
    {
        Reset();
    }
    NiControllerSequence* sequence = entry->second;
    m_kSequencesByCode.erase(entry);
    if (m_spSequenceManager != nullptr)
    {
        m_spSequenceManager->DetachSequence(sequence);
    }
}

void NiAnimationPlayer::Reset()
{
    if (m_spSequenceManager != nullptr)
    {
        for (uint32_t i = 0; i < m_spSequenceManager->GetSequenceCount(); ++i)
        {
            NiControllerSequence* sequence = m_spSequenceManager->GetSequenceAt(i);
            if (sequence != nullptr && sequence->GetState() != SEQ_STOPPED)
            {
                sequence->EndPlayback(0.0f, false);
            }
        }
    }
    m_uiRequestedCode = ANIM_CODE_NONE;
    m_fClock = -FLT_MAX;
    m_fEventRecheckTime = FLT_MAX;
    m_bEventsStale = false;
    m_bBlendDelayed = false;
    m_eTransitionKind = PLAYER_IDLE;
    m_fTransitionBegin = FLT_MAX;
    m_fTransitionFinish = -FLT_MAX;
    m_fSourceTimeAtStart = -FLT_MAX;
    m_kTargetKey = NiFixedString();
    m_uiPlayingCode = ANIM_CODE_NONE;
    m_pkPlaying = nullptr;
    m_uiIncomingCode = ANIM_CODE_NONE;
    m_pkIncoming = nullptr;
    m_fChainStepDue = -FLT_MAX;
    m_kChainQueue.clear();
    m_bChainRunning = false;
    m_kLayered.clear();
    m_kPendingEvents.clear();
    m_kHandedAtClock.clear();
}

bool NiAnimationPlayer::IsLayerActive(uint32_t code) const
{
    return std::find(m_kLayered.begin(), m_kLayered.end(), code) != m_kLayered.end();
}

bool NiAnimationPlayer::ActivateLayer(uint32_t code, int32_t priority, bool startOver, float weight,
                                      float easeIn, uint32_t syncCode)
{
    NiControllerSequence* sequence = GetSequence(code);
    NiControllerSequence* sync = syncCode != ANIM_CODE_NONE ? GetSequence(syncCode) : nullptr;
    if (sequence == nullptr || (syncCode != ANIM_CODE_NONE && sync == nullptr))
    {
        return false;
    }
    if (m_fClock != -FLT_MAX)
    {
        sequence->Advance(m_fClock, false);
    }
    const auto layerPriority = static_cast<int8_t>(std::clamp<int32_t>(priority, -128, 127));
    if (!sequence->BeginPlayback(sync, layerPriority, startOver, weight, easeIn, false))
    {
        return false;
    }
    if (m_fClock != -FLT_MAX)
    {
        sequence->Advance(m_fClock, false);
    }
    m_bEventsStale = true;
    if (!IsLayerActive(code))
    {
        m_kLayered.push_back(code);
    }
    if (easeIn == 0.0f)
    {
        NotifyActivated(code);
    }
    return true;
}

bool NiAnimationPlayer::DeactivateLayer(uint32_t code, float easeOut)
{
    NiControllerSequence* sequence = GetSequence(code);
    if (sequence == nullptr || sequence->GetState() == SEQ_FADING_IN ||
        sequence->GetState() == SEQ_FADING_OUT)
    {
        return false;
    }
    if (m_fClock != -FLT_MAX)
    {
        sequence->Advance(m_fClock, false);
    }
    if (!sequence->EndPlayback(easeOut, false))
    {
        return false;
    }
    m_bEventsStale = true;
    if (m_fClock != -FLT_MAX)
    {
        sequence->Advance(m_fClock, false);
    }
    if (easeOut == 0.0f)
    {
        auto entry = std::find(m_kLayered.begin(), m_kLayered.end(), code);
        if (entry != m_kLayered.end())
        {
            *entry = m_kLayered.back();
            m_kLayered.pop_back();
        }
        NotifyDeactivated(code);
    }
    return true;
}

uint32_t NiAnimationPlayer::ChangeSequenceCode(uint32_t oldCode, uint32_t newCode)
{
    const uint32_t result = m_spSet->ChangeSequenceCode(oldCode, newCode);
    auto follow = [oldCode, newCode](uint32_t& code)
    {
        if (code == oldCode)
        {
            code = newCode;
        }
    };
    follow(m_uiRequestedCode);
    follow(m_uiPlayingCode);
    follow(m_uiIncomingCode);
    for (auto& step : m_kChainQueue)
    {
        follow(step.first);
    }
    for (uint32_t& code : m_kLayered)
    {
        follow(code);
    }
    for (EventRegistrationPtr& registration : m_kRegistrations)
    {
        if (registration != nullptr)
        {
            follow(registration->m_uiCode);
        }
    }
    for (PendingEvent& pending : m_kPendingEvents)
    {
        follow(pending.m_uiCode);
    }
    auto entry = m_kSequencesByCode.find(oldCode);
    if (entry != m_kSequencesByCode.end() && oldCode != newCode)
    {
        NiControllerSequence* sequence = entry->second;
        m_kSequencesByCode.erase(entry);
        m_kSequencesByCode[newCode] = sequence;
    }
    return result;
}

NiAnimationPlayerPtr NiAnimationPlayer::Clone(NiCloningProcess* cloning)
{
    std::unique_ptr<NiCloningProcess> own;
    if (cloning == nullptr)
    {
        own = std::make_unique<NiCloningProcess>();
        cloning = own.get();
    }
    cloning->SetCopyType(NiCloningProcess::COPY_EXACT);
    NiAnimationPlayerPtr clone = new NiAnimationPlayer(m_spSet, m_bAccumulate);
    clone->m_pkHandler = m_pkHandler;
    clone->m_kRegistrations = m_kRegistrations;
    if (m_spModel != nullptr)
    {
        NiAVObject* model = NiDynamicCast(NiAVObject, cloning->CloneObject(m_spModel));
        m_spModel->ProcessClone(*cloning);
        clone->m_spModel = model;
        clone->m_spSequenceManager = FindControllerManager(model);
        clone->m_spLodController = FindBoneLodController(model);
    }
    for (const auto& [code, sequence] : m_kSequencesByCode)
    {
        clone->m_kSequencesByCode[code] =
            clone->m_spSequenceManager != nullptr
                ? clone->m_spSequenceManager->GetSequenceByName(sequence->GetName())
                : nullptr;
    }
    return clone;
}

void NiAnimationPlayer::Update(float time)
{
    m_fClock = time;
    DispatchEvents();
    UpdatePlaying(time);
    if (m_bEventsStale)
    {
        RebuildPendingEvents();
    }
}

void NiAnimationPlayer::UpdatePlaying(float time)
{
    if (m_spSequenceManager == nullptr)
    {
        return;
    }
    if (m_eTransitionKind != PLAYER_IDLE)
    {
        if (m_bBlendDelayed && time >= m_fTransitionBegin)
        {
            if (m_eTransitionKind == PLAYER_BLENDING)
            {
                const float duration = m_fTransitionFinish - m_fTransitionBegin;
                m_spSequenceManager->BlendIntoAtTextKey(m_pkPlaying, m_pkIncoming, duration, m_kTargetKey, 0,
                                                        1.0f, 1.0f, nullptr);
                m_fTransitionBegin = time;
                m_fTransitionFinish = time + duration;
            }
            m_bBlendDelayed = false;
        }
        if (time > m_fTransitionFinish)
        {
            m_eTransitionKind = PLAYER_IDLE;
            m_uiPlayingCode = m_uiIncomingCode;
            m_pkPlaying = m_pkIncoming;
            m_uiIncomingCode = ANIM_CODE_NONE;
            m_pkIncoming = nullptr;
            m_bEventsStale = true;
        }
        return;
    }
    if (time > m_fEventRecheckTime)
    {
        m_bEventsStale = true;
    }

    uint32_t wanted = m_uiRequestedCode;
    if (m_bChainRunning)
    {
        if (m_fChainStepDue == -FLT_MAX)
        {
            const auto [code, hold] = m_kChainQueue.front();
            m_kChainQueue.pop_front();
            if (m_kChainQueue.empty())
            {
                m_bChainRunning = false;
                wanted = code;
            }
            else
            {
                float wait = hold;
                if (hold == NiAnimationSet::kDurationUntilEnd)
                {
                    NiControllerSequence* step = GetSequence(code);
                    const float end =
                        step != nullptr ? step->TimeOfTextKey(NiFixedString("end"), time) : -FLT_MAX;
                    wait = end == -FLT_MAX ? 0.0f : std::max(0.0f, end - time - kChainEndLead);
                }
                m_fChainStepDue = time + wait;
                return;
            }
        }
        else if (time > m_fChainStepDue)
        {
            wanted = m_kChainQueue.front().first;
            m_fChainStepDue = -FLT_MAX;
        }
        else
        {
            return;
        }
    }

    if (wanted == m_uiPlayingCode)
    {
        return;
    }
    if (wanted == ANIM_CODE_NONE)
    {
        NotifyDeactivated(m_uiPlayingCode);
        if (m_pkPlaying != nullptr && m_pkPlaying->GetState() != SEQ_STOPPED)
        {
            m_pkPlaying->EndPlayback(0.0f, false);
        }
        m_pkPlaying = nullptr;
        m_uiPlayingCode = ANIM_CODE_NONE;
        m_bEventsStale = true;
        return;
    }
    if (m_uiPlayingCode == ANIM_CODE_NONE)
    {
        NiControllerSequence* sequence = GetSequence(wanted);
        if (sequence == nullptr)
        {
            return;
        }
        if (sequence->GetState() == SEQ_STOPPED)
        {
            m_spSequenceManager->StartSequence(sequence, 0, true, 1.0f, 0.0f, nullptr);
        }
        m_pkPlaying = sequence;
        m_uiPlayingCode = wanted;
        NotifyActivated(wanted);
        m_spSequenceManager->Update(m_fClock);
        RebuildPendingEvents();
        DispatchEvents();
        return;
    }
    bool exists = false;
    m_spSet->HasTransition(m_uiPlayingCode, wanted, exists);
    const NiAnimationSet::Transition* transition = m_spSet->GetTransition(m_uiPlayingCode, wanted);
    if (!exists || transition == nullptr)
    {
        return;
    }
    uint32_t code = wanted;
    if (transition->m_eType == NiAnimationSet::TRANSITION_CHAIN)
    {
        m_kChainQueue.clear();
        for (const NiAnimationSet::ChainStep& step : transition->m_kChain)
        {
            m_kChainQueue.emplace_back(step.m_uiEventCode, step.m_fDuration);
        }
        m_kChainQueue.emplace_back(wanted, NiAnimationSet::kDurationUntilEnd);
        code = m_kChainQueue.front().first;
        transition = m_spSet->GetTransition(m_uiPlayingCode, code);
        m_fChainStepDue = -FLT_MAX;
        m_bChainRunning = true;
        if (transition == nullptr)
        {
            return;
        }
    }
    NiControllerSequence* destination = GetSequence(code);
    if (destination == nullptr)
    {
        return;
    }
    StartTransition(time, code, destination, transition);
}

void NiAnimationPlayer::StartTransition(float time, uint32_t code, NiControllerSequence* destination,
                                        const NiAnimationSet::Transition* transition)
{
    m_fTransitionBegin = time;
    m_kTargetKey = NiFixedString();
    if (transition->m_eType == NiAnimationSet::TRANSITION_BLEND && !transition->m_kKeyPairs.empty())
    {
        m_pkPlaying->Advance(time, false);
        m_fTransitionBegin = FLT_MAX;
        for (const NiAnimationSet::KeyPair& pair : transition->m_kKeyPairs)
        {
            if (!pair.m_kSourceKey.Exists())
            {
                m_fTransitionBegin = time;
                m_kTargetKey = pair.m_kDestKey;
                break;
            }
            const float at = m_pkPlaying->TimeOfTextKey(pair.m_kSourceKey, time);
            if (at != -FLT_MAX && at >= time && at < m_fTransitionBegin)
            {
                m_fTransitionBegin = at;
                m_kTargetKey = pair.m_kDestKey;
            }
        }
        // No pair can be reached: the blend begins at once instead of waiting for ever.
        if (m_fTransitionBegin == FLT_MAX)
        {
            m_fTransitionBegin = time;
        }
    }
    const float duration = transition->m_fDuration;
    m_fTransitionFinish = m_fTransitionBegin + duration;
    destination->Advance(time, false);
    m_fSourceTimeAtStart = m_pkPlaying->GetLastLocalTime();
    switch (transition->m_eType)
    {
    case NiAnimationSet::TRANSITION_CROSSFADE:
        if (m_pkPlaying->GetState() != SEQ_STOPPED)
        {
            m_spSequenceManager->FadeBetween(m_pkPlaying, destination, duration, 0, true, 1.0f, nullptr);
        }
        m_eTransitionKind = PLAYER_CROSSFADING;
        break;
    case NiAnimationSet::TRANSITION_MORPH:
        m_spSequenceManager->MorphInto(m_pkPlaying, destination, duration, 0, 1.0f, 1.0f);
        m_eTransitionKind = PLAYER_MORPHING;
        break;
    case NiAnimationSet::TRANSITION_BLEND:
        if (m_fTransitionBegin == time)
        {
            m_spSequenceManager->BlendIntoAtTextKey(m_pkPlaying, destination, duration, m_kTargetKey, 0, 1.0f,
                                                    1.0f, nullptr);
        }
        else
        {
            m_fSourceTimeAtStart += m_pkPlaying->ToLocalTime(m_fTransitionBegin - time, false);
            m_bBlendDelayed = true;
        }
        m_eTransitionKind = PLAYER_BLENDING;
        break;
    default:
        // Another type starts nothing; the request is tried again on every update.
        break;
    }
    m_uiIncomingCode = code;
    m_pkIncoming = destination;
    m_bEventsStale = true;
}

NiControllerSequence* NiAnimationPlayer::GetSequence(uint32_t code) const
{
    auto entry = m_kSequencesByCode.find(code);
    return entry != m_kSequencesByCode.end() ? entry->second : nullptr;
}

uint32_t NiAnimationPlayer::FindCodeBySequenceName(const char* name) const
{
    for (const auto& [code, sequence] : m_kSequencesByCode)
    {
        if (name != nullptr && sequence != nullptr && sequence->GetName().Exists() &&
            std::strcmp(sequence->GetName(), name) == 0)
        {
            return code;
        }
    }
    return ANIM_CODE_NONE;
}

NiControllerManager* NiAnimationPlayer::FindControllerManager(NiAVObject* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    if (auto* manager =
            NiDynamicCast(NiControllerManager, object->GetController(&NiControllerManager::ms_RTTI)))
    {
        return manager;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            if (NiControllerManager* found = FindControllerManager(node->GetAt(i)))
            {
                return found;
            }
        }
    }
    return nullptr;
}

NiBoneLODController* NiAnimationPlayer::FindBoneLodController(NiAVObject* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    if (auto* lod = NiDynamicCast(NiBoneLODController, object->GetController(&NiBoneLODController::ms_RTTI)))
    {
        return lod;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            if (NiBoneLODController* found = FindBoneLodController(node->GetAt(i)))
            {
                return found;
            }
        }
    }
    return nullptr;
}
