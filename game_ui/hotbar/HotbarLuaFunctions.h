// The hotbar's script functions: filling, clearing and running slots, their key bindings, the
// hotbars' registration and the static page of hotbar 1.
#pragma once

class LuaScriptHost;

namespace qm_hotbar
{
// Called once by the hotbar system's start-up.
void RegisterHotbarLuaFunctions(LuaScriptHost& host);
} // namespace qm_hotbar
