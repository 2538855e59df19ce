// What the waypoint manager reads of the waypoint initialisation data (asset type 21): the icon
// and effect tables, the waypoint types with their three display modes, and the fixed waypoints.
#pragma once

#include "files/assets/IAsset.h"

#include <cstdint>

struct WaypointPosition
{
    uint32_t x = 0;
    uint32_t y = 0;
    int32_t z = 0;

    bool operator==(const WaypointPosition&) const = default;
};

// The display modes of a waypoint type.
enum WaypointDisplayMode : uint32_t
{
    kWaypointDisplayAtlas = 0,
    kWaypointDisplayRadar = 1,
    // Its display index selects an entry of the effect table; the others select icons.
    kWaypointDisplayGameView = 2,
};

class IQMWaypointInitData : public IAsset
{
public:
    // Its own size plus a fixed amount per icon, effect, type and fixed waypoint.
    virtual uint32_t GetMemoryUsage() const = 0;
    uint32_t GetMemorySize() const override { return GetMemoryUsage(); }

    // 0 when the type has no entry.
    virtual uint32_t GetTypeNameId(uint32_t type) const = 0;
    // False when the type has no entry.
    virtual bool IsUserType(uint32_t type) const = 0;
    virtual uint32_t GetIconCount() const = 0;
    // False (outputs untouched) for an index not below the count.
    virtual bool GetIcon(uint32_t index, uint32_t& iconId, uint32_t& nameId) const = 0;
    virtual uint32_t GetEffectCount() const = 0;
    virtual bool GetEffect(uint32_t index, uint32_t& effectId, uint32_t& nameId) const = 0;
    virtual uint32_t GetWaypointCount() const = 0;
    virtual bool GetWaypoint(uint32_t index, WaypointPosition& position, uint8_t& facet, uint16_t& type,
                             uint16_t& flags, uint32_t& nameId) const = 0;
    virtual uint32_t GetTypeCount() const = 0;
    // False (outputs untouched) when the type has no entry or the mode is above 2.
    virtual bool GetTypeDisplay(uint32_t type, uint32_t mode, uint32_t& displayIndex,
                                uint8_t& displayed) const = 0;
};
