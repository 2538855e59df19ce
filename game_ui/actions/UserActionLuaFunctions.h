// The script functions of the user actions: the twelve accessors that read and change the common
// fields of any action (named by hotbar id, item index and step index), then every family's
// functions in their group order.
#pragma once

class LuaScriptHost;

namespace qm_actions
{
// Called once by the registry's Initialize.
void RegisterUserActionLuaFunctions(LuaScriptHost& host);
} // namespace qm_actions
