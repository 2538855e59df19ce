// Building the server's waypoint messages.
#include "tools/shardlib/WaypointMessageBuilders.h"

#include "tools/shardlib/WorldMessages.h"

std::vector<uint8_t> BuildWaypointAddMessage(const ShardWaypoint& waypoint)
{
    BigEndianWriter body;
    body.U32(waypoint.serial)
        .U16(waypoint.x)
        .U16(waypoint.y)
        .U8(static_cast<uint8_t>(waypoint.z))
        .U8(waypoint.facet)
        .U16(waypoint.type)
        .U16(waypoint.flags)
        .U32(waypoint.nameId);
    for (const std::u16string& argument : waypoint.arguments)
    {
        for (const char16_t unit : argument)
            body.U8(unit & 0xFF).U8(unit >> 8);
        body.U16(0);
    }
    return FrameMessage(0xE5, body.bytes, true);
}

std::vector<uint8_t> BuildWaypointRemoveMessage(uint32_t serial)
{
    return FrameMessage(0xE6, BigEndianWriter().U32(serial).bytes, false);
}
