// The shell's side of the world objects' services: user options, war mode, cursor and window,
// and the login manager's account flags.
#pragma once

void InstallAppShellAccess();
void RemoveAppShellAccess();
