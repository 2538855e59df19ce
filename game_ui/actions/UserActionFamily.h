// A family of user actions: the part of the game that brings some rows of the type table (their
// factories), the script functions that create and edit its actions, and what it loads at start.
// The registry's Initialize plugs in every family of GetUserActionFamilies(). To add a family:
// derive from UserActionFamily, answer the three operations, and list the family in
// UserActionFamilies.cpp (game_ui/README.md says more).
#pragma once

#include "game_ui/actions/QMUserActionFactory.h"

#include <cstdint>
#include <utility>
#include <vector>

class LuaScriptHost;

namespace qm_actions
{
// The places of the user-action script functions in their registration order; the accessors of
// every action come first and are the registry's own.
enum class UserActionScriptGroup : int32_t
{
    kUseItem,          // "UserActionUseItem"
    kCastSpell,        // "UserActionCastSpell", "UserActionCastSpellOnId"
    kUseSkill,         // "UserActionUseSkill", "UserActionIsSkillAvalible"
    kSpeech,           // the speech family
    kDelay,            // "UserActionDelayGetDelay", "UserActionDelaySetDelay"
    kEquipItems,       // the five EquipItems functions
    kSlots,            // "UserActionAddSlot", "UserActionRemoveSlot", "UserActionFindSlot", ...
    kToggleWarMode,    // "UserActionToggleWarMode"
    kInvokeVirtue,     // "UserActionInvokeVirtue"
    kMacro,            // the macro family
    kArmDisarm,        // "UserActionArmDisarmSelectSlot", "UserActionArmDisarmGetSlotNumber"
    kUseObjectType,    // the use-by-object-type family
    kTargetByResource, // the eight TargetByResource functions and the resource numbers
    kAbilities,        // "UserActionUseWeaponAbility", "UserActionUseRacialAbility"
};
constexpr int32_t kUserActionScriptGroupCount = 14;

// One row a family brings: the type id (a row of the type table) and its factory.
using UserActionFactoryRow = std::pair<int32_t, UserActionFactoryPtr>;

class UserActionFamily
{
public:
    virtual ~UserActionFamily() = default;
    // The factories of the family's rows; a later family's factory for the same id replaces an
    // earlier one. Factories of ids outside the table, or named otherwise than the table names
    // them, are refused.
    virtual std::vector<UserActionFactoryRow> MakeFactories() const { return {}; }
    // Registers the family's functions of that group (called once per group, in group order).
    virtual void RegisterLuaFunctions(UserActionScriptGroup /*group*/, LuaScriptHost& /*host*/) const {}
    // Loads what the family reads at start (the speech keyword table), after every family's
    // functions are registered.
    virtual void Load() const {}
};

// The families a registry plugs in at Initialize: the game's own (UserActionFamilies.cpp), then
// those added at run time, in order.
std::vector<const UserActionFamily*> GetUserActionFamilies();
// A family for the registries initialised from now on until it is removed (a test's own family).
// Main thread.
void AddUserActionFamily(const UserActionFamily* family);
void RemoveUserActionFamily(const UserActionFamily* family);
} // namespace qm_actions
