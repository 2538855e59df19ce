// The shell's side of the world manager's services: the house-contents setting and the events
// it raises (the centre move, the facet change that the world viewer listens for).
#pragma once

void InstallAppWorldDataServices();
void RemoveAppWorldDataServices();
