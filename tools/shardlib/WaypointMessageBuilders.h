// The server's waypoint messages: add or update (0xE5) and remove (0xE6), whole messages with the
// id first, numbers big-endian and the name arguments little-endian UTF-16, each ended by a 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShardWaypoint
{
    uint32_t serial = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint8_t facet = 0;
    uint16_t type = 0;
    // Bit 0: the waypoint stays where it is put instead of following the object of its serial.
    uint16_t flags = 0;
    uint32_t nameId = 0;
    std::vector<std::u16string> arguments;
};

std::vector<uint8_t> BuildWaypointAddMessage(const ShardWaypoint& waypoint);
std::vector<uint8_t> BuildWaypointRemoveMessage(uint32_t serial);
