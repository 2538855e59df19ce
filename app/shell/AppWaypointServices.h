// The shell's side of the waypoints: the world, the followed objects, the texts, the user folder
// and settings, the script variable, the mini-models and the game-view effects the waypoint
// manager asks for, and the manager's life with the object manager.
#pragma once

void InstallAppWaypointServices();
void RemoveAppWaypointServices();
