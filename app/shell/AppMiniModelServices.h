// The mini-models' side of the world objects and the object manager: their pushes and the
// mobile-status registration query reach the mini-model table.
#pragma once

void InstallAppMiniModelServices();
void RemoveAppMiniModelServices();
