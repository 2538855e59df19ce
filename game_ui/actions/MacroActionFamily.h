// The family of the macro actions: the factories of macros and macro references and the script
// functions with which the macro editor reads and edits a macro.
#pragma once

#include "game_ui/actions/UserActionFamily.h"

namespace qm_actions
{
class MacroActionFamily final : public UserActionFamily
{
public:
    std::vector<UserActionFactoryRow> MakeFactories() const override;
    void RegisterLuaFunctions(UserActionScriptGroup group, LuaScriptHost& host) const override;
};
const UserActionFamily& GetMacroActionFamily();
} // namespace qm_actions
