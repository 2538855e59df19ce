// One table of an animation sequence that chooses the action to show for a stance, a movement
// kind or a requested action with a variant, falling back along a parent chain to a default.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class FrameSetLookup
{
public:
    // Stance values.
    static constexpr int8_t kStanceCombat = 0;
    static constexpr int8_t kStancePeace = 1;
    static constexpr int8_t kStanceMount = 2;
    static constexpr int8_t kStanceFly = 3;
    // Movement kinds.
    static constexpr uint8_t kMovementStand = 0;
    static constexpr uint8_t kMovementWalk = 1;
    static constexpr uint8_t kMovementRun = 2;
    // Requested action values (the rest of the vocabulary lies between these).
    static constexpr int8_t kActionAttack = 0;
    static constexpr int8_t kActionSpell = 11;
    static constexpr int8_t kActionSpawn = 15;
    static constexpr uint8_t kAnyVariant = 255;

    FrameSetLookup(const FrameSetLookup* parent, uint32_t defaultAction);
    FrameSetLookup(const FrameSetLookup&) = default;
    FrameSetLookup& operator=(const FrameSetLookup&) = default;
    virtual ~FrameSetLookup();

    // The one lookup without entries, parent or default (action 0) that stands in for a missing one.
    static const FrameSetLookup& GetEmpty();
    // The name of a requested action value ("attack" .. "spawn"), "unknown" for the rest.
    static const char* GetActionName(int32_t actionValue);

    uint32_t ResolveAction(int8_t actionValue, uint8_t variant, uint8_t pick) const;
    uint32_t ResolveMovement(uint8_t movementKind, bool useSecond) const;
    bool GetStanceAction(int8_t stance, uint32_t& action) const;
    bool IsStandValue(uint32_t action) const;
    bool ChainHasMovementValue(uint32_t action) const;

    // The animation code's names for the same look-ups: the movement kind's normal or alternate
    // action, the pick among a requested action's alternatives, the stance alias, whether any
    // movement pair of the chain lists the action, and this lookup's own stand pair.
    uint32_t GetAction(uint8_t key, bool alternate) const { return ResolveMovement(key, alternate); }
    uint32_t PickAction(int8_t key, uint8_t variant, uint8_t index) const
    {
        return ResolveAction(key, variant, index);
    }
    bool FindAlias(int8_t key, uint32_t& action) const { return GetStanceAction(key, action); }
    bool IsListedAction(uint32_t action) const { return ChainHasMovementValue(action); }
    bool IsIdleAction(uint32_t action) const { return IsStandValue(action); }

    // Filling, while the record is read; a repeated key overwrites.
    void SetStanceAction(int8_t stance, uint32_t action) { m_stanceActions[stance] = action; }
    void SetMovementActions(uint8_t kind, uint32_t first, uint32_t second)
    {
        m_movementActions[kind] = {first, second};
    }
    void SetActionAlternatives(int8_t actionValue, uint8_t variant, std::vector<uint32_t> actions)
    {
        m_actionAlternatives[{actionValue, variant}] = std::move(actions);
    }

    const FrameSetLookup* GetParent() const { return m_parent; }
    uint32_t GetDefaultAction() const { return m_defaultAction; }

private:
    std::map<int8_t, uint32_t> m_stanceActions;
    std::map<uint8_t, std::pair<uint32_t, uint32_t>> m_movementActions;
    std::map<std::pair<int8_t, uint8_t>, std::vector<uint32_t>> m_actionAlternatives;
    const FrameSetLookup* m_parent = nullptr;
    uint32_t m_defaultAction = 0;
};
