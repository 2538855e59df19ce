// Animation sequences: actions and aliases, frame numbering, rates and the lookups' use.
#include "world/definitions/QMAnimationSequence.h"

#include "world/definitions/AnimationSettings.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/QMAnimationChoreography.h"

#include <utility>

namespace
{

constexpr uint32_t kDirections = 8;
constexpr uint32_t kStoredDirections = 5;
constexpr uint32_t kFlyAction = 19;

} // namespace

QMAnimationSequence::QMAnimationSequence(uint32_t sequenceId, const DirectionOffsets& offsets)
    : m_sequenceId(sequenceId), m_offsets(offsets)
{
}

QMAnimationSequence::~QMAnimationSequence() = default;

uint32_t QMAnimationSequence::GetMemorySize() const
{
    size_t size = sizeof(*this) + m_name.size();
    for (const auto& [number, entry] : m_actions)
        size += sizeof(entry) + entry.name.size();
    return static_cast<uint32_t>(size);
}

uint32_t QMAnimationSequence::NextFrameNumber() const
{
    uint32_t next = 0;
    for (const auto& [number, entry] : m_actions)
    {
        if (entry.firstFrame == 0)
            continue;
        const uint32_t end = entry.firstFrame + entry.framesPerDirection * kStoredDirections;
        if (end > next)
            next = end;
    }
    return next != 0 ? next : 1;
}

bool QMAnimationSequence::IsDuplicate(uint32_t action) const
{
    auto found = m_actions.find(action);
    return found != m_actions.end() &&
           (found->second.framesPerDirection != 0 || found->second.aliasOf != SequenceAction::kPlain);
}

void QMAnimationSequence::NoteAction(uint32_t action)
{
    if (action > m_highestAction)
        m_highestAction = action;
}

void QMAnimationSequence::DefineAction(uint32_t action, uint32_t framesPerDirection,
                                       const DirectionOffsets& offsets, float frameRate, bool& ok)
{
    if (IsDuplicate(action))
    {
        ok = false;
        return;
    }
    SequenceAction entry;
    entry.action = action;
    entry.framesPerDirection = framesPerDirection;
    entry.frameRate = frameRate;
    entry.offsets = offsets;
    entry.firstFrame = NextFrameNumber();
    m_actions[action] = std::move(entry);
    NoteAction(action);
}

void QMAnimationSequence::AliasAction(uint32_t action, uint32_t aliasOf, bool& ok)
{
    if (IsDuplicate(action))
    {
        ok = false;
        return;
    }
    SequenceAction entry;
    entry.action = action;
    entry.aliasOf = aliasOf;
    m_actions[action] = std::move(entry);
    NoteAction(action);
}

void QMAnimationSequence::AddFrameEffects(uint32_t action, uint32_t frameIndex,
                                          std::shared_ptr<IQMEffectDefinitionCollection> effects)
{
    m_actions[action].frameEffects[frameIndex] = std::move(effects);
}

void QMAnimationSequence::FlagFrame(uint32_t action, uint32_t frameIndex)
{
    m_actions[action].flaggedFrames[frameIndex] = true;
}

void QMAnimationSequence::SetActionTiming(uint32_t action, std::shared_ptr<QMAnimationChoreography> timing)
{
    auto found = m_actions.find(action);
    if (found != m_actions.end())
        found->second.timing = std::move(timing);
}

std::shared_ptr<QMAnimationChoreography> QMAnimationSequence::GetActionTiming(uint32_t action) const
{
    const SequenceAction* entry = FindAction(ResolveAction(action));
    return entry != nullptr ? entry->timing : nullptr;
}

FrameSetLookup& QMAnimationSequence::GetOrCreateLookup(int8_t index, uint32_t defaultAction,
                                                       const FrameSetLookup* parent)
{
    auto& slot = m_lookups[index];
    if (!slot)
        slot = std::make_unique<FrameSetLookup>(parent, defaultAction);
    return *slot;
}

const SequenceAction* QMAnimationSequence::FindAction(uint32_t action) const
{
    auto found = m_actions.find(action);
    return found != m_actions.end() ? &found->second : nullptr;
}

uint32_t QMAnimationSequence::ResolveAction(uint32_t action) const
{
    if (const SequenceAction* entry = FindAction(action))
    {
        uint32_t target = entry->aliasOf;
        if (action == kFlyAction && !GetAnimationSettings().flyingAnimations)
            target = 0;
        if (target == SequenceAction::kPlain)
            return action;
        // Aliases are followed one step only.
        const SequenceAction* targetEntry = FindAction(target);
        if (targetEntry != nullptr && targetEntry->aliasOf == SequenceAction::kPlain)
            return target;
    }
    for (const auto& [number, entry] : m_actions)
        if (entry.aliasOf == SequenceAction::kPlain)
            return number;
    return kNoAction;
}

float QMAnimationSequence::GetFrameRate(uint32_t action) const
{
    const uint32_t resolved = ResolveAction(action);
    const SequenceAction* entry = FindAction(resolved);
    if (entry == nullptr)
        return kDefaultFrameRate;
    if (resolved >= 61 && resolved <= 63 && !GetAnimationSettings().flyingAnimations)
        if (const SequenceAction* ground = FindAction(resolved - 60))
            return ground->frameRate;
    return entry->frameRate;
}

FirstFrame QMAnimationSequence::GetFirstFrame(uint32_t action, uint32_t direction) const
{
    FirstFrame result;
    const uint32_t resolved = ResolveAction(action);
    const SequenceAction* entry = FindAction(resolved);
    if (entry == nullptr || direction >= kDirections)
        return result;
    result.mirrored = direction < 3;
    result.framesToPlay = entry->framesPerDirection;
    if (!GetAnimationSettings().idleAnimation && IsStandAction(resolved))
        result.framesToPlay = 1;
    const uint32_t stored = direction < 3 ? 6 - direction : direction;
    result.frame = entry->firstFrame + entry->framesPerDirection * (stored - 3);
    return result;
}

uint32_t QMAnimationSequence::GetFramesPerDirection(uint32_t action) const
{
    const SequenceAction* entry = FindAction(ResolveAction(action));
    return entry != nullptr ? entry->framesPerDirection : 0;
}

bool QMAnimationSequence::FindFrameNumber(uint32_t frameNumber, uint32_t& action, uint32_t& index) const
{
    for (const auto& [number, entry] : m_actions)
    {
        if (entry.aliasOf != SequenceAction::kPlain)
            continue;
        const uint64_t end =
            uint64_t{entry.firstFrame} + uint64_t{entry.framesPerDirection} * kStoredDirections;
        if (frameNumber >= entry.firstFrame && frameNumber < end)
        {
            action = number;
            index = frameNumber - entry.firstFrame + 1;
            return true;
        }
    }
    return false;
}

std::shared_ptr<IQMEffectDefinitionCollection> QMAnimationSequence::GetFrameEffects(uint32_t action,
                                                                                    uint32_t frameIndex)
{
    SequenceAction& entry = m_actions[action];
    auto found = entry.frameEffects.find(frameIndex);
    return found != entry.frameEffects.end() ? found->second : nullptr;
}

bool QMAnimationSequence::IsFrameFlagged(uint32_t action, uint32_t frameIndex)
{
    SequenceAction& entry = m_actions[action];
    auto found = entry.flaggedFrames.find(frameIndex);
    return found != entry.flaggedFrames.end() && found->second;
}

int32_t QMAnimationSequence::GetDirectionValue(uint32_t action, uint32_t direction,
                                               std::array<int32_t, 8> DirectionOffsets::*field)
{
    if (direction >= kDirections)
        return 0;
    return (m_actions[action].offsets.*field)[direction];
}

int32_t QMAnimationSequence::GetSmallOffsetX(uint32_t action, uint32_t direction)
{
    return GetDirectionValue(action, direction, &DirectionOffsets::smallX);
}

int32_t QMAnimationSequence::GetSmallOffsetY(uint32_t action, uint32_t direction)
{
    return GetDirectionValue(action, direction, &DirectionOffsets::smallY);
}

int32_t QMAnimationSequence::GetLargeOffsetX(uint32_t action, uint32_t direction)
{
    return GetDirectionValue(action, direction, &DirectionOffsets::largeX);
}

int32_t QMAnimationSequence::GetLargeOffsetY(uint32_t action, uint32_t direction)
{
    return GetDirectionValue(action, direction, &DirectionOffsets::largeY);
}

bool QMAnimationSequence::IsStandAction(uint32_t action) const
{
    for (const auto& [index, lookup] : m_lookups)
        if (lookup->IsStandValue(action))
            return true;
    return FrameSetLookup::GetEmpty().IsStandValue(action);
}

const FrameSetLookup& QMAnimationSequence::GetLookup(int8_t index) const
{
    auto found = m_lookups.find(index);
    return found != m_lookups.end() ? *found->second : FrameSetLookup::GetEmpty();
}

uint32_t QMAnimationSequence::MapSpellAction(uint32_t action) const
{
    if (action < 200 || action >= 270)
        return action;
    if (m_lookups.empty())
        return action < 210 ? 16 : 17;
    return GetLookup(1).ResolveAction(FrameSetLookup::kActionSpell, FrameSetLookup::kAnyVariant,
                                      static_cast<uint8_t>(action));
}
