// The waypoint initialisation data as read from its record; it does not change once built.
#pragma once

#include "world/definitions/IQMWaypointInitData.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

struct WaypointTableEntry
{
    uint32_t id = 0;
    uint32_t nameId = 0;
};

struct WaypointTypeDisplay
{
    uint32_t displayIndex = 0;
    // Stored as read: any byte value.
    uint8_t displayed = 0;
};

struct WaypointTypeEntry
{
    uint32_t nameId = 0;
    bool userType = false;
    std::array<WaypointTypeDisplay, 3> displays{};
};

struct FixedWaypoint
{
    WaypointPosition position;
    uint8_t facet = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    uint32_t nameId = 0;
};

class QMWaypointInitData final : public IQMWaypointInitData
{
public:
    uint32_t GetMemoryUsage() const override;
    uint32_t GetTypeNameId(uint32_t type) const override;
    bool IsUserType(uint32_t type) const override;
    uint32_t GetIconCount() const override { return static_cast<uint32_t>(m_icons.size()); }
    bool GetIcon(uint32_t index, uint32_t& iconId, uint32_t& nameId) const override;
    uint32_t GetEffectCount() const override { return static_cast<uint32_t>(m_effects.size()); }
    bool GetEffect(uint32_t index, uint32_t& effectId, uint32_t& nameId) const override;
    uint32_t GetWaypointCount() const override { return static_cast<uint32_t>(m_waypoints.size()); }
    bool GetWaypoint(uint32_t index, WaypointPosition& position, uint8_t& facet, uint16_t& type,
                     uint16_t& flags, uint32_t& nameId) const override;
    uint32_t GetTypeCount() const override { return static_cast<uint32_t>(m_types.size()); }
    bool GetTypeDisplay(uint32_t type, uint32_t mode, uint32_t& displayIndex,
                        uint8_t& displayed) const override;

    // Filled by the reader, in record order.
    void AddIcon(const WaypointTableEntry& icon) { m_icons.push_back(icon); }
    void AddEffect(const WaypointTableEntry& effect) { m_effects.push_back(effect); }
    void SetType(uint32_t type, const WaypointTypeEntry& entry) { m_types[type] = entry; }
    void AddWaypoint(const FixedWaypoint& waypoint) { m_waypoints.push_back(waypoint); }

private:
    std::vector<WaypointTableEntry> m_icons;
    std::vector<WaypointTableEntry> m_effects;
    std::map<uint32_t, WaypointTypeEntry> m_types;
    std::vector<FixedWaypoint> m_waypoints;
};
