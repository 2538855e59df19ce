// Lookups over the waypoint tables; nothing is changed after the reader has built them.
#include "world/definitions/QMWaypointInitData.h"

namespace
{

// What one entry costs beside the asset itself; a type also pays for its place in the map.
constexpr uint32_t kWaypointTypeNodeCost = 32;

bool GetTableEntry(const std::vector<WaypointTableEntry>& table, uint32_t index, uint32_t& id,
                   uint32_t& nameId)
{
    if (index >= table.size())
        return false;
    id = table[index].id;
    nameId = table[index].nameId;
    return true;
}

} // namespace

uint32_t QMWaypointInitData::GetMemoryUsage() const
{
    return static_cast<uint32_t>(sizeof(QMWaypointInitData) +
                                 sizeof(WaypointTableEntry) * (m_icons.size() + m_effects.size()) +
                                 (sizeof(WaypointTypeEntry) + kWaypointTypeNodeCost) * m_types.size() +
                                 sizeof(FixedWaypoint) * m_waypoints.size());
}

uint32_t QMWaypointInitData::GetTypeNameId(uint32_t type) const
{
    const auto found = m_types.find(type);
    return found != m_types.end() ? found->second.nameId : 0;
}

bool QMWaypointInitData::IsUserType(uint32_t type) const
{
    const auto found = m_types.find(type);
    return found != m_types.end() && found->second.userType;
}

bool QMWaypointInitData::GetIcon(uint32_t index, uint32_t& iconId, uint32_t& nameId) const
{
    return GetTableEntry(m_icons, index, iconId, nameId);
}

bool QMWaypointInitData::GetEffect(uint32_t index, uint32_t& effectId, uint32_t& nameId) const
{
    return GetTableEntry(m_effects, index, effectId, nameId);
}

bool QMWaypointInitData::GetWaypoint(uint32_t index, WaypointPosition& position, uint8_t& facet,
                                     uint16_t& type, uint16_t& flags, uint32_t& nameId) const
{
    if (index >= m_waypoints.size())
        return false;
    const FixedWaypoint& waypoint = m_waypoints[index];
    position = waypoint.position;
    facet = waypoint.facet;
    type = waypoint.type;
    flags = waypoint.flags;
    nameId = waypoint.nameId;
    return true;
}

bool QMWaypointInitData::GetTypeDisplay(uint32_t type, uint32_t mode, uint32_t& displayIndex,
                                        uint8_t& displayed) const
{
    const auto found = m_types.find(type);
    if (found == m_types.end() || mode > kWaypointDisplayGameView)
        return false;
    displayIndex = found->second.displays[mode].displayIndex;
    displayed = found->second.displays[mode].displayed;
    return true;
}
