// What the waypoint manager needs around it: the world's facet and chunks, the followed objects,
// localized texts, the user folder, the display settings, the script variable, the mini-models
// and the game-view effects. The shell installs the implementation; the default answers as if no
// world, interface or settings existed.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMEffect;

namespace qm_waypoints
{
class QMWaypoint;

// One display mode's entry for a waypoint type: an icon (map modes) or an effect (game view).
struct WaypointDisplayEntry
{
    int32_t index = 0;
    bool shown = false;

    bool operator==(const WaypointDisplayEntry&) const = default;
};

// Indexed by waypoint type, then by display mode; kept with the user settings.
using WaypointDisplaySettings = std::vector<std::vector<WaypointDisplayEntry>>;

class IWaypointServices
{
public:
    virtual ~IWaypointServices() = default;
    // The facet the world shows; false while there is no world manager.
    virtual bool GetWorldFacet(int32_t& /*facet*/) { return false; }
    // True when the world manager holds the chunk with its loaded flag set.
    virtual bool IsChunkLoaded(uint32_t /*key*/) { return false; }
    // The followed object's cell position; false when no such object exists.
    virtual bool GetObjectPosition(uint64_t /*objectId*/, int32_t& /*x*/, int32_t& /*y*/, int8_t& /*z*/)
    {
        return false;
    }
    // The text of the id in the current language with its tokens replaced by the arguments.
    virtual std::u16string GetLocalizedName(uint32_t /*textId*/,
                                            const std::vector<std::u16string>& /*arguments*/)
    {
        return {};
    }
    virtual bool IsInPlayState() { return false; }
    // The folder of the user settings; empty when unknown.
    virtual std::string GetUserFolder() { return {}; }
    virtual WaypointDisplaySettings GetDisplaySettings() { return {}; }
    virtual void SetDisplaySettings(const WaypointDisplaySettings&) {}
    // SystemData.Waypoint.TypeIsCustomizable, one entry per type.
    virtual void SetTypeIsCustomizable(const std::vector<bool>&) {}
    // Whether the interface's mini-models exist.
    virtual bool HasMiniModels() { return false; }
    // Asks for the model instance to be published; a burst of asks for one instance is published
    // once (the shell's publishes at the frame's mini-model flush).
    virtual void RefreshMiniModel(uint32_t /*type*/, uint32_t /*id*/) {}
    // Starts the effect on the followed object or on a placeholder at the waypoint's place; null
    // when no carrier or effect could be made.
    virtual std::shared_ptr<IQMEffect> StartGameViewEffect(const QMWaypoint&, uint32_t /*effectId*/)
    {
        return {};
    }
    virtual void StopGameViewEffect(const std::shared_ptr<IQMEffect>&) {}
};

inline IWaypointServices& WaypointServices()
{
    return GetService<IWaypointServices>();
}

// The mini-model type numbers the manager refreshes.
constexpr uint32_t kRadarModel = 11;
constexpr uint32_t kWaypointListModel = 22;
constexpr uint32_t kWaypointModel = 23;
constexpr uint32_t kWaypointDisplayModel = 24;
} // namespace qm_waypoints
