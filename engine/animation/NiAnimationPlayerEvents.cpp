// The animation player's timed events: registrations, the pending list sorted by time, dispatch
// to the handler, and the predictions of when sequences activate, deactivate and reach text keys,
// worked out from the running transition, the chain still queued and the layers.
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/animation/NiAnimationPlayer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kEventNone = -FLT_MAX;

float EventSequenceLength(const NiControllerSequence* sequence)
{
    return sequence->GetEndKeyTime() - sequence->GetBeginKeyTime();
}

// A key pair's key, "start" when the pair leaves it out.
NiFixedString EventKeyOrStart(const NiFixedString& key)
{
    return key.Exists() ? key : NiFixedString("start");
}
} // namespace

uint32_t NiAnimationPlayer::GetRegistrationCount() const
{
    return static_cast<uint32_t>(std::count_if(m_kRegistrations.begin(), m_kRegistrations.end(),
                                               [](const EventRegistrationPtr& r) { return r != nullptr; }));
}

bool NiAnimationPlayer::RegisterEvent(EventKind kind, uint32_t code, const NiFixedString& key)
{
    NiTextKeyNameMatcherPtr matcher;
    if (kind == PLAYER_EVENT_TEXT_KEY)
    {
        if (!key.Exists())
        {
            return false;
        }
        matcher = new NiTextKeyNameMatcher(key);
    }
    RemoveRegistration(kind, code, matcher);
    EventRegistrationPtr registration = new EventRegistration(kind, code, matcher);
    auto slot = std::find(m_kRegistrations.begin(), m_kRegistrations.end(), nullptr);
    if (slot != m_kRegistrations.end())
    {
        *slot = registration;
    }
    else
    {
        m_kRegistrations.push_back(registration);
    }
    m_bEventsStale = true;
    return true;
}

void NiAnimationPlayer::RemoveRegistration(EventKind kind, uint32_t code, NiTextKeyNameMatcher* matcher)
{
    for (EventRegistrationPtr& registration : m_kRegistrations)
    {
        if (registration != nullptr && registration->m_eKind == kind && registration->m_uiCode == code &&
            registration->m_spMatcher == matcher)
        {
            registration = nullptr;
        }
    }
}

void NiAnimationPlayer::UnregisterEvent(EventKind kind, uint32_t code, const NiFixedString& key)
{
    for (EventRegistrationPtr& registration : m_kRegistrations)
    {
        if (registration == nullptr || registration->m_eKind != kind || registration->m_uiCode != code ||
            (registration->m_spMatcher != nullptr && !registration->m_spMatcher->IsKeyMatch(key)))
        {
            continue;
        }
        // The handler may be running inside a dispatch: keep the registration alive until done.
        const EventRegistrationPtr held = registration;
        registration = nullptr;
        RemovePendingEvents(kind, code, held->m_spMatcher);
        return;
    }
}

void NiAnimationPlayer::RemovePendingEvents(EventKind kind, uint32_t code, NiTextKeyNameMatcher* matcher)
{
    m_kPendingEvents.remove_if(
        [&](const PendingEvent& pending)
        {
            return pending.m_eKind == kind && (code == ANIM_CODE_ANY || pending.m_uiCode == code) &&
                   (kind != PLAYER_EVENT_TEXT_KEY || pending.m_spMatcher == matcher);
        });
}

void NiAnimationPlayer::RebuildPendingEvents()
{
    for (size_t i = 0; i < m_kLayered.size();)
    {
        NiControllerSequence* sequence = GetSequence(m_kLayered[i]);
        if (sequence == nullptr || sequence->GetState() == SEQ_STOPPED)
        {
            m_kLayered[i] = m_kLayered.back();
            m_kLayered.pop_back();
        }
        else
        {
            ++i;
        }
    }
    m_kPendingEvents.clear();
    m_bEventsStale = false;
    m_fEarliestSkipped = FLT_MAX;
    // Handlers cannot run here, but a copy keeps the walk independent of the array.
    const std::vector<EventRegistrationPtr> registrations = m_kRegistrations;
    for (const EventRegistrationPtr& registration : registrations)
    {
        if (registration == nullptr)
        {
            continue;
        }
        if (registration->m_uiCode != ANIM_CODE_ANY)
        {
            ScheduleEvent(*registration, registration->m_uiCode);
            continue;
        }
        std::vector<uint32_t> codes;
        for (const auto& entry : m_kSequencesByCode)
        {
            codes.push_back(entry.first);
        }
        for (uint32_t code : codes)
        {
            ScheduleEvent(*registration, code);
        }
    }
    m_fEventRecheckTime = m_kPendingEvents.empty() ? FLT_MAX : m_kPendingEvents.back().m_fTime;
    // A prediction skipped as already handed over is made again once the clock has moved on.
    m_fEventRecheckTime = std::min(m_fEventRecheckTime, m_fEarliestSkipped);
}

void NiAnimationPlayer::ScheduleEvent(const EventRegistration& registration, uint32_t code)
{
    const float time = PredictEventTime(registration.m_eKind, code, registration.m_spMatcher);
    if (time == kEventNone)
    {
        return;
    }
    const bool handed =
        std::any_of(m_kHandedAtClock.begin(), m_kHandedAtClock.end(),
                    [&](const PendingEvent& other)
                    {
                        return other.m_fTime == time && other.m_eKind == registration.m_eKind &&
                               other.m_uiCode == code && other.m_spMatcher == registration.m_spMatcher;
                    });
    if (handed)
    {
        m_fEarliestSkipped = std::min(m_fEarliestSkipped, time);
        return;
    }
    PendingEvent pending{time,
                         registration.m_eKind,
                         code,
                         registration.m_spMatcher,
                         registration.m_spMatcher != nullptr ? registration.m_spMatcher->GetMatchedKey()
                                                             : NiFixedString(),
                         m_uiNextSerial++};
    auto after = std::find_if(m_kPendingEvents.begin(), m_kPendingEvents.end(),
                              [time](const PendingEvent& other) { return other.m_fTime > time; });
    m_kPendingEvents.insert(after, std::move(pending));
}

void NiAnimationPlayer::DispatchEvents()
{
    if (m_pkHandler == nullptr)
    {
        return;
    }
    std::erase_if(m_kHandedAtClock, [this](const PendingEvent& other) { return other.m_fTime < m_fClock; });
    bool handed = false;
    while (!m_kPendingEvents.empty())
    {
        // A copy: the handler may unregister, reset or rebuild while it runs.
        const PendingEvent event = m_kPendingEvents.front();
        if (m_fClock < event.m_fTime)
        {
            break;
        }
        handed = true;
        m_kHandedAtClock.push_back(event);
        switch (event.m_eKind)
        {
        case PLAYER_EVENT_ACTIVATED:
            m_pkHandler->OnSequenceActivated(this, event.m_uiCode, m_fClock, event.m_fTime);
            break;
        case PLAYER_EVENT_INACTIVATED:
            m_pkHandler->OnSequenceDeactivated(this, event.m_uiCode, m_fClock, event.m_fTime);
            break;
        case PLAYER_EVENT_TEXT_KEY:
            m_pkHandler->OnTextKey(this, event.m_uiCode, event.m_kMatchedKey, event.m_spMatcher, m_fClock,
                                   event.m_fTime);
            break;
        case PLAYER_EVENT_SEQUENCE_END:
            m_pkHandler->OnSequenceEnd(this, event.m_uiCode, m_fClock, event.m_fTime);
            break;
        }
        if (!m_kPendingEvents.empty() && m_kPendingEvents.front().m_uiSerial == event.m_uiSerial)
        {
            m_kPendingEvents.pop_front();
        }
        if (m_pkHandler == nullptr)
        {
            break;
        }
    }
    if (handed)
    {
        m_bEventsStale = true;
    }
}

void NiAnimationPlayer::NotifyActivated(uint32_t code)
{
    NotifyAtOnce(PLAYER_EVENT_ACTIVATED, code);
}

void NiAnimationPlayer::NotifyDeactivated(uint32_t code)
{
    NotifyAtOnce(PLAYER_EVENT_INACTIVATED, code);
}

void NiAnimationPlayer::NotifyAtOnce(EventKind kind, uint32_t code)
{
    if (m_pkHandler == nullptr)
    {
        return;
    }
    const bool loaded = m_kSequencesByCode.count(code) != 0;
    // A handler may register or unregister while it is called: walk a copy.
    const std::vector<EventRegistrationPtr> registrations = m_kRegistrations;
    for (const EventRegistrationPtr& registration : registrations)
    {
        if (registration == nullptr || registration->m_eKind != kind || m_pkHandler == nullptr ||
            !(registration->m_uiCode == code || (registration->m_uiCode == ANIM_CODE_ANY && loaded)))
        {
            continue;
        }
        if (kind == PLAYER_EVENT_ACTIVATED)
            m_pkHandler->OnSequenceActivated(this, code, m_fClock, m_fClock);
        else
            m_pkHandler->OnSequenceDeactivated(this, code, m_fClock, m_fClock);
    }
}

float NiAnimationPlayer::GetNextTextKeyTime(uint32_t code, const NiFixedString& key)
{
    if (!key.Exists())
    {
        return kEventNone;
    }
    NiTextKeyNameMatcherPtr matcher = new NiTextKeyNameMatcher(key);
    return PredictTextKey(code, matcher);
}

float NiAnimationPlayer::PredictEventTime(EventKind kind, uint32_t code, NiTextKeyNameMatcher* matcher)
{
    switch (kind)
    {
    case PLAYER_EVENT_ACTIVATED:
        return PredictActivation(code);
    case PLAYER_EVENT_INACTIVATED:
        return PredictDeactivation(code);
    case PLAYER_EVENT_TEXT_KEY:
        return PredictTextKey(code, matcher);
    case PLAYER_EVENT_SEQUENCE_END:
    {
        const NiFixedString& end = NiAnimationLibrary::GetEndTextKey();
        NiTextKeyNameMatcherPtr endMatcher =
            new NiTextKeyNameMatcher(end.Exists() ? end : NiFixedString("end"));
        return PredictTextKey(code, endMatcher);
    }
    }
    return kEventNone;
}

bool NiAnimationPlayer::KeepLayer(uint32_t code)
{
    NiControllerSequence* sequence = GetSequence(code);
    if (sequence != nullptr && sequence->GetState() != SEQ_STOPPED)
    {
        return true;
    }
    auto entry = std::find(m_kLayered.begin(), m_kLayered.end(), code);
    *entry = m_kLayered.back();
    m_kLayered.pop_back();
    return false;
}

float NiAnimationPlayer::LayerFadeEnd(uint32_t code, SequenceState fading)
{
    if (!KeepLayer(code))
    {
        return kEventNone;
    }
    NiControllerSequence* sequence = GetSequence(code);
    return sequence->GetState() == fading && sequence->GetFadeEnd() > m_fClock ? sequence->GetFadeEnd()
                                                                               : kEventNone;
}

bool NiAnimationPlayer::IsQueued(uint32_t code) const
{
    return std::any_of(m_kChainQueue.begin(), m_kChainQueue.end(),
                       [code](const std::pair<uint32_t, float>& step) { return step.first == code; });
}

float NiAnimationPlayer::HoldEnd(uint32_t code, float destFrame, float hold) const
{
    const NiControllerSequence* sequence = GetSequence(code);
    if (sequence == nullptr)
    {
        return 0.0f;
    }
    return hold == NiAnimationSet::kDurationUntilEnd ? EventSequenceLength(sequence)
                                                     : destFrame + sequence->GetFrequency() * hold;
}

float NiAnimationPlayer::PredictActivation(uint32_t code)
{
    if (IsLayerActive(code))
    {
        return LayerFadeEnd(code, SEQ_FADING_IN);
    }
    if (code == m_uiPlayingCode)
    {
        return kEventNone;
    }
    if (code == m_uiIncomingCode)
    {
        return m_fTransitionFinish;
    }
    if (m_uiIncomingCode == ANIM_CODE_NONE || !IsQueued(code))
    {
        return kEventNone;
    }
    const float start = m_fSourceTimeAtStart == kEventNone ? 0.0f : m_fSourceTimeAtStart;
    TransitionTiming timing;
    if (!ComputeTransitionTiming(m_uiPlayingCode, m_uiIncomingCode,
                                 m_spSet->GetTransition(m_uiPlayingCode, m_uiIncomingCode), start, start,
                                 timing) ||
        timing.m_fTimeToEnd == kEventNone)
    {
        return kEventNone;
    }
    float at = m_fTransitionFinish;
    uint32_t previous = m_uiIncomingCode;
    float hold =
        m_kChainQueue.empty() ? 0.0f : HoldEnd(previous, timing.m_fDestFrame, m_kChainQueue.front().second);
    for (size_t i = 1; i < m_kChainQueue.size(); ++i)
    {
        const auto [step, stepHold] = m_kChainQueue[i];
        const float previousDest = timing.m_fDestFrame;
        timing = TransitionTiming();
        if (!ComputeTransitionTiming(previous, step, m_spSet->GetTransition(previous, step), previousDest,
                                     hold, timing) ||
            timing.m_fTimeToEnd == kEventNone)
        {
            return kEventNone;
        }
        at += timing.m_fTimeToEnd;
        hold = HoldEnd(step, timing.m_fDestFrame, stepHold);
        if (step == code)
        {
            return at;
        }
        previous = step;
    }
    return kEventNone;
}

float NiAnimationPlayer::PredictDeactivation(uint32_t code)
{
    if (IsLayerActive(code))
    {
        return LayerFadeEnd(code, SEQ_FADING_OUT);
    }
    if (code == m_uiPlayingCode)
    {
        return m_uiIncomingCode != ANIM_CODE_NONE && m_fClock <= m_fTransitionBegin ? m_fTransitionBegin
                                                                                    : kEventNone;
    }
    if (m_uiIncomingCode == ANIM_CODE_NONE || (code == m_uiIncomingCode && m_kChainQueue.empty()) ||
        !IsQueued(code))
    {
        return kEventNone;
    }
    const float start = m_fSourceTimeAtStart == kEventNone ? 0.0f : m_fSourceTimeAtStart;
    const NiAnimationSet::Transition* first = m_spSet->GetTransition(m_uiPlayingCode, m_uiIncomingCode);
    TransitionTiming timing;
    if (!ComputeTransitionTiming(m_uiPlayingCode, m_uiIncomingCode, first, start, start, timing) ||
        timing.m_fTimeToEnd == kEventNone)
    {
        return kEventNone;
    }
    float at = m_fTransitionBegin;
    float previousDest = timing.m_fDestFrame;
    float previousDuration = first->m_fDuration;
    uint32_t previous = m_uiIncomingCode;
    float hold = HoldEnd(previous, previousDest, m_kChainQueue.front().second);
    for (size_t i = 1; i < m_kChainQueue.size(); ++i)
    {
        const auto [step, stepHold] = m_kChainQueue[i];
        const NiAnimationSet::Transition* transition = m_spSet->GetTransition(previous, step);
        timing = TransitionTiming();
        if (!ComputeTransitionTiming(previous, step, transition, previousDest, hold, timing) ||
            timing.m_fTimeToEnd == kEventNone)
        {
            return kEventNone;
        }
        const float leaves = at + previousDuration + (timing.m_fSourceFrame - previousDest);
        if (previous == code)
        {
            return leaves;
        }
        at = leaves;
        previous = step;
        previousDest = timing.m_fDestFrame;
        previousDuration = transition->m_fDuration;
        hold = HoldEnd(step, previousDest, stepHold);
    }
    return kEventNone;
}

float NiAnimationPlayer::PredictTextKey(uint32_t code, NiTextKeyNameMatcher* matcher)
{
    if (matcher == nullptr)
    {
        return kEventNone;
    }
    if (IsLayerActive(code))
    {
        if (!KeepLayer(code))
        {
            return kEventNone;
        }
        NiControllerSequence* sequence = GetSequence(code);
        const float at = sequence->TimeOfTextKey(matcher, m_fClock);
        if (at == kEventNone || at < m_fClock ||
            (sequence->GetState() == SEQ_FADING_OUT && at > sequence->GetFadeEnd()))
        {
            return kEventNone;
        }
        return at;
    }
    if (code == m_uiPlayingCode && m_pkPlaying != nullptr)
    {
        const float at = m_pkPlaying->TimeOfTextKey(matcher, m_fClock);
        if (at == kEventNone || at < m_fClock)
        {
            return kEventNone;
        }
        // Reached right now at the end of the range: already reported when it came due.
        if (at == m_fClock && m_pkPlaying->FindTextKeyTime(matcher) == m_pkPlaying->GetEndKeyTime())
        {
            return kEventNone;
        }
        if (m_uiIncomingCode == ANIM_CODE_NONE)
        {
            return at;
        }
        return at > m_fTransitionBegin ? kEventNone : at;
    }
    if (m_uiIncomingCode == ANIM_CODE_NONE ||
        (code != m_uiIncomingCode && (m_kChainQueue.empty() || !IsQueued(code))))
    {
        return kEventNone;
    }
    const float start = m_fSourceTimeAtStart == kEventNone ? 0.0f : m_fSourceTimeAtStart;
    TransitionTiming timing;
    if (!ComputeTransitionTiming(m_uiPlayingCode, m_uiIncomingCode,
                                 m_spSet->GetTransition(m_uiPlayingCode, m_uiIncomingCode), start, start,
                                 timing) ||
        timing.m_fTimeToEnd == kEventNone)
    {
        return kEventNone;
    }
    float at = m_fTransitionFinish;
    uint32_t step = m_uiIncomingCode;
    float frame = timing.m_fDestFrame;
    float hold = m_kChainQueue.empty() ? 0.0f : HoldEnd(step, frame, m_kChainQueue.front().second);
    size_t index = 0;
    while (step != code)
    {
        if (++index >= m_kChainQueue.size())
        {
            return kEventNone;
        }
        const auto [following, followingHold] = m_kChainQueue[index];
        timing = TransitionTiming();
        if (!ComputeTransitionTiming(step, following, m_spSet->GetTransition(step, following), frame, hold,
                                     timing) ||
            timing.m_fTimeToEnd == kEventNone)
        {
            return kEventNone;
        }
        at += timing.m_fTimeToEnd;
        step = following;
        frame = timing.m_fDestFrame;
        hold = HoldEnd(step, frame, followingHold);
    }
    const NiControllerSequence* sequence = GetSequence(code);
    float key = sequence != nullptr ? sequence->FindTextKeyTime(matcher) : kEventNone;
    if (key == kEventNone)
    {
        return kEventNone;
    }
    const bool stepFollows = index + 1 < m_kChainQueue.size();
    if (stepFollows && key > hold)
    {
        return kEventNone;
    }
    key -= frame;
    if (key < 0.0f)
    {
        key += EventSequenceLength(sequence);
    }
    return key / sequence->GetFrequency() + at;
}

const NiAnimationSet::KeyPair* NiAnimationPlayer::ChooseKeyPair(uint32_t sourceCode,
                                                                const NiAnimationSet::Transition* transition,
                                                                float sourceTime, float& leave)
{
    leave = kEventNone;
    NiControllerSequence* source = GetSequence(sourceCode);
    if (transition == nullptr || source == nullptr || transition->m_kKeyPairs.empty() ||
        !transition->m_kKeyPairs.front().m_kSourceKey.Exists())
    {
        return nullptr;
    }
    leave = sourceTime;
    const float length = EventSequenceLength(source);
    float wrapped = sourceTime;
    if (sourceTime > source->GetEndKeyTime())
    {
        if (source->GetCycleType() == NiControllerSequence::CLAMP)
        {
            return nullptr;
        }
        if (length > 0.0f)
        {
            wrapped = sourceTime - std::floor(sourceTime / length) * length;
        }
    }
    const NiAnimationSet::KeyPair* chosen = nullptr;
    float best = FLT_MAX;
    for (const NiAnimationSet::KeyPair& pair : transition->m_kKeyPairs)
    {
        float delay = 0.0f;
        if (pair.m_kSourceKey.Exists())
        {
            const float key = source->FindTextKeyTime(pair.m_kSourceKey);
            if (key == kEventNone)
            {
                continue;
            }
            delay = key - wrapped;
            if (delay < 0.0f)
            {
                delay += length;
            }
        }
        if (chosen == nullptr || delay < best)
        {
            chosen = &pair;
            best = delay;
        }
    }
    // No pair can be reached: the player's blend begins at once, and so does the prediction.
    leave = chosen != nullptr ? sourceTime + best : sourceTime;
    return chosen;
}

bool NiAnimationPlayer::ComputeTransitionTiming(uint32_t sourceCode, uint32_t destCode,
                                                const NiAnimationSet::Transition* transition,
                                                float sourceStart, float sourceLeave,
                                                TransitionTiming& timing)
{
    NiControllerSequence* source = GetSequence(sourceCode);
    NiControllerSequence* dest = GetSequence(destCode);
    if (transition == nullptr || source == nullptr || dest == nullptr || source->GetFrequency() == 0.0f ||
        dest->GetFrequency() == 0.0f)
    {
        return false;
    }
    const float duration = transition->m_fDuration;
    const float destLength = EventSequenceLength(dest);
    const auto& pairs = transition->m_kKeyPairs;
    switch (transition->m_eType)
    {
    case NiAnimationSet::TRANSITION_BLEND:
        if (pairs.empty() || (pairs.size() == 1 && !pairs.front().m_kSourceKey.Exists()))
        {
            timing.m_fDestFrame = pairs.empty() ? dest->FindTextKeyTime(NiFixedString("start"))
                                                : dest->FindTextKeyTime(pairs.front().m_kDestKey);
            timing.m_fTimeToEnd = (sourceLeave - sourceStart) / source->GetFrequency() + duration;
            timing.m_fSourceFrame = sourceLeave;
        }
        else
        {
            float leave = kEventNone;
            const NiAnimationSet::KeyPair* pair = ChooseKeyPair(sourceCode, transition, sourceLeave, leave);
            // A first pair without a source key leaves at the source time.
            if (leave == kEventNone)
            {
                leave = sourceLeave;
            }
            timing.m_pkKeyPair = pair;
            if (pair == nullptr)
            {
                timing.m_fSourceFrame = source->GetEndKeyTime();
                timing.m_fDestFrame = dest->GetBeginKeyTime();
            }
            else
            {
                timing.m_fSourceFrame = source->FindTextKeyTime(EventKeyOrStart(pair->m_kSourceKey));
                timing.m_fDestFrame = dest->FindTextKeyTime(EventKeyOrStart(pair->m_kDestKey));
            }
            timing.m_fTimeToEnd = (leave - sourceStart) / source->GetFrequency() + duration;
        }
        return true;
    case NiAnimationSet::TRANSITION_MORPH:
    {
        timing.m_fSourceFrame = sourceLeave;
        timing.m_fTimeToEnd = (sourceLeave - sourceStart) / source->GetFrequency() + duration;
        const float matched =
            NiControllerSequence::MatchMorphTime(source, dest, sourceLeave / source->GetFrequency());
        const float advance = duration == NiAnimationSet::kDurationUntilEnd ? destLength - sourceStart
                                                                            : dest->GetFrequency() * duration;
        const float room = dest->GetEndKeyTime() - matched;
        float frame = matched + advance;
        if (advance > room && destLength > 0.0f)
        {
            frame -= std::ceil((advance - room) / destLength) * destLength;
        }
        timing.m_fDestFrame = frame;
        return true;
    }
    case NiAnimationSet::TRANSITION_CROSSFADE:
    {
        timing.m_fSourceFrame = sourceLeave;
        timing.m_fTimeToEnd = (sourceLeave - sourceStart) / source->GetFrequency() + duration;
        const float advance = dest->GetFrequency() * duration;
        if (advance <= destLength || destLength <= 0.0f)
        {
            timing.m_fDestFrame = advance;
        }
        else if (dest->GetCycleType() == NiControllerSequence::CLAMP)
        {
            timing.m_fDestFrame = destLength;
        }
        else
        {
            timing.m_fDestFrame = advance - (std::ceil(advance / destLength) - 1.0f) * destLength;
        }
        return true;
    }
    case NiAnimationSet::TRANSITION_CHAIN:
    {
        float total = 0.0f;
        float frame = source->GetBeginKeyTime();
        float hold = sourceLeave;
        uint32_t previous = sourceCode;
        for (const NiAnimationSet::ChainStep& step : transition->m_kChain)
        {
            ChainStepTiming record;
            if (!ComputeChainStepTiming(previous, step.m_uiEventCode, hold, frame, total, record))
            {
                return false;
            }
            timing.m_kChainSteps.push_back(record);
            const NiControllerSequence* stepSequence = GetSequence(step.m_uiEventCode);
            hold = step.m_fDuration == NiAnimationSet::kDurationUntilEnd
                       ? EventSequenceLength(stepSequence) - frame
                       : stepSequence->GetFrequency() * step.m_fDuration;
            previous = step.m_uiEventCode;
        }
        ChainStepTiming last;
        if (!ComputeChainStepTiming(previous, destCode, hold, frame, total, last))
        {
            return false;
        }
        timing.m_kChainSteps.push_back(last);
        // The frame is the destination's by now.
        timing.m_fChainTotal =
            dest->GetEndKeyTime() / dest->GetFrequency() - frame / dest->GetFrequency() + total;
        return true;
    }
    }
    return false;
}

bool NiAnimationPlayer::ComputeChainStepTiming(uint32_t sourceCode, uint32_t stepCode, float hold,
                                               float& frame, float& total, ChainStepTiming& step)
{
    const NiControllerSequence* source = GetSequence(sourceCode);
    const NiControllerSequence* dest = GetSequence(stepCode);
    const NiAnimationSet::Transition* transition = m_spSet->GetTransition(sourceCode, stepCode);
    // A chain met inside a chain has no timing of its own.
    if (source == nullptr || dest == nullptr || transition == nullptr ||
        transition->m_eType == NiAnimationSet::TRANSITION_CHAIN)
    {
        return false;
    }
    const float leave =
        hold != NiAnimationSet::kDurationUntilEnd ? frame + hold : std::max(source->GetEndKeyTime(), frame);
    TransitionTiming timing;
    if (!ComputeTransitionTiming(sourceCode, stepCode, transition, frame, leave, timing))
    {
        return false;
    }
    step.m_fStart = total;
    step.m_fSourceStartFrame = frame;
    step.m_kSourceName = source->GetName();
    step.m_kDestName = dest->GetName();
    step.m_pkTransition = transition;
    step.m_uiSourceCode = sourceCode;
    step.m_uiDestCode = stepCode;
    total += timing.m_fTimeToEnd;
    step.m_fTransitionEnd = total;
    step.m_fTransitionBegin = total - transition->m_fDuration;
    frame = timing.m_fDestFrame;
    return true;
}
