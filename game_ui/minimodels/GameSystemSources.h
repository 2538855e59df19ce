// What the buff, party, house, waypoint, highlight and carried-quantity models read from the game
// systems that keep that state. The buff store and the party and pet lists are read directly
// (game/systems); the housing system, the waypoint manager, the gump manager's highlight request
// and the object-type tracker sit above this folder and install their side here. An absent source
// answers as the subsystem not existing: no housing system, no waypoints, no pending highlight,
// nothing carried. Main thread only unless a member says otherwise.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm_minimodels
{
// The housing system: the last house-info change (0xBF sub-command 0x2F), the house under
// customisation and the eyedropper's pick.
class IMiniModelHousing
{
public:
    virtual ~IMiniModelHousing() = default;
    virtual void GetHouseInfoChange(uint32_t& userId, uint32_t& houseId, uint16_t& command,
                                    uint32_t& value) = 0;
    virtual uint32_t GetComponentCount() = 0;
    virtual uint32_t GetFixtureCount() = 0;
    virtual int32_t GetNumberOfStories() = 0;
    virtual void GetMaxComponentsAndFixtures(uint32_t& maxComponents, uint32_t& maxFixtures) = 0;
    // Fills the picked tile and its catalogue group and category indexes (-1 each when the
    // catalogue misses); whether the tile was found in the catalogue.
    virtual bool GetEyedropperPick(uint32_t& tileId, int32_t& tileType, int32_t& group, int32_t& category,
                                   bool& isMulti) = 0;
};

// One listed waypoint as the map shows it: its name and its current place (the followed
// object's while that object exists).
struct MiniModelWaypoint
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint8_t facet = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    std::u16string name;
};

// One waypoint type's entry of a display mode's table.
struct WaypointTypeDisplay
{
    int32_t displayIndex = 0;
    bool isDisplayed = false;
};

// The display modes of the waypoint manager.
constexpr uint32_t kWaypointDisplayModeCount = 3;

class IMiniModelWaypoints
{
public:
    virtual ~IMiniModelWaypoints() = default;
    // The length of the map list, read under the manager's lock (any thread may change it).
    virtual size_t GetListedWaypointCount() = 0;
    // The waypoint at a 0-based map-list position; false when there is none.
    virtual bool GetListedWaypoint(uint32_t position, MiniModelWaypoint& waypoint) = 0;
    // The facet the UI chose for the map; negative when none is chosen.
    virtual int32_t GetMapFacet() = 0;
    // 0 atlas, 1 radar (the map's mode).
    virtual uint32_t GetDisplayMode() = 0;
    // The mode's table, waypoint type to its entry (mode below kWaypointDisplayModeCount).
    virtual std::map<uint16_t, WaypointTypeDisplay> GetDisplayTable(uint32_t mode) = 0;
    virtual std::vector<uint32_t> GetIconIds() = 0;
    // Localized-string ids; the type names from type 1 on.
    virtual std::vector<uint32_t> GetIconNameIds() = 0;
    virtual std::vector<uint32_t> GetEffectNameIds() = 0;
    virtual std::vector<uint32_t> GetTypeNameIds() = 0;
};

// The gump manager's highlight request (message 0xE9).
class IMiniModelHighlight
{
public:
    virtual ~IMiniModelHighlight() = default;
    // When a request is pending: its window name and duration in seconds, and the request is no
    // longer pending; false otherwise.
    virtual bool TakePendingHighlight(std::string& windowName, float& seconds) = 0;
};

// The object-type tracker: what the player carries per type and hue (key = type << 16 | hue).
class IMiniModelObjectTypes
{
public:
    virtual ~IMiniModelObjectTypes() = default;
    // 1 when the player wears an item of that type and hue, plus the amounts of every tracked
    // carried object of that type and hue.
    virtual uint32_t GetQuantity(uint32_t key) = 0;
    // An object of that type and hue whose name represents them; 0 for none.
    virtual uint64_t GetRepresentativeObject(uint32_t key) = 0;
};

struct GameSystemSources
{
    IMiniModelHousing* housing = nullptr;
    IMiniModelWaypoints* waypoints = nullptr;
    IMiniModelHighlight* highlight = nullptr;
    IMiniModelObjectTypes* objectTypes = nullptr;
};

void SetGameSystemSources(const GameSystemSources& sources);
const GameSystemSources& GetGameSystemSources();
} // namespace qm_minimodels
