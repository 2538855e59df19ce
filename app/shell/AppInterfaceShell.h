// The shell's side of the game interface: what the interface reads of the application (state,
// folders, screen size, display modes, settings, input, cursor, event processor), the interface's
// handlers as the input system sees them, and the settings' calls into the interface and the UI
// host. Installed before the interface starts, removed at shutdown.
#pragma once

void InstallAppInterfaceShell();
void RemoveAppInterfaceShell();
