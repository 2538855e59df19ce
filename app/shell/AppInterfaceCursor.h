// The application's mouse cursor as the game interface moves and reads it. Installed at start-up,
// removed at shutdown.
#pragma once

void InstallAppInterfaceCursor();
void RemoveAppInterfaceCursor();
