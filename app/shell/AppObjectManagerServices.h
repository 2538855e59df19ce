// The shell's side of the object manager's services: the user's animation settings.
#pragma once

void InstallAppObjectManagerServices();
void RemoveAppObjectManagerServices();
