// The family of the spell, skill, ability, item, kind-of-item, virtue, repeat, bandage, delay,
// equipment and resource actions: their rows of the type table and their script functions.
#pragma once

#include "game_ui/actions/UserActionFamily.h"

namespace qm_actions
{
class ActingActionFamily final : public UserActionFamily
{
public:
    std::vector<UserActionFactoryRow> MakeFactories() const override;
    void RegisterLuaFunctions(UserActionScriptGroup group, LuaScriptHost& host) const override;
};
const UserActionFamily& GetActingActionFamily();

// The resource kinds the target-by-resource scripts name, published as SystemData.UserAction.
struct ResourceConstant
{
    const char* name;
    int32_t value;
};
constexpr ResourceConstant kResourceConstants[] = {
    {"ERESOURCE_ORE", 0},          {"ERESOURCE_SAND", 1},  {"ERESOURCE_WOOD", 2}, {"ERESOURCE_GRAVE", 3},
    {"ERESOURCE_RED_MUSHROOM", 4}, {"ERESOURCE_WATER", 5}, {"ERESOURCE_LAVA", 6},
};
} // namespace qm_actions
