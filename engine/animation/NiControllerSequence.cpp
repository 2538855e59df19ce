// Controller sequences: blocks, play state and timing, text keys and "morph:" matching, binding
// to a managed scene, the file blocks of every layout and the old-format conversion.
#include "engine/animation/NiControllerSequence.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiInterpController.h"
#include "engine/animation/NiMultiTargetTransformController.h"
#include "engine/animation/NiStringPalette.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/scene/NiDefaultAVObjectPalette.h"

#include <cmath>
#include <cstring>

NiImplementRTTI(NiControllerSequence, NiObject);

namespace
{
constexpr uint32_t kPhaseLastVersion = 0x0A030000;    // phase read before 10.3.0.1
constexpr uint32_t kPlayBackByteVersion = 0x0A01006B; // one byte read before 10.1.0.107
constexpr uint32_t kBlendLinkVersion = 0x0A01006F;    // blend link and slot read before 10.1.0.111
constexpr uint32_t kAuxWordVersion = 0x14030008;      // 20.3.0.8
constexpr const char kMorphPrefix[] = "morph:";
constexpr size_t kMorphPrefixLength = 6;

bool IsMorphKey(const NiFixedString& text)
{
    return text.Exists() &&
           std::strncmp(static_cast<const char*>(text), kMorphPrefix, kMorphPrefixLength) == 0;
}

// Whether every "morph:" key of `from` has a key of the same text in `in`, and there is one.
bool MorphKeysFoundIn(const NiTextKeyExtraData* from, const NiTextKeyExtraData* in)
{
    uint32_t fromCount = 0;
    uint32_t inCount = 0;
    const TextKey* fromKeys = from->GetKeys(fromCount);
    const TextKey* inKeys = in->GetKeys(inCount);
    bool any = false;
    for (uint32_t i = 0; i < fromCount; ++i)
    {
        if (!IsMorphKey(fromKeys[i].m_kText))
        {
            continue;
        }
        any = true;
        bool found = false;
        for (uint32_t j = 0; j < inCount && !found; ++j)
        {
            found = inKeys[j].m_kText == fromKeys[i].m_kText;
        }
        if (!found)
        {
            return false;
        }
    }
    return any;
}

bool IsClassOrBase(const NiRTTI* rtti, const char* name)
{
    for (; rtti != nullptr; rtti = rtti->GetBaseRTTI())
    {
        if (std::strcmp(rtti->GetName(), name) == 0)
        {
            return true;
        }
    }
    return false;
}

// Moves a controller in the root's list to the place right after the manager.
void PlaceAfterManager(NiAVObject* root, NiTimeController* controller, NiControllerManager* manager)
{
    if (root == nullptr || controller == nullptr || manager == nullptr || controller == manager)
    {
        return;
    }
    NiTimeControllerPtr hold = controller;
    root->RemoveController(controller);
    for (NiTimeController* c = root->GetControllers(); c != nullptr; c = c->GetNext())
    {
        if (c == manager)
        {
            controller->SetNext(manager->GetNext());
            manager->SetNext(controller);
            return;
        }
    }
    root->PrependController(controller);
}
} // namespace

NiControllerSequence::NiControllerSequence() = default;

NiControllerSequence::NiControllerSequence(const NiFixedString& name, uint32_t blockCount)
    : m_kSequenceName(name)
{
    MakeArrays(blockCount);
}

NiControllerSequence::~NiControllerSequence() = default;

void NiControllerSequence::MakeArrays(uint32_t count)
{
    m_uiBlockCount = count;
    m_pkBlocks = count != 0 ? std::make_unique<SequenceBlock[]>(count) : nullptr;
    m_pkBlockTags = count != 0 ? std::make_unique<BlockTag[]>(count) : nullptr;
}

// ---- blocks

int32_t NiControllerSequence::AddBlock(NiInterpolator* source, const BlockTag& tag)
{
    uint32_t slot = 0;
    while (slot < m_uiBlockCount && m_pkBlocks[slot].m_spSource != nullptr)
    {
        ++slot;
    }
    if (slot == m_uiBlockCount && !GrowBlocks())
    {
        return -1;
    }
    m_pkBlocks[slot].m_spSource = source;
    m_pkBlockTags[slot] = tag;
    return static_cast<int32_t>(slot);
}

bool NiControllerSequence::GrowBlocks()
{
    if (m_uiBlockGrowBy == 0)
    {
        return false;
    }
    ResizeBlocks(m_uiBlockCount + m_uiBlockGrowBy);
    return true;
}

void NiControllerSequence::ResizeBlocks(uint32_t count)
{
    auto blocks = count != 0 ? std::make_unique<SequenceBlock[]>(count) : nullptr;
    auto tags = count != 0 ? std::make_unique<BlockTag[]>(count) : nullptr;
    const uint32_t kept = count < m_uiBlockCount ? count : m_uiBlockCount;
    for (uint32_t i = 0; i < kept; ++i)
    {
        blocks[i] = m_pkBlocks[i];
        tags[i] = m_pkBlockTags[i];
    }
    m_pkBlocks = std::move(blocks);
    m_pkBlockTags = std::move(tags);
    m_uiBlockCount = count;
}

std::string NiControllerSequence::GetBlockIdText(uint32_t index) const
{
    if (index >= m_uiBlockCount || m_pkBlocks[index].m_spSource == nullptr)
    {
        return std::string();
    }
    const BlockTag& tag = m_pkBlockTags[index];
    std::string text = tag.m_kObjectName.Exists() ? static_cast<const char*>(tag.m_kObjectName) : "";
    if (tag.m_kPropertyClass.Exists())
    {
        text += "\nPROP\n";
        text += static_cast<const char*>(tag.m_kPropertyClass);
    }
    return text;
}

void NiControllerSequence::UnbindBlock(uint32_t index)
{
    if (index < m_uiBlockCount)
    {
        m_pkBlocks[index].m_spController = nullptr;
        m_pkBlocks[index].m_pkBlend = nullptr;
    }
}

void NiControllerSequence::ClearBlocks()
{
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        m_pkBlocks[i] = SequenceBlock();
        m_pkBlockTags[i] = BlockTag();
    }
}

void NiControllerSequence::SetBlockBinding(uint32_t index, NiInterpController* controller,
                                           NiBlendInterpolator* blend)
{
    if (index < m_uiBlockCount)
    {
        m_pkBlocks[index].m_spController = controller;
        m_pkBlocks[index].m_pkBlend = blend;
    }
}

bool NiControllerSequence::ImportController(NiInterpController* controller, const char* idText)
{
    if (controller == nullptr)
    {
        return false;
    }
    controller->SetCycleType(static_cast<NiTimeController::CycleType>(m_uiCycleType));
    controller->SetFlags(static_cast<uint16_t>(controller->GetFlags() & ~NiTimeController::kDirectionMask));
    controller->SetFrequency(m_fFrequency);

    // "object", or "object\nPROP\nclass".
    std::string text = idText != nullptr ? idText : "";
    std::string lines[3];
    size_t start = 0;
    for (int line = 0; line < 3; ++line)
    {
        const size_t end = text.find('\n', start);
        lines[line] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
        {
            break;
        }
        start = end + 1;
    }
    BlockTag tag;
    tag.m_kObjectName = lines[0].c_str();
    if (lines[1] == "PROP")
    {
        tag.m_kPropertyClass = lines[2].c_str();
    }
    tag.m_kControllerClass = controller->GetRTTI()->GetName();
    tag.m_kControllerName = controller->GetControllerName();
    for (uint16_t j = 0; j < controller->InterpolatorCount(); ++j)
    {
        tag.m_kInterpolatorName = controller->GetInterpolatorName(j);
        const int32_t index = AddBlock(controller->InterpolatorAt(j), tag);
        if (index < 0)
        {
            return false;
        }
        m_pkBlocks[index].m_spController = controller;
    }
    return true;
}

// ---- playback

float NiControllerSequence::ToLocalTime(float time, bool remember)
{
    float base = 0.0f;
    float delta = time;
    if (m_fLastTime != -FLT_MAX)
    {
        base = m_fLastWeightedTime;
        delta = time - m_fLastTime;
    }
    const float weighted = base + m_fFrequency * delta;
    float local = weighted;
    if (m_uiCycleType == LOOP)
    {
        const float span = m_fHiKeyTime - m_fLoKeyTime;
        if (span == 0.0f)
        {
            local = m_fLoKeyTime;
        }
        else if (weighted != m_fHiKeyTime)
        {
            local = m_fLoKeyTime + std::fmod(weighted - m_fLoKeyTime, span);
            if (local < m_fLoKeyTime)
            {
                local += span;
            }
        }
    }
    if (local > m_fHiKeyTime)
    {
        local = m_fHiKeyTime;
    }
    else if (local < m_fLoKeyTime)
    {
        local = m_fLoKeyTime;
    }
    if (remember)
    {
        m_fLastWeightedTime = weighted;
        m_fLastTime = time;
        m_fLastLocalTime = local;
    }
    return local;
}

void NiControllerSequence::Advance(float time, bool pushToBlends)
{
    if (m_eSeqState == SEQ_STOPPED)
    {
        return;
    }
    if (m_fTimeOffset == -FLT_MAX)
    {
        m_fTimeOffset = -time;
    }
    if (m_fFadeStart == -FLT_MAX)
    {
        m_fFadeStart = time;
        m_fFadeEnd += time;
    }
    float fade = 1.0f;
    float share = 1.0f;
    const float length = m_fFadeEnd - m_fFadeStart;
    const bool fading = time < m_fFadeEnd;
    const float progressIn = fading && length != 0.0f ? (time - m_fFadeStart) / length : 1.0f;
    const float progressOut = fading && length != 0.0f ? (m_fFadeEnd - time) / length : 0.0f;

    if (m_eSeqState == SEQ_MORPH_PENDING)
    {
        NiControllerSequence* partner = m_pkSyncSource;
        if (partner != nullptr)
        {
            partner->m_fTimeOffset =
                MatchMorphTime(this, partner, time + m_fTimeOffset) / partner->m_fFrequency - time;
        }
        m_eSeqState = SEQ_TRANSITION_OUT;
    }
    switch (m_eSeqState)
    {
    case SEQ_FADING_IN:
        if (fading)
        {
            fade = progressIn;
        }
        else
        {
            m_eSeqState = SEQ_RUNNING;
        }
        break;
    case SEQ_FADING_OUT:
        if (!fading)
        {
            EndPlayback(0.0f, false);
            return;
        }
        fade = progressOut;
        break;
    case SEQ_TRANSITION_OUT:
        if (!fading)
        {
            EndPlayback(0.0f, true);
            return;
        }
        share = progressOut;
        break;
    case SEQ_TRANSITION_IN:
        if (fading)
        {
            share = progressIn;
        }
        else
        {
            if (m_fHoldTime != -FLT_MAX)
            {
                m_fTimeOffset = m_fHoldTime - time;
                m_fHoldTime = -FLT_MAX;
            }
            m_eSeqState = SEQ_RUNNING;
        }
        break;
    default:
        break;
    }
    if (!pushToBlends)
    {
        return;
    }
    float input = 0.0f;
    if (m_fHoldTime != -FLT_MAX)
    {
        input = m_fHoldTime;
    }
    else if (m_pkSyncSource != nullptr)
    {
        NiControllerSequence* sync = m_pkSyncSource;
        if (sync->m_fLastTime != time + sync->m_fTimeOffset)
        {
            sync->Advance(time, false);
        }
        input = MatchMorphTime(sync, this, time + sync->m_fTimeOffset) / m_fFrequency;
    }
    else
    {
        input = time + m_fTimeOffset;
    }
    const float local = ToLocalTime(input, true);
    PushToBlends(m_fWeight * share, fade, local);
}

void NiControllerSequence::PushToBlends(float weight, float fade, float localTime)
{
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        NiBlendInterpolator* blend = m_pkBlocks[i].m_pkBlend;
        if (blend == nullptr)
        {
            continue;
        }
        const uint8_t slot = m_pkBlocks[i].m_ucBlendSlot;
        // The blend's setters skip the weight and fade of a single source themselves.
        blend->SetSourceWeight(slot, weight);
        blend->SetSourceFade(slot, fade);
        blend->SetSourceTime(slot, localTime);
    }
}

void NiControllerSequence::JoinBlends(int8_t priority)
{
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        SequenceBlock& block = m_pkBlocks[i];
        if (block.m_spSource != nullptr && block.m_pkBlend != nullptr)
        {
            block.m_ucBlendSlot = block.m_pkBlend->AddSource(block.m_spSource, 0.0f, priority, 1.0f);
        }
    }
}

void NiControllerSequence::LeaveBlends()
{
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        SequenceBlock& block = m_pkBlocks[i];
        if (block.m_pkBlend != nullptr)
        {
            block.m_pkBlend->RemoveSource(block.m_ucBlendSlot);
        }
    }
}

void NiControllerSequence::NotifyListeners()
{
    // A listener may remove itself while told.
    const std::vector<NiSequenceStateListener*> listeners = m_kStateListeners;
    for (NiSequenceStateListener* listener : listeners)
    {
        listener->OnStateChange(this, m_eSeqState);
    }
}

void NiControllerSequence::AddStateListener(NiSequenceStateListener* listener)
{
    if (listener != nullptr)
    {
        m_kStateListeners.push_back(listener);
    }
}

void NiControllerSequence::RemoveStateListener(NiSequenceStateListener* listener)
{
    for (auto it = m_kStateListeners.begin(); it != m_kStateListeners.end(); ++it)
    {
        if (*it == listener)
        {
            m_kStateListeners.erase(it);
            return;
        }
    }
}

bool NiControllerSequence::BeginPlayback(NiControllerSequence* syncSource, int8_t priority, bool startOver,
                                         float weight, float fadeTime, bool asTransitionTarget)
{
    if (m_eSeqState != SEQ_STOPPED)
    {
        return false;
    }
    m_pkSyncSource = nullptr;
    if (syncSource != nullptr)
    {
        NiControllerSequence* chain = syncSource->m_pkSyncSource;
        if (chain != nullptr && (chain == this || SyncChainContains(chain, this)))
        {
            return false;
        }
        if (syncSource == this || !HasMatchingMorphKeys(this, syncSource))
        {
            return false;
        }
        m_pkSyncSource = syncSource;
    }
    JoinBlends(priority);
    m_fWeight = weight;
    if (fadeTime > 0.0f)
    {
        m_fFadeStart = -FLT_MAX;
        m_fFadeEnd = fadeTime;
        m_eSeqState = asTransitionTarget ? SEQ_TRANSITION_IN : SEQ_FADING_IN;
    }
    else
    {
        m_eSeqState = SEQ_RUNNING;
    }
    if (startOver)
    {
        m_fTimeOffset = -FLT_MAX;
    }
    m_fLastTime = -FLT_MAX;
    NotifyListeners();
    return true;
}

void NiControllerSequence::StartDirect(int8_t priority, float weight, float fadeTime, SequenceState fadeState,
                                       bool resetOffset)
{
    m_pkSyncSource = nullptr;
    JoinBlends(priority);
    m_fWeight = weight;
    if (fadeTime > 0.0f)
    {
        m_fFadeStart = -FLT_MAX;
        m_fFadeEnd = fadeTime;
        m_eSeqState = fadeState;
    }
    else
    {
        m_eSeqState = SEQ_RUNNING;
    }
    if (resetOffset)
    {
        m_fTimeOffset = -FLT_MAX;
    }
    m_fLastTime = -FLT_MAX;
    NotifyListeners();
}

bool NiControllerSequence::EndPlayback(float fadeTime, bool asTransitionSource)
{
    if (m_eSeqState == SEQ_STOPPED)
    {
        return false;
    }
    if (fadeTime > 0.0f)
    {
        m_fFadeStart = -FLT_MAX;
        m_fFadeEnd = fadeTime;
        m_eSeqState = asTransitionSource ? SEQ_TRANSITION_OUT : SEQ_FADING_OUT;
    }
    else
    {
        if (m_fLastTime != -FLT_MAX && m_fFrequency != 0.0f)
        {
            // A later start without start-over continues from the frame reached.
            m_fTimeOffset = m_fTimeOffset + m_fLastWeightedTime / m_fFrequency - m_fLastTime;
        }
        m_eSeqState = SEQ_STOPPED;
        m_pkSyncSource = nullptr;
        m_fHoldTime = -FLT_MAX;
        LeaveBlends();
    }
    NotifyListeners();
    return true;
}

bool NiControllerSequence::ChangeCycleType(uint32_t type)
{
    if (type != LOOP && type != CLAMP)
    {
        return false;
    }
    m_uiCycleType = type;
    return true;
}

NiTextKeyExtraData* NiControllerSequence::GetTextKeys() const
{
    return m_spTextKeyData;
}

void NiControllerSequence::SetTextKeys(NiTextKeyExtraData* keys)
{
    m_spTextKeyData = keys;
}

// ---- synchronisation and text keys

bool NiControllerSequence::SyncChainContains(NiControllerSequence* start, NiControllerSequence* sequence)
{
    // Bounded: a chain that loops back on itself ends the walk.
    uint32_t steps = 0;
    for (NiControllerSequence* s = start != nullptr ? start->m_pkSyncSource : nullptr;
         s != nullptr && steps < 1024; s = s->m_pkSyncSource, ++steps)
    {
        if (s == sequence)
        {
            return true;
        }
    }
    return false;
}

bool NiControllerSequence::HasMatchingMorphKeys(NiControllerSequence* a, NiControllerSequence* b)
{
    if (a == nullptr || b == nullptr || a->m_spTextKeyData == nullptr || b->m_spTextKeyData == nullptr)
    {
        return false;
    }
    return MorphKeysFoundIn(b->m_spTextKeyData, a->m_spTextKeyData) &&
           MorphKeysFoundIn(a->m_spTextKeyData, b->m_spTextKeyData);
}

bool NiControllerSequence::CanFollow(NiControllerSequence* sequence, NiControllerSequence* candidate)
{
    if (candidate == nullptr)
    {
        return false;
    }
    NiControllerSequence* sync = candidate->m_pkSyncSource;
    if (sync != nullptr && (sync == sequence || SyncChainContains(sync, sequence)))
    {
        return false;
    }
    return HasMatchingMorphKeys(sequence, candidate);
}

float NiControllerSequence::MatchMorphTime(NiControllerSequence* known, NiControllerSequence* target,
                                           float time)
{
    const float k = known->ToLocalTime(time, false);
    if (known->m_spTextKeyData == nullptr || target->m_spTextKeyData == nullptr)
    {
        return k;
    }
    uint32_t count = 0;
    const TextKey* keys = known->m_spTextKeyData->GetKeys(count);
    const TextKey* first = nullptr;
    const TextKey* last = nullptr;
    const TextKey* prev = nullptr;
    const TextKey* next = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!IsMorphKey(keys[i].m_kText))
        {
            continue;
        }
        if (first == nullptr)
        {
            first = &keys[i];
        }
        last = &keys[i];
        if (keys[i].m_fTime < k)
        {
            prev = &keys[i];
        }
        else if (next == nullptr)
        {
            next = &keys[i];
        }
    }
    if (first == nullptr)
    {
        // Without "morph:" keys there is nothing to line up: the known sequence's own time.
        return k;
    }
    const float knownSpan = known->m_fHiKeyTime - known->m_fLoKeyTime;
    float tPrev = 0.0f;
    float tNext = 0.0f;
    bool wrappedForward = false;
    if (next != nullptr && prev != nullptr)
    {
        tNext = next->m_fTime;
        tPrev = prev->m_fTime;
    }
    else if (next != nullptr)
    {
        tNext = next->m_fTime;
        tPrev = last->m_fTime - knownSpan;
        prev = last;
    }
    else
    {
        tPrev = prev->m_fTime;
        tNext = first->m_fTime + knownSpan;
        next = first;
        wrappedForward = true;
    }
    const float fraction = tNext != tPrev ? (k - tPrev) / (tNext - tPrev) : 0.0f;

    uint32_t targetCount = 0;
    const TextKey* targetKeys = target->m_spTextKeyData->GetKeys(targetCount);
    const TextKey* matchPrev = nullptr;
    const TextKey* matchNext = nullptr;
    for (uint32_t i = 0; i < targetCount && (matchPrev == nullptr || matchNext == nullptr); ++i)
    {
        if (matchPrev == nullptr && targetKeys[i].m_kText == prev->m_kText)
        {
            matchPrev = &targetKeys[i];
        }
        if (matchNext == nullptr && targetKeys[i].m_kText == next->m_kText)
        {
            matchNext = &targetKeys[i];
        }
    }
    const float targetSpan = target->m_fHiKeyTime - target->m_fLoKeyTime;
    float a = 0.0f;
    float b = 0.0f;
    if (matchPrev != nullptr && matchPrev == matchNext)
    {
        a = b = matchPrev->m_fTime;
        if (wrappedForward)
        {
            b += targetSpan;
        }
        else
        {
            a -= targetSpan;
        }
    }
    else
    {
        a = matchPrev != nullptr ? matchPrev->m_fTime : 0.0f;
        b = matchNext != nullptr ? matchNext->m_fTime : 0.0f;
        if (a > b)
        {
            b += targetSpan;
        }
    }
    float result = a + (b - a) * fraction;
    if (result < target->m_fLoKeyTime)
    {
        result += targetSpan;
    }
    else if (result > target->m_fHiKeyTime)
    {
        result -= targetSpan;
    }
    return result;
}

float NiControllerSequence::FindTextKeyTime(NiTextKeyNameMatcher* matcher) const
{
    if (matcher == nullptr || m_spTextKeyData == nullptr)
    {
        return -FLT_MAX;
    }
    uint32_t count = 0;
    const TextKey* keys = m_spTextKeyData->GetKeys(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (matcher->IsKeyMatch(keys[i].m_kText))
        {
            return keys[i].m_fTime;
        }
    }
    return -FLT_MAX;
}

float NiControllerSequence::FindTextKeyTime(const NiFixedString& name) const
{
    if (!name.Exists())
    {
        return -FLT_MAX;
    }
    NiTextKeyNameMatcherPtr matcher = new NiTextKeyNameMatcher(name);
    return FindTextKeyTime(matcher);
}

float NiControllerSequence::TextKeyTimeUnscaled(const NiFixedString& name) const
{
    const float time = FindTextKeyTime(name);
    return time == -FLT_MAX ? -FLT_MAX : time / m_fFrequency;
}

float NiControllerSequence::TimeOfTextKey(NiTextKeyNameMatcher* matcher, float time)
{
    if (matcher == nullptr || m_spTextKeyData == nullptr)
    {
        return -FLT_MAX;
    }
    const float now = ToLocalTime(time + m_fTimeOffset, false);
    uint32_t count = 0;
    const TextKey* keys = m_spTextKeyData->GetKeys(count);
    bool accepted = false;
    bool found = false;
    float firstTime = 0.0f;
    float answer = 0.0f;
    for (uint32_t i = 0; i < count && !found; ++i)
    {
        if (!matcher->IsKeyMatch(keys[i].m_kText))
        {
            continue;
        }
        if (keys[i].m_fTime >= now)
        {
            answer = keys[i].m_fTime;
            found = true;
        }
        else if (!accepted)
        {
            firstTime = keys[i].m_fTime;
        }
        accepted = true;
    }
    if (!accepted)
    {
        return -FLT_MAX;
    }
    if (!found)
    {
        answer = m_uiCycleType == LOOP ? firstTime + (m_fHiKeyTime - m_fLoKeyTime) : m_fLoKeyTime;
    }
    return time + (answer - now) / m_fFrequency;
}

float NiControllerSequence::TimeOfTextKey(const NiFixedString& name, float time)
{
    if (!name.Exists())
    {
        return -FLT_MAX;
    }
    NiTextKeyNameMatcherPtr matcher = new NiTextKeyNameMatcher(name);
    return TimeOfTextKey(matcher, time);
}

// ---- binding

bool NiControllerSequence::BindTransformTargets(NiAVObject* sceneRoot, NiDefaultAVObjectPalette* lookup)
{
    if (sceneRoot == nullptr || lookup == nullptr)
    {
        return false;
    }
    // Compared as text: an engine string kept in a static would outlive the engine's shutdown.
    constexpr const char* transformClass = "NiTransformController";
    auto* multi = NiDynamicCast(NiMultiTargetTransformController,
                                sceneRoot->GetController(&NiMultiTargetTransformController::ms_RTTI));
    bool created = false;
    if (multi == nullptr)
    {
        uint32_t count = 0;
        for (uint32_t i = 0; i < m_uiBlockCount; ++i)
        {
            if (m_pkBlockTags[i].m_kControllerClass.Equals(transformClass))
            {
                ++count;
            }
        }
        if (count == 0)
        {
            return false;
        }
        multi = new NiMultiTargetTransformController(static_cast<uint16_t>(count > 0xFFFE ? 0xFFFE : count));
        multi->SetManagerControlled(false);
        static_cast<NiTimeController*>(multi)->SetTarget(sceneRoot);
        multi->SetManagerControlled(true);
        PlaceAfterManager(sceneRoot, multi, m_pkManager);
        created = true;
    }
    const bool accumulate = m_pkManager != nullptr && m_pkManager->GetCumulativeAnimations();
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        if (!(m_pkBlockTags[i].m_kControllerClass.Equals(transformClass)) ||
            !m_pkBlockTags[i].m_kObjectName.Exists())
        {
            continue;
        }
        NiAVObject* node = lookup->GetAVObject(m_pkBlockTags[i].m_kObjectName);
        if (node == nullptr || (accumulate && node == m_pkAccumNode))
        {
            continue;
        }
        uint16_t index = multi->FindTarget(node);
        if (index == NiMultiTargetTransformController::kInvalidIndex)
        {
            index = multi->AddTarget(node);
        }
        if (index == NiMultiTargetTransformController::kInvalidIndex)
        {
            continue;
        }
        if (NiTimeController* own = node->GetController(&NiTransformController::ms_RTTI))
        {
            node->RemoveController(own);
        }
        NiBlendTransformInterpolator* blend = multi->GetTargetBlend(index);
        blend->SetManagerControlled(true);
        m_pkBlocks[i].m_spController = multi;
        m_pkBlocks[i].m_pkBlend = blend;
    }
    return created;
}

bool NiControllerSequence::BindToManager(NiAVObject* sceneRoot)
{
    if (m_pkManager == nullptr || sceneRoot == nullptr)
    {
        return false;
    }
    NiDefaultAVObjectPalette* lookup = m_pkManager->GetObjectPalette();
    if (lookup == nullptr)
    {
        return false;
    }
    if (m_kAccumNodeName.Exists())
    {
        m_pkAccumNode = lookup->GetAVObject(m_kAccumNodeName);
    }
    bool changed = BindTransformTargets(sceneRoot, lookup);
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        SequenceBlock& block = m_pkBlocks[i];
        const BlockTag& tag = m_pkBlockTags[i];
        if (block.m_spSource == nullptr || !block.m_spSource->BindDependencies(lookup) ||
            block.m_pkBlend != nullptr)
        {
            continue;
        }
        if (!tag.m_kObjectName.Exists())
        {
            continue;
        }
        NiAVObject* object = lookup->GetAVObject(tag.m_kObjectName);
        if (object == nullptr)
        {
            continue;
        }
        NiObjectNET* target = object;
        if (tag.m_kPropertyClass.Exists())
        {
            for (NiTListIterator it = object->GetPropertyList().GetHeadPos(); it != nullptr;)
            {
                NiProperty* property = object->GetPropertyList().GetNext(it);
                if (property != nullptr && IsClassOrBase(property->GetRTTI(), tag.m_kPropertyClass))
                {
                    target = property;
                    break;
                }
            }
        }
        NiInterpController* controller = nullptr;
        for (NiTimeController* c = target->GetControllers(); c != nullptr; c = c->GetNext())
        {
            const bool sameClass = tag.m_kControllerClass.Exists() &&
                                   std::strcmp(c->GetRTTI()->GetName(), tag.m_kControllerClass) == 0;
            auto* interp = NiDynamicCast(NiInterpController, c);
            if (sameClass && interp != nullptr && interp->GetControllerName() == tag.m_kControllerName)
            {
                controller = interp;
                break;
            }
        }
        if (controller == nullptr)
        {
            controller = block.m_spController;
            if (controller == nullptr)
            {
                continue;
            }
            controller->SetTarget(target);
            changed = true;
            if (target == sceneRoot)
            {
                PlaceAfterManager(sceneRoot, controller, m_pkManager);
            }
        }
        const uint16_t index = controller->FindInterpolatorIndex(tag.m_kInterpolatorName);
        if (index == 0xFFFF)
        {
            continue;
        }
        NiBlendInterpolator* blend = NiDynamicCast(NiBlendInterpolator, controller->InterpolatorAt(index));
        if (blend == nullptr)
        {
            const bool accumulate = object == m_pkAccumNode && m_pkManager->GetCumulativeAnimations();
            NiPointer<NiBlendInterpolator> made =
                controller->MakeBlendInterpolator(index, true, accumulate, 0.0f, 2);
            if (made == nullptr)
            {
                continue;
            }
            controller->SetInterpolatorAt(made, index);
            blend = NiDynamicCast(NiBlendInterpolator, controller->InterpolatorAt(index));
            if (blend == nullptr)
            {
                continue;
            }
        }
        controller->SetManagerControlled(true);
        block.m_spController = controller;
        block.m_pkBlend = blend;
    }
    if (changed)
    {
        bool selective = false;
        bool rigid = false;
        sceneRoot->SetSelectiveUpdateFlags(selective, true, rigid);
    }
    SortBlocksByBlend();
    return true;
}

void NiControllerSequence::SortBlocksByBlend()
{
    for (uint32_t i = 1; i < m_uiBlockCount; ++i)
    {
        uint32_t j = i;
        while (j > 0 && std::less<const void*>()(m_pkBlocks[j].m_pkBlend, m_pkBlocks[j - 1].m_pkBlend))
        {
            std::swap(m_pkBlocks[j], m_pkBlocks[j - 1]);
            std::swap(m_pkBlockTags[j], m_pkBlockTags[j - 1]);
            --j;
        }
    }
}

// ---- file blocks

void NiControllerSequence::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    const uint32_t version = stream.GetFileVersion();
    m_uiLoadedVersion = version;
    stream.LoadName(m_kSequenceName);
    if (version < kNewLayoutVersion)
    {
        stream.LoadName(m_kAccumNodeName);
        stream.ReadLinkID(); // text key data
        uint32_t count = 0;
        stream.Read(count);
        // Each old block holds at least a name length and a controller link.
        if (stream.IsCorrupt() || count > stream.GetRemainingInput() / 8)
        {
            stream.MarkCorrupt();
            return;
        }
        MakeArrays(count);
        m_uiBlockGrowBy = 12;
        for (uint32_t i = 0; i < count && !stream.IsCorrupt(); ++i)
        {
            stream.LoadCStringAsFixedString(m_pkBlockTags[i].m_kObjectName);
            stream.ReadLinkID();
        }
        return;
    }

    uint32_t count = 0;
    stream.Read(count);
    stream.Read(m_uiBlockGrowBy);
    // Every block holds at least two links.
    if (stream.IsCorrupt() || count > stream.GetRemainingInput() / 8)
    {
        stream.MarkCorrupt();
        return;
    }
    MakeArrays(count);
    const bool palette = version >= kPaletteVersion && version < kStringTableVersion;
    if (palette && count != 0)
    {
        m_puiPaletteOffsets = std::make_unique<uint32_t[]>(static_cast<size_t>(count) * 5);
    }
    for (uint32_t i = 0; i < count && !stream.IsCorrupt(); ++i)
    {
        SequenceBlock& block = m_pkBlocks[i];
        BlockTag& tag = m_pkBlockTags[i];
        block.m_spSource = stream.ResolveLinkedObject<NiInterpolator>();
        block.m_spController = stream.ResolveLinkedObject<NiInterpController>();
        if (version < kBlendLinkVersion)
        {
            uint32_t blendLink = 0;
            uint16_t blendSlot = 0;
            stream.Read(blendLink);
            stream.Read(blendSlot);
        }
        NiFixedString* names[5] = {&tag.m_kObjectName, &tag.m_kPropertyClass, &tag.m_kControllerClass,
                                   &tag.m_kControllerName, &tag.m_kInterpolatorName};
        if (version < kPaletteVersion)
        {
            for (NiFixedString* name : names)
            {
                stream.LoadCStringAsFixedString(*name);
            }
        }
        else if (palette)
        {
            uint32_t ignoredLink = 0;
            stream.Read(ignoredLink);
            for (uint32_t n = 0; n < 5; ++n)
            {
                stream.Read(m_puiPaletteOffsets[i * 5 + n]);
            }
        }
        else
        {
            for (NiFixedString* name : names)
            {
                stream.LoadFixedString(*name);
            }
        }
    }
    stream.Read(m_fWeight);
    stream.ReadLinkID(); // text key data
    stream.Read(m_uiCycleType);
    stream.Read(m_fFrequency);
    if (version < kPhaseLastVersion + 1)
    {
        float phase = 0.0f;
        stream.Read(phase);
    }
    stream.Read(m_fLoKeyTime);
    stream.Read(m_fHiKeyTime);
    if (version < kPlayBackByteVersion)
    {
        uint8_t ignored = 0;
        stream.Read(ignored);
    }
    stream.ReadLinkID(); // manager
    stream.LoadName(m_kAccumNodeName);
    if (version >= kAuxWordVersion)
    {
        stream.Read(m_uiAuxWord);
    }
    if (palette)
    {
        m_spNamePalette = stream.ResolveLinkedObject<NiStringPalette>();
    }
}

void NiControllerSequence::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    m_spTextKeyData = stream.GetLinkedObject<NiTextKeyExtraData>();
    if (m_uiLoadedVersion < kNewLayoutVersion)
    {
        for (uint32_t i = 0; i < m_uiBlockCount; ++i)
        {
            m_pkBlocks[i].m_spController = stream.GetLinkedObject<NiInterpController>();
        }
        return;
    }
    // The manager link is kept for equality and saving only: attaching sets the real owner.
    stream.GetUncountedLink<&NiControllerSequence::m_pkManager>(this);
    if (m_puiPaletteOffsets != nullptr)
    {
        // Every object is read now: offsets must name strings inside the palette.
        for (uint32_t i = 0; i < m_uiBlockCount * 5; ++i)
        {
            const uint32_t offset = m_puiPaletteOffsets[i];
            if (offset != NiStringPalette::kNullOffset &&
                (m_spNamePalette == nullptr || !m_spNamePalette->IsValidOffset(offset)))
            {
                stream.MarkCorrupt();
                return;
            }
        }
    }
}

void NiControllerSequence::ConvertPaletteNames()
{
    if (m_spNamePalette != nullptr && m_puiPaletteOffsets != nullptr)
    {
        for (uint32_t i = 0; i < m_uiBlockCount; ++i)
        {
            BlockTag& tag = m_pkBlockTags[i];
            NiFixedString* names[5] = {&tag.m_kObjectName, &tag.m_kPropertyClass, &tag.m_kControllerClass,
                                       &tag.m_kControllerName, &tag.m_kInterpolatorName};
            for (uint32_t n = 0; n < 5; ++n)
            {
                *names[n] = m_spNamePalette->GetString(m_puiPaletteOffsets[i * 5 + n]);
            }
        }
    }
    m_puiPaletteOffsets.reset();
    m_spNamePalette = nullptr;
}

void NiControllerSequence::ConvertOldFormat()
{
    m_fLoKeyTime = FLT_MAX;
    m_fHiKeyTime = -FLT_MAX;
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        NiInterpController* controller = m_pkBlocks[i].m_spController;
        if (controller == nullptr)
        {
            continue;
        }
        if (controller->GetBeginKeyTime() < m_fLoKeyTime)
        {
            m_fLoKeyTime = controller->GetBeginKeyTime();
        }
        if (controller->GetEndKeyTime() > m_fHiKeyTime)
        {
            m_fHiKeyTime = controller->GetEndKeyTime();
        }
    }
    if (m_fLoKeyTime == FLT_MAX && m_fHiKeyTime == -FLT_MAX)
    {
        m_fLoKeyTime = 0.0f;
        m_fHiKeyTime = 0.0f;
    }
    const uint32_t count = m_uiBlockCount;
    std::vector<NiFixedString> names(count);
    std::vector<NiInterpControllerPtr> controllers(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        names[i] = m_pkBlockTags[i].m_kObjectName;
        controllers[i] = m_pkBlocks[i].m_spController;
    }
    ClearBlocks();
    bool first = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Slots without a controller have nothing to convert.
        if (controllers[i] == nullptr)
        {
            continue;
        }
        if (first)
        {
            const uint32_t cycle = controllers[i]->GetCycleType();
            m_uiCycleType = cycle == CLAMP ? CLAMP : LOOP;
            m_fFrequency = controllers[i]->GetFrequency();
            first = false;
        }
        ImportController(controllers[i], names[i]);
    }
}

void NiControllerSequence::PostLinkObject(NiStream& stream)
{
    NiObject::PostLinkObject(stream);
    ConvertPaletteNames();
    if (m_uiLoadedVersion != 0 && m_uiLoadedVersion < kNewLayoutVersion)
    {
        ConvertOldFormat();
    }
}

bool NiControllerSequence::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        if (m_pkBlocks[i].m_spSource != nullptr)
        {
            m_pkBlocks[i].m_spSource->RegisterStreamables(stream);
        }
        if (m_pkBlocks[i].m_spController != nullptr)
        {
            m_pkBlocks[i].m_spController->RegisterStreamables(stream);
        }
        const BlockTag& tag = m_pkBlockTags[i];
        stream.RegisterFixedString(tag.m_kObjectName);
        stream.RegisterFixedString(tag.m_kPropertyClass);
        stream.RegisterFixedString(tag.m_kControllerClass);
        stream.RegisterFixedString(tag.m_kControllerName);
        stream.RegisterFixedString(tag.m_kInterpolatorName);
    }
    if (m_spTextKeyData != nullptr)
    {
        m_spTextKeyData->RegisterStreamables(stream);
    }
    stream.RegisterFixedString(m_kSequenceName);
    stream.RegisterFixedString(m_kAccumNodeName);
    return true;
}

void NiControllerSequence::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveFixedString(m_kSequenceName);
    stream.Write(m_uiBlockCount);
    stream.Write(m_uiBlockGrowBy);
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        stream.SaveLinkID(m_pkBlocks[i].m_spSource);
        stream.SaveLinkID(m_pkBlocks[i].m_spController);
        const BlockTag& tag = m_pkBlockTags[i];
        stream.SaveFixedString(tag.m_kObjectName);
        stream.SaveFixedString(tag.m_kPropertyClass);
        stream.SaveFixedString(tag.m_kControllerClass);
        stream.SaveFixedString(tag.m_kControllerName);
        stream.SaveFixedString(tag.m_kInterpolatorName);
    }
    stream.Write(m_fWeight);
    stream.SaveLinkID(m_spTextKeyData);
    stream.Write(m_uiCycleType);
    stream.Write(m_fFrequency);
    stream.Write(m_fLoKeyTime);
    stream.Write(m_fHiKeyTime);
    stream.SaveLinkID(m_pkManager);
    stream.SaveFixedString(m_kAccumNodeName);
    stream.Write(m_uiAuxWord);
}

bool NiControllerSequence::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiControllerSequence*>(object);
    if (!(m_kSequenceName == other->m_kSequenceName) || m_uiBlockCount != other->m_uiBlockCount ||
        m_uiBlockGrowBy != other->m_uiBlockGrowBy)
    {
        return false;
    }
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        const SequenceBlock& a = m_pkBlocks[i];
        const SequenceBlock& b = other->m_pkBlocks[i];
        if ((a.m_spSource == nullptr) != (b.m_spSource == nullptr) ||
            (a.m_spSource != nullptr && !a.m_spSource->IsEqual(b.m_spSource)))
        {
            return false;
        }
        if ((a.m_spController == nullptr) != (b.m_spController == nullptr) ||
            (a.m_spController != nullptr && !a.m_spController->IsEqual(b.m_spController)))
        {
            return false;
        }
        const BlockTag& x = m_pkBlockTags[i];
        const BlockTag& y = other->m_pkBlockTags[i];
        if (!(x.m_kObjectName == y.m_kObjectName) || !(x.m_kPropertyClass == y.m_kPropertyClass) ||
            !(x.m_kControllerClass == y.m_kControllerClass) ||
            !(x.m_kControllerName == y.m_kControllerName) ||
            !(x.m_kInterpolatorName == y.m_kInterpolatorName))
        {
            return false;
        }
    }
    if (m_fWeight != other->m_fWeight || m_uiCycleType != other->m_uiCycleType ||
        m_fFrequency != other->m_fFrequency || m_fLoKeyTime != other->m_fLoKeyTime ||
        m_fHiKeyTime != other->m_fHiKeyTime || !(m_kAccumNodeName == other->m_kAccumNodeName) ||
        m_uiAuxWord != other->m_uiAuxWord)
    {
        return false;
    }
    if ((m_spTextKeyData == nullptr) != (other->m_spTextKeyData == nullptr) ||
        (m_spTextKeyData != nullptr && !m_spTextKeyData->IsEqual(other->m_spTextKeyData)))
    {
        return false;
    }
    // The owners are compared by presence only: comparing them in full would compare this
    // sequence again.
    return (m_pkManager == nullptr) == (other->m_pkManager == nullptr);
}

// ---- cloning

NiObject* NiControllerSequence::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiControllerSequence(m_kSequenceName, m_uiBlockCount);
    cloning.GetCloneMap().SetAt(this, clone);
    clone->m_uiBlockGrowBy = m_uiBlockGrowBy;
    clone->m_fWeight = m_fWeight;
    clone->m_spTextKeyData = m_spTextKeyData;
    clone->m_uiCycleType = m_uiCycleType;
    clone->m_fFrequency = m_fFrequency;
    clone->m_fLoKeyTime = m_fLoKeyTime;
    clone->m_fHiKeyTime = m_fHiKeyTime;
    clone->m_kAccumNodeName = m_kAccumNodeName;
    clone->m_uiAuxWord = m_uiAuxWord;
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        clone->m_pkBlockTags[i] = m_pkBlockTags[i];
        const SequenceBlock& block = m_pkBlocks[i];
        if (block.m_spSource != nullptr)
        {
            clone->m_pkBlocks[i].m_spSource =
                NiDynamicCast(NiInterpolator, cloning.CloneObject(block.m_spSource));
        }
        if (m_pkManager == nullptr)
        {
            if (block.m_spController != nullptr)
            {
                clone->m_pkBlocks[i].m_spController =
                    NiDynamicCast(NiInterpController, cloning.CloneObject(block.m_spController));
            }
        }
        else
        {
            clone->m_pkBlocks[i].m_ucBlendSlot = block.m_ucBlendSlot;
        }
    }
    return clone;
}

void NiControllerSequence::ProcessClone(NiCloningProcess& cloning)
{
    if (cloning.IsProcessed(this))
    {
        return;
    }
    NiObject::ProcessClone(cloning);
    auto* clone = NiDynamicCast(NiControllerSequence, cloning.FindClone(this));
    for (uint32_t i = 0; i < m_uiBlockCount; ++i)
    {
        const SequenceBlock& block = m_pkBlocks[i];
        if (block.m_spSource != nullptr)
        {
            block.m_spSource->ProcessClone(cloning);
        }
        if (m_pkManager == nullptr && block.m_spController != nullptr)
        {
            block.m_spController->ProcessClone(cloning);
        }
        if (clone != nullptr && clone != this && m_pkManager != nullptr)
        {
            NiObject* controller =
                block.m_spController != nullptr ? cloning.FindClone(block.m_spController) : nullptr;
            NiObject* blend = block.m_pkBlend != nullptr ? cloning.FindClone(block.m_pkBlend) : nullptr;
            clone->m_pkBlocks[i].m_spController =
                controller != nullptr ? NiDynamicCast(NiInterpController, controller)
                                      : static_cast<NiInterpController*>(block.m_spController);
            clone->m_pkBlocks[i].m_pkBlend =
                blend != nullptr ? NiDynamicCast(NiBlendInterpolator, blend) : block.m_pkBlend;
        }
    }
    if (clone == nullptr || clone == this)
    {
        return;
    }
    NiObject* manager = m_pkManager != nullptr ? cloning.FindClone(m_pkManager) : nullptr;
    clone->m_pkManager = manager != nullptr ? NiDynamicCast(NiControllerManager, manager) : m_pkManager;
    NiObject* sync = m_pkSyncSource != nullptr ? cloning.FindClone(m_pkSyncSource) : nullptr;
    clone->m_pkSyncSource = sync != nullptr ? NiDynamicCast(NiControllerSequence, sync) : m_pkSyncSource;
    NiObject* accum = m_pkAccumNode != nullptr ? cloning.FindClone(m_pkAccumNode) : nullptr;
    clone->m_pkAccumNode = accum != nullptr ? NiDynamicCast(NiAVObject, accum) : m_pkAccumNode;
}
