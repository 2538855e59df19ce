// The shell's side of the containers: the two container script functions on the interface's
// script host, and the character settings' view of the player, the backpack and the open
// containers (saved at logout, reopened at login).
#pragma once

class LuaScriptHost;

// Registers "IsInPlayerBackPack" and "GetParentContainer"; nothing without a host.
void RegisterContainerScriptFunctions(LuaScriptHost* host);

void InstallAppContainerServices();
void RemoveAppContainerServices();
