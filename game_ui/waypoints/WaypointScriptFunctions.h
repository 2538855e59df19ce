// The waypoints' eight script functions (QMGetWaypointInfo, QMCreateUserWaypoint and the rest)
// over the manager that registered them; they answer nothing while no manager exists.
#pragma once

class LuaScriptHost;

namespace qm_waypoints
{
class QMWaypointManager;

// The manager the functions act on; null detaches them.
void SetScriptWaypointManager(QMWaypointManager* manager);
QMWaypointManager* GetScriptWaypointManager();
void RegisterWaypointScriptFunctions(LuaScriptHost& host);
} // namespace qm_waypoints
