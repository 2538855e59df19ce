// Fuzzes the user's waypoints file: its text parsed with every attribute checked, and what was
// read printed and parsed again.
#include "game_ui/waypoints/WaypointFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<qm_waypoints::UserWaypointEntry> entries;
    if (!qm_waypoints::ParseUserWaypoints(text, 8, entries))
        return 0;
    std::vector<qm_waypoints::UserWaypointEntry> again;
    qm_waypoints::ParseUserWaypoints(qm_waypoints::PrintUserWaypoints(entries), 8, again);
    return 0;
}
