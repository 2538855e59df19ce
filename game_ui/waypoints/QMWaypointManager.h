// The waypoints of play: predefined ones from the init data, the server's and the user's, which
// of them the map and the game view show, and the user's file.
#pragma once

#include "game_ui/waypoints/QMWaypoint.h"
#include "game_ui/waypoints/WaypointServices.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class IQMWaypointInitData;

namespace qm_waypoints
{
constexpr uint32_t kAtlasMode = 0;
constexpr uint32_t kRadarMode = 1;
constexpr uint32_t kGameViewMode = 2;
constexpr uint32_t kIllegalMode = 3;
constexpr uint32_t kDisplayModeCount = 3;

// "ATLAS", "RADAR" and "GAMEVIEW" in any case give 0, 1 and 2; anything else 3.
uint32_t ParseWaypointDisplayMode(const std::string& name);
const char* GetWaypointDisplayModeName(uint32_t mode);

class QMWaypointManager
{
public:
    static constexpr int32_t kNoFacetOverride = -1;
    // Chunk loads let a visibility pass run at most once per this many milliseconds of frames.
    static constexpr uint32_t kChunkPassInterval = 2000;
    // Server waypoints kept at most, far above what a server marks at once; adds of new serials
    // beyond it are dropped (updates of kept ones still apply).
    static constexpr size_t kMaxServerWaypoints = 4096;

    QMWaypointManager() = default;
    ~QMWaypointManager();
    QMWaypointManager(const QMWaypointManager&) = delete;
    QMWaypointManager& operator=(const QMWaypointManager&) = delete;

    // Becomes the script functions' manager, takes the init data (null when its request failed),
    // publishes the customizable types, reads the user's file and, with the interface up, runs a
    // first pass.
    void Initialize(const IQMWaypointInitData* initData);
    // Drops every waypoint and the init data's tables; the display map, mode, facet override and
    // chunk queue stay.
    void Clear();
    void Update(uint32_t elapsedMs);
    // Any thread.
    void QueueLoadedChunk(uint32_t key);

    // A new or updated server waypoint, and a removed one, change the lists for that waypoint
    // alone: no pass over every waypoint runs for one message.
    void OnAddWaypoint(const WaypointServerRecord& record);
    void OnRemoveWaypoint(uint32_t serial);
    size_t GetServerWaypointCount();
    // Passes over every waypoint run so far.
    uint64_t GetVisibilityPassCount();

    bool IsVisible(const QMWaypoint& waypoint, uint32_t mode);
    void UpdateVisibility();
    // The effect id of the type's game-view entry; false without one.
    bool GetGameViewEffectId(uint16_t type, uint32_t& effectId);
    bool IsTypeCustomizable(uint32_t type);

    // Stores under the first free key and places it in the lists; the 0-based place in the map
    // list or -1.
    int32_t AddUserWaypoint(const QMWaypointPtr& waypoint);
    QMWaypointPtr FindServerWaypoint(uint32_t serial);
    // A world object was created or replaced: the server waypoint following its serial moves its
    // effect onto it.
    void OnObjectPlaced(uint32_t serial);
    QMWaypointPtr GetListedWaypoint(uint32_t position);
    size_t GetListedWaypointCount();
    size_t GetGameViewWaypointCount();
    // The mode's name and its entries by waypoint type.
    std::string GetModeDisplayInfo(uint32_t mode, std::map<uint32_t, WaypointDisplayEntry>& entries);

    // False for a mode name other than the three.
    bool SetTypeDisplayInfo(uint32_t type, const std::string& modeName, int32_t index, bool shown);
    // False for a mode name other than the two map modes.
    bool SetDisplayMode(const std::string& modeName);
    void SetMapFacet(int32_t facet);
    void ResetMapFacet();
    // Removes the listed waypoint from the lists and, when it is a local one, from the manager;
    // whether a local one was removed.
    bool DeleteListedWaypoint(const QMWaypointPtr& waypoint);

    void LoadUserWaypoints();
    void SaveUserWaypoints();

    uint32_t GetDisplayMode();
    int32_t GetFacetOverride();
    std::vector<uint32_t> GetIconIds();
    std::vector<uint32_t> GetIconNameIds();
    std::vector<uint32_t> GetEffectIds();
    std::vector<uint32_t> GetEffectNameIds();
    std::vector<uint32_t> GetTypeNameIds();
    size_t GetLocalWaypointCount();

private:
    // The facet the map shows; false while there is no world.
    bool GetMapFacet(int32_t& facet);
    void RemoveFromLists(const QMWaypointPtr& waypoint);
    void UpdateWaypointVisibility(const QMWaypointPtr& waypoint);
    bool HasGameViewWaypointInChunk(int32_t x, int32_t y);
    std::string GetUserWaypointPath();
    void RefreshMiniModel(uint32_t type, uint32_t id);

    std::vector<uint32_t> m_iconNameIds;
    std::vector<uint32_t> m_iconIds;
    std::vector<uint32_t> m_effectNameIds;
    std::vector<uint32_t> m_effectIds;
    std::vector<uint32_t> m_typeNameIds;
    std::vector<bool> m_customizable;
    std::map<uint32_t, std::map<uint32_t, WaypointDisplayEntry>> m_displayMap;
    std::map<uint32_t, QMWaypointPtr> m_localWaypoints;
    std::map<uint32_t, QMWaypointPtr> m_serverWaypoints;
    std::vector<QMWaypointPtr> m_mapList;
    std::vector<QMWaypointPtr> m_gameViewList;
    uint32_t m_displayMode = kRadarMode;
    int32_t m_facetOverride = kNoFacetOverride;
    std::deque<uint32_t> m_loadedChunks;
    // Re-entrant: a pass shows effects, which ask for the effect id under the same lock. Taken
    // before the object manager's.
    std::recursive_mutex m_lock;
    uint32_t m_elapsedMs = 0;
    bool m_refreshNeeded = false;
    uint64_t m_passes = 0;
};
} // namespace qm_waypoints
