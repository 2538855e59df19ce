// The application's side of the game interface: its state, run flag, folders, event processor,
// script reader, window and version. Installed at start-up, removed at shutdown.
#pragma once

void InstallAppInterfaceApplication();
void RemoveAppInterfaceApplication();
