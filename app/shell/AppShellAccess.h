// The shell's side of the world objects' services: user options, war mode, cursor and window.
#pragma once

void InstallAppShellAccess();
void RemoveAppShellAccess();
