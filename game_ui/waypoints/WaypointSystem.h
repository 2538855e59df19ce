// The waypoint manager's life in the client: made and initialised when the object manager starts
// play (its messages bound, its script functions registered, its init data fetched), cleared and
// made again on the clear-world event, cleared and destroyed when play ends; and the object
// manager's and the mini-models' views of it.
#pragma once

#include <cstdint>
#include <memory>

namespace qm_waypoints
{
class QMWaypointManager;

// Any thread: null while no manager exists.
std::shared_ptr<QMWaypointManager> GetWaypointManager();

// Creates the manager when there is none (else clears it) and initialises it.
void StartWaypointSystem();
// Clears and destroys the manager; its messages are unbound.
void StopWaypointSystem();
// The clear-world event: Clear, then Initialize again, when the manager exists.
void ResetWaypointSystem();

// Installs the object manager's waypoint service and the waypoint mini-models' source.
void InstallWaypointSystem();
void RemoveWaypointSystem();
} // namespace qm_waypoints
