// The user's waypoints file ("waypoints.xml"): its text read into checked entries and entries
// printed back.
#pragma once

#include "game_ui/waypoints/QMWaypoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm_waypoints
{
struct UserWaypointEntry
{
    WaypointCell cell;
    uint8_t facet = 0;
    uint16_t type = 0;
    std::u16string name;

    bool operator==(const UserWaypointEntry&) const = default;
};

// A read name keeps at most this many UTF-16 units, cut before a split character.
constexpr size_t kMaxWaypointNameUnits = 255;

extern const char kWaypointFileName[];

// The entries of the file's text in document order; an entry with a missing or malformed
// attribute, a facet not in the world, a cell outside its facet or a type not below typeCount is
// skipped. False (no entries) when the text does not parse.
bool ParseUserWaypoints(const std::string& text, uint32_t typeCount, std::vector<UserWaypointEntry>& entries);
std::string PrintUserWaypoints(const std::vector<UserWaypointEntry>& entries);
} // namespace qm_waypoints
