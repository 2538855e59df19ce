// Fuzzes the waypoint messages 0xE5 and 0xE6 as received, cut anywhere, and the manager that
// takes them.
#include "game_ui/waypoints/QMWaypointManager.h"
#include "game_ui/waypoints/WaypointMessages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm_waypoints::QMWaypointManager manager;
    manager.Initialize(nullptr);
    const qm_waypoints::WaypointServerRecord record = qm_waypoints::ReadWaypointAddRecord(data, size);
    manager.OnAddWaypoint(record);
    manager.OnAddWaypoint(record);
    if (const qm_waypoints::QMWaypointPtr waypoint = manager.FindServerWaypoint(record.serial))
    {
        waypoint->GetName();
        waypoint->GetPosition();
    }
    manager.OnRemoveWaypoint(qm_waypoints::ReadWaypointRemoveSerial(data, size));
    return 0;
}
