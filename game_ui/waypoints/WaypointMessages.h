// The server's waypoint messages: 0xE5 adds or updates a waypoint, 0xE6 removes one.
#pragma once

#include "game_ui/waypoints/QMWaypoint.h"

#include <cstddef>
#include <cstdint>

namespace qm_waypoints
{
constexpr uint8_t kAddWaypointMessage = 0xE5;
constexpr uint8_t kRemoveWaypointMessage = 0xE6;

// The whole message, id and length included; fields past its end read as 0, and the name
// arguments (little-endian UTF-16, each ended by a 0 character or the message's end) stop at
// the last whole character.
WaypointServerRecord ReadWaypointAddRecord(const uint8_t* data, size_t size);
// The serial of a whole 0xE6 message; 0 when it is cut short.
uint32_t ReadWaypointRemoveSerial(const uint8_t* data, size_t size);
} // namespace qm_waypoints
