// The shell's side of the game interface: the neighbours it installs for the interface's life
// cycle (the game systems' data, the world's update and pick, the drag slot's parts), the interface's
// handlers as the input system sees them, and the settings' calls into the interface and the UI
// host. Installed before the interface starts, removed at shutdown.
#pragma once

void InstallAppInterfaceShell();
void RemoveAppInterfaceShell();
