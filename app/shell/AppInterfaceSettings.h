// The user settings' side of the game interface: what it reads, publishes and applies of them.
// Installed at start-up, removed at shutdown.
#pragma once

void InstallAppInterfaceSettings();
void RemoveAppInterfaceSettings();
