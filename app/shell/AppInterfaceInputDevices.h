// The input system's side of the game interface: its devices and subscriptions, and the key
// bindings of the action mapper. Installed at start-up, removed at shutdown.
#pragma once

void InstallAppInterfaceInputDevices();
void RemoveAppInterfaceInputDevices();
