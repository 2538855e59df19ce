// Action choice through frame-set lookups and their parent chains.
#include "world/definitions/FrameSetLookup.h"

#include "world/definitions/AnimationSettings.h"

namespace
{

constexpr const char* kActionNames[] = {
    "attack", "parry",   "block", "die",   "impact",       "fidget",     "eat",     "emote",
    "alert",  "takeoff", "land",  "spell", "start combat", "end combat", "pillage", "spawn"};

} // namespace

FrameSetLookup::FrameSetLookup(const FrameSetLookup* parent, uint32_t defaultAction)
    : m_parent(parent), m_defaultAction(defaultAction)
{
}

FrameSetLookup::~FrameSetLookup() = default;

const FrameSetLookup& FrameSetLookup::GetEmpty()
{
    static const FrameSetLookup empty(nullptr, 0);
    return empty;
}

const char* FrameSetLookup::GetActionName(int32_t actionValue)
{
    if (actionValue < 0 || actionValue > kActionSpawn)
        return "unknown";
    return kActionNames[actionValue];
}

uint32_t FrameSetLookup::ResolveAction(int8_t actionValue, uint8_t variant, uint8_t pick) const
{
    const uint32_t restriction = GetAnimationSettings().frameSetRestriction;
    if (restriction == 0)
    {
        variant = kAnyVariant;
        pick = 0;
    }
    else if (restriction == 1)
    {
        pick = 0;
    }
    const FrameSetLookup* lookup = this;
    while (true)
    {
        auto found = lookup->m_actionAlternatives.find({actionValue, variant});
        if (found == lookup->m_actionAlternatives.end())
            found = lookup->m_actionAlternatives.find({actionValue, kAnyVariant});
        if (found != lookup->m_actionAlternatives.end() && !found->second.empty())
            return found->second[pick % found->second.size()];
        if (lookup->m_parent == nullptr)
            return lookup->m_defaultAction;
        lookup = lookup->m_parent;
    }
}

uint32_t FrameSetLookup::ResolveMovement(uint8_t movementKind, bool useSecond) const
{
    const FrameSetLookup* lookup = this;
    while (true)
    {
        auto found = lookup->m_movementActions.find(movementKind);
        if (found != lookup->m_movementActions.end())
            return useSecond ? found->second.second : found->second.first;
        if (lookup->m_parent == nullptr)
            return lookup->m_defaultAction;
        lookup = lookup->m_parent;
    }
}

bool FrameSetLookup::GetStanceAction(int8_t stance, uint32_t& action) const
{
    if (GetAnimationSettings().frameSetRestriction > 2)
        return false;
    for (const FrameSetLookup* lookup = this; lookup != nullptr; lookup = lookup->m_parent)
    {
        auto found = lookup->m_stanceActions.find(stance);
        if (found != lookup->m_stanceActions.end())
        {
            action = found->second;
            return true;
        }
    }
    return false;
}

bool FrameSetLookup::IsStandValue(uint32_t action) const
{
    auto found = m_movementActions.find(kMovementStand);
    return found != m_movementActions.end() &&
           (found->second.first == action || found->second.second == action);
}

bool FrameSetLookup::ChainHasMovementValue(uint32_t action) const
{
    for (const FrameSetLookup* lookup = this; lookup != nullptr; lookup = lookup->m_parent)
        for (const auto& [kind, actions] : lookup->m_movementActions)
            if (actions.first == action || actions.second == action)
                return true;
    return false;
}
