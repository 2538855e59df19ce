// The SystemData variables through which the game and the Lua interface exchange the state that
// no mini-model owns, bound once at interface start before any interface script runs.
#pragma once

#include <cstdint>

class LuaScriptHost;

namespace qm_interface
{
// Binds every variable on the host in its order: the resolution tables from the shell's display
// modes, the bound table, SystemData.Events, the settings, the damage-number data and
// SystemData.FreeformInventory.Scale.
void CreateSystemDataVariables(LuaScriptHost& host);
// SystemData.Events: every named event the interface knows, also made known to the UI host.
void PublishEventIds(LuaScriptHost& host);
} // namespace qm_interface
