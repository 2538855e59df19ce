// The waypoint manager: its three populations, the visibility passes that keep the map and
// game-view lists, and the user's file.
#include "game_ui/waypoints/QMWaypointManager.h"

#include "game_ui/waypoints/WaypointFile.h"
#include "game_ui/waypoints/WaypointScriptFunctions.h"
#include "world/data/WorldCoordinates.h"
#include "world/definitions/IQMWaypointInitData.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <strings.h>

namespace qm_waypoints
{
namespace
{
const char* const kWaypointModeNames[] = {"ATLAS", "RADAR", "GAMEVIEW"};

void EraseFirst(std::vector<QMWaypointPtr>& list, const QMWaypointPtr& waypoint)
{
    const auto found = std::find(list.begin(), list.end(), waypoint);
    if (found != list.end())
        list.erase(found);
}
} // namespace

uint32_t ParseWaypointDisplayMode(const std::string& name)
{
    for (uint32_t mode = 0; mode < kDisplayModeCount; ++mode)
        if (strcasecmp(name.c_str(), kWaypointModeNames[mode]) == 0)
            return mode;
    return kIllegalMode;
}

const char* GetWaypointDisplayModeName(uint32_t mode)
{
    return mode < kDisplayModeCount ? kWaypointModeNames[mode] : "illegalDisplayMode";
}

QMWaypointManager::~QMWaypointManager()
{
    if (GetScriptWaypointManager() == this)
        SetScriptWaypointManager(nullptr);
    Clear();
}

void QMWaypointManager::Initialize(const IQMWaypointInitData* initData)
{
    IWaypointServices& services = WaypointServices();
    SetScriptWaypointManager(this);
    if (initData != nullptr)
    {
        const std::lock_guard lock(m_lock);
        for (uint32_t i = 0; i < initData->GetIconCount(); ++i)
        {
            uint32_t iconId = 0;
            uint32_t nameId = 0;
            if (!initData->GetIcon(i, iconId, nameId))
                iconId = nameId = 0;
            m_iconNameIds.push_back(nameId);
            m_iconIds.push_back(iconId);
        }
        for (uint32_t i = 0; i < initData->GetEffectCount(); ++i)
        {
            uint32_t effectId = 0;
            uint32_t nameId = 0;
            if (!initData->GetEffect(i, effectId, nameId))
                effectId = nameId = 0;
            m_effectNameIds.push_back(nameId);
            m_effectIds.push_back(effectId);
        }
        for (uint32_t i = 0; i < initData->GetWaypointCount(); ++i)
        {
            WaypointPosition position;
            uint8_t facet = 0;
            uint16_t type = 0;
            uint16_t flags = 0;
            uint32_t nameId = 0;
            if (!initData->GetWaypoint(i, position, facet, type, flags, nameId))
                continue;
            const WaypointCell cell{static_cast<int32_t>(position.x), static_cast<int32_t>(position.y),
                                    static_cast<int8_t>(position.z)};
            m_localWaypoints[i] = std::make_shared<QMWaypoint>(cell, facet, type, flags, nameId);
        }
        WaypointDisplaySettings settings = services.GetDisplaySettings();
        for (uint32_t type = 0; type < initData->GetTypeCount(); ++type)
        {
            m_typeNameIds.push_back(initData->GetTypeNameId(type));
            m_customizable.push_back(initData->IsUserType(type));
            if (settings.size() <= type)
                settings.resize(type + 1);
            std::vector<WaypointDisplayEntry>& saved = settings[type];
            for (uint32_t mode = 0; mode < kDisplayModeCount; ++mode)
            {
                WaypointDisplayEntry& entry = m_displayMap[mode][type];
                if (mode < saved.size())
                {
                    entry = saved[mode];
                    continue;
                }
                saved.emplace_back();
                uint32_t index = 0;
                uint8_t shown = 0;
                if (initData->GetTypeDisplay(type, mode, index, shown))
                    saved.back() = entry = {static_cast<int32_t>(index), shown != 0};
            }
        }
        services.SetDisplaySettings(settings);
    }
    std::vector<bool> customizable;
    {
        const std::lock_guard lock(m_lock);
        customizable = m_customizable;
    }
    services.SetTypeIsCustomizable(customizable);
    LoadUserWaypoints();
    if (services.HasMiniModels())
    {
        services.RefreshMiniModel(kWaypointDisplayModel, 0);
        UpdateVisibility();
    }
}

void QMWaypointManager::Clear()
{
    std::map<uint32_t, QMWaypointPtr> local;
    std::map<uint32_t, QMWaypointPtr> server;
    std::vector<QMWaypointPtr> mapList;
    std::vector<QMWaypointPtr> gameViewList;
    const std::lock_guard lock(m_lock);
    local.swap(m_localWaypoints);
    server.swap(m_serverWaypoints);
    mapList.swap(m_mapList);
    gameViewList.swap(m_gameViewList);
    m_customizable.clear();
    m_typeNameIds.clear();
    m_iconIds.clear();
    m_iconNameIds.clear();
    m_effectIds.clear();
    m_effectNameIds.clear();
    for (const auto& waypoints : {&local, &server})
        for (const auto& [key, waypoint] : *waypoints)
            waypoint->m_inMapList = waypoint->m_inGameViewList = false;
}

void QMWaypointManager::Update(uint32_t elapsedMs)
{
    IWaypointServices& services = WaypointServices();
    std::vector<std::pair<int32_t, int32_t>> loadedCorners;
    {
        const std::lock_guard lock(m_lock);
        while (!m_loadedChunks.empty())
        {
            const uint32_t key = m_loadedChunks.front();
            if (services.IsChunkLoaded(key))
                loadedCorners.emplace_back(static_cast<int32_t>((key >> 10) & 0x3FF) * kChunkSize,
                                           static_cast<int32_t>(key & 0x3FF) * kChunkSize);
            m_loadedChunks.pop_front();
        }
    }
    for (const auto& [x, y] : loadedCorners)
        if (HasGameViewWaypointInChunk(x, y))
            m_refreshNeeded = true;
    bool runPass = false;
    {
        const std::lock_guard lock(m_lock);
        m_elapsedMs += elapsedMs;
        runPass = m_refreshNeeded && m_elapsedMs >= kChunkPassInterval;
    }
    if (runPass && services.IsInPlayState())
    {
        UpdateVisibility();
        m_refreshNeeded = false;
    }
}

void QMWaypointManager::QueueLoadedChunk(uint32_t key)
{
    const std::lock_guard lock(m_lock);
    m_loadedChunks.push_back(key);
}

void QMWaypointManager::OnAddWaypoint(const WaypointServerRecord& record)
{
    QMWaypointPtr existing;
    QMWaypointPtr added;
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_serverWaypoints.find(record.serial);
        if (found != m_serverWaypoints.end())
            existing = found->second;
        else if (m_serverWaypoints.size() < kMaxServerWaypoints)
            added =
                m_serverWaypoints.emplace(record.serial, std::make_shared<QMWaypoint>(record)).first->second;
        else
            return;
    }
    // Only this waypoint's place in the lists can change: every other one keeps the answer of the
    // last pass, so a flood of adds costs one waypoint each, not a pass over all of them.
    if (existing)
    {
        const uint16_t oldType = existing->GetType();
        existing->UpdateFromServer(record);
        if (existing->GetType() != oldType)
        {
            {
                const std::lock_guard lock(m_lock);
                UpdateWaypointVisibility(existing);
            }
            RefreshMiniModel(kWaypointListModel, 0);
        }
        RefreshMiniModel(kWaypointModel, record.serial);
    }
    else
    {
        {
            const std::lock_guard lock(m_lock);
            UpdateWaypointVisibility(added);
        }
        RefreshMiniModel(kWaypointListModel, 0);
    }
    RefreshMiniModel(kRadarModel, 0);
}

void QMWaypointManager::OnRemoveWaypoint(uint32_t serial)
{
    QMWaypointPtr removed;
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_serverWaypoints.find(serial);
        if (found == m_serverWaypoints.end())
            return;
        removed = found->second;
        m_serverWaypoints.erase(found);
        RemoveFromLists(removed);
    }
    // Its effect goes with the last reference; the others' places stand.
    RefreshMiniModel(kWaypointListModel, 0);
}

size_t QMWaypointManager::GetServerWaypointCount()
{
    const std::lock_guard lock(m_lock);
    return m_serverWaypoints.size();
}

uint64_t QMWaypointManager::GetVisibilityPassCount()
{
    const std::lock_guard lock(m_lock);
    return m_passes;
}

bool QMWaypointManager::GetMapFacet(int32_t& facet)
{
    int32_t worldFacet = 0;
    if (!WaypointServices().GetWorldFacet(worldFacet))
        return false;
    const std::lock_guard lock(m_lock);
    facet = m_facetOverride >= 0 ? m_facetOverride : worldFacet;
    return true;
}

bool QMWaypointManager::IsVisible(const QMWaypoint& waypoint, uint32_t mode)
{
    int32_t facet = 0;
    if (GetMapFacet(facet) && static_cast<uint8_t>(facet) != waypoint.GetFacet())
        return false;
    const std::lock_guard lock(m_lock);
    const auto modeEntries = m_displayMap.find(mode);
    if (modeEntries == m_displayMap.end())
        return false;
    const auto entry = modeEntries->second.find(waypoint.GetType());
    return entry != modeEntries->second.end() && entry->second.shown;
}

void QMWaypointManager::UpdateWaypointVisibility(const QMWaypointPtr& waypoint)
{
    if (IsVisible(*waypoint, m_displayMode))
    {
        if (!waypoint->m_inMapList)
        {
            m_mapList.push_back(waypoint);
            waypoint->m_inMapList = true;
        }
    }
    else if (waypoint->m_inMapList)
    {
        waypoint->m_inMapList = false;
        EraseFirst(m_mapList, waypoint);
    }
    if (IsVisible(*waypoint, kGameViewMode))
    {
        uint32_t effectId = 0;
        if (GetGameViewEffectId(waypoint->GetType(), effectId))
            waypoint->SetGameViewEffect(true, &effectId);
        if (!waypoint->m_inGameViewList)
        {
            m_gameViewList.push_back(waypoint);
            waypoint->m_inGameViewList = true;
        }
    }
    else
    {
        waypoint->SetGameViewEffect(false);
        if (waypoint->m_inGameViewList)
        {
            waypoint->m_inGameViewList = false;
            EraseFirst(m_gameViewList, waypoint);
        }
    }
}

void QMWaypointManager::UpdateVisibility()
{
    {
        const std::lock_guard lock(m_lock);
        for (const auto& [serial, waypoint] : m_serverWaypoints)
            UpdateWaypointVisibility(waypoint);
        for (const auto& [key, waypoint] : m_localWaypoints)
            UpdateWaypointVisibility(waypoint);
        m_elapsedMs = 0;
        ++m_passes;
    }
    RefreshMiniModel(kWaypointListModel, 0);
}

bool QMWaypointManager::GetGameViewEffectId(uint16_t type, uint32_t& effectId)
{
    const std::lock_guard lock(m_lock);
    effectId = 0;
    const auto modeEntries = m_displayMap.find(kGameViewMode);
    if (modeEntries == m_displayMap.end())
        return false;
    const auto entry = modeEntries->second.find(type);
    if (entry == modeEntries->second.end() || entry->second.index < 0 ||
        static_cast<size_t>(entry->second.index) >= m_effectIds.size())
        return false;
    effectId = m_effectIds[static_cast<size_t>(entry->second.index)];
    return true;
}

bool QMWaypointManager::IsTypeCustomizable(uint32_t type)
{
    const std::lock_guard lock(m_lock);
    return type < m_customizable.size() && m_customizable[type];
}

int32_t QMWaypointManager::AddUserWaypoint(const QMWaypointPtr& waypoint)
{
    {
        const std::lock_guard lock(m_lock);
        auto key = static_cast<uint32_t>(m_localWaypoints.size());
        while (m_localWaypoints.contains(key))
            ++key;
        m_localWaypoints[key] = waypoint;
    }
    int32_t position = -1;
    {
        // A listed new waypoint joins the end of the map list.
        const std::lock_guard lock(m_lock);
        UpdateWaypointVisibility(waypoint);
        if (waypoint->m_inMapList)
            position = static_cast<int32_t>(m_mapList.size()) - 1;
    }
    RefreshMiniModel(kWaypointListModel, 0);
    return position;
}

QMWaypointPtr QMWaypointManager::FindServerWaypoint(uint32_t serial)
{
    const std::lock_guard lock(m_lock);
    const auto found = m_serverWaypoints.find(serial);
    return found == m_serverWaypoints.end() ? nullptr : found->second;
}

void QMWaypointManager::OnObjectPlaced(uint32_t serial)
{
    const QMWaypointPtr waypoint = FindServerWaypoint(serial);
    if (waypoint == nullptr)
        return;
    waypoint->SetGameViewEffect(false);
    // Its effect moves to the new object; no other waypoint follows this object.
    {
        const std::lock_guard lock(m_lock);
        UpdateWaypointVisibility(waypoint);
    }
    RefreshMiniModel(kWaypointListModel, 0);
}

QMWaypointPtr QMWaypointManager::GetListedWaypoint(uint32_t position)
{
    const std::lock_guard lock(m_lock);
    return position < m_mapList.size() ? m_mapList[position] : nullptr;
}

size_t QMWaypointManager::GetListedWaypointCount()
{
    const std::lock_guard lock(m_lock);
    return m_mapList.size();
}

size_t QMWaypointManager::GetGameViewWaypointCount()
{
    const std::lock_guard lock(m_lock);
    return m_gameViewList.size();
}

std::string QMWaypointManager::GetModeDisplayInfo(uint32_t mode,
                                                  std::map<uint32_t, WaypointDisplayEntry>& entries)
{
    const std::lock_guard lock(m_lock);
    const auto found = m_displayMap.find(mode);
    entries = found == m_displayMap.end() ? std::map<uint32_t, WaypointDisplayEntry>{} : found->second;
    return GetWaypointDisplayModeName(mode);
}

bool QMWaypointManager::SetTypeDisplayInfo(uint32_t type, const std::string& modeName, int32_t index,
                                           bool shown)
{
    const uint32_t mode = ParseWaypointDisplayMode(modeName);
    if (mode == kIllegalMode)
        return false;
    IWaypointServices& services = WaypointServices();
    WaypointDisplaySettings settings = services.GetDisplaySettings();
    if (type < settings.size() && mode < settings[type].size())
    {
        settings[type][mode] = {index, shown};
        services.SetDisplaySettings(settings);
    }
    bool changed = false;
    {
        const std::lock_guard lock(m_lock);
        WaypointDisplayEntry& entry = m_displayMap[mode][type];
        changed = entry.index != index || entry.shown != shown;
        entry = {index, shown};
    }
    if (changed)
    {
        UpdateVisibility();
        RefreshMiniModel(kWaypointDisplayModel, 0);
    }
    return true;
}

bool QMWaypointManager::SetDisplayMode(const std::string& modeName)
{
    const uint32_t mode = ParseWaypointDisplayMode(modeName);
    if (mode != kAtlasMode && mode != kRadarMode)
        return false;
    {
        const std::lock_guard lock(m_lock);
        if (mode == m_displayMode)
            return true;
        m_displayMode = mode;
    }
    UpdateVisibility();
    RefreshMiniModel(kWaypointDisplayModel, 0);
    return true;
}

void QMWaypointManager::SetMapFacet(int32_t facet)
{
    int32_t shown = 0;
    {
        const std::lock_guard lock(m_lock);
        shown = m_facetOverride;
    }
    // Without a world the map shows whatever the override says.
    GetMapFacet(shown);
    if (facet == shown)
        return;
    {
        const std::lock_guard lock(m_lock);
        m_facetOverride = facet;
    }
    UpdateVisibility();
}

void QMWaypointManager::ResetMapFacet()
{
    {
        const std::lock_guard lock(m_lock);
        m_facetOverride = kNoFacetOverride;
    }
    UpdateVisibility();
}

void QMWaypointManager::RemoveFromLists(const QMWaypointPtr& waypoint)
{
    EraseFirst(m_mapList, waypoint);
    EraseFirst(m_gameViewList, waypoint);
    waypoint->m_inMapList = false;
    waypoint->m_inGameViewList = false;
}

bool QMWaypointManager::DeleteListedWaypoint(const QMWaypointPtr& waypoint)
{
    bool removed = false;
    {
        const std::lock_guard lock(m_lock);
        for (auto entry = m_localWaypoints.begin(); entry != m_localWaypoints.end(); ++entry)
        {
            if (entry->second == waypoint)
            {
                m_localWaypoints.erase(entry);
                removed = true;
                break;
            }
        }
        RemoveFromLists(waypoint);
    }
    UpdateVisibility();
    return removed;
}

bool QMWaypointManager::HasGameViewWaypointInChunk(int32_t x, int32_t y)
{
    std::vector<QMWaypointPtr> shown;
    {
        const std::lock_guard lock(m_lock);
        shown = m_gameViewList;
    }
    return std::any_of(shown.begin(), shown.end(),
                       [x, y](const QMWaypointPtr& waypoint)
                       {
                           const WaypointCell cell = waypoint->GetPosition();
                           return cell.x >= x && cell.x < x + kChunkSize && cell.y >= y &&
                                  cell.y < y + kChunkSize;
                       });
}

std::string QMWaypointManager::GetUserWaypointPath()
{
    const std::string folder = WaypointServices().GetUserFolder();
    return folder.empty() ? std::string() : folder + "/" + kWaypointFileName;
}

void QMWaypointManager::LoadUserWaypoints()
{
    const std::string path = GetUserWaypointPath();
    if (path.empty())
        return;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    uint32_t typeCount = 0;
    {
        const std::lock_guard lock(m_lock);
        typeCount = static_cast<uint32_t>(m_customizable.size());
    }
    std::vector<UserWaypointEntry> entries;
    if (!ParseUserWaypoints(text, typeCount, entries))
        return;
    const std::lock_guard lock(m_lock);
    for (UserWaypointEntry& entry : entries)
    {
        // The first free key: a predefined waypoint may sit above a gap in its keys.
        auto key = static_cast<uint32_t>(m_localWaypoints.size());
        while (m_localWaypoints.contains(key))
            ++key;
        m_localWaypoints[key] = std::make_shared<QMWaypoint>(
            entry.cell, entry.facet, entry.type, QMWaypoint::kFixedPositionFlag, std::move(entry.name));
    }
}

void QMWaypointManager::SaveUserWaypoints()
{
    const std::string path = GetUserWaypointPath();
    if (path.empty())
        return;
    std::vector<UserWaypointEntry> entries;
    {
        const std::lock_guard lock(m_lock);
        for (const auto& [key, waypoint] : m_localWaypoints)
        {
            // Predefined waypoints come back from the init data; only the user's are written.
            if (waypoint->GetNameId() != 0 || !IsTypeCustomizable(waypoint->GetType()))
                continue;
            entries.push_back(
                {waypoint->GetPosition(), waypoint->GetFacet(), waypoint->GetType(), waypoint->GetName()});
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << PrintUserWaypoints(entries);
}

void QMWaypointManager::RefreshMiniModel(uint32_t type, uint32_t id)
{
    WaypointServices().RefreshMiniModel(type, id);
}

uint32_t QMWaypointManager::GetDisplayMode()
{
    const std::lock_guard lock(m_lock);
    return m_displayMode;
}

int32_t QMWaypointManager::GetFacetOverride()
{
    const std::lock_guard lock(m_lock);
    return m_facetOverride;
}

std::vector<uint32_t> QMWaypointManager::GetIconIds()
{
    const std::lock_guard lock(m_lock);
    return m_iconIds;
}

std::vector<uint32_t> QMWaypointManager::GetIconNameIds()
{
    const std::lock_guard lock(m_lock);
    return m_iconNameIds;
}

std::vector<uint32_t> QMWaypointManager::GetEffectIds()
{
    const std::lock_guard lock(m_lock);
    return m_effectIds;
}

std::vector<uint32_t> QMWaypointManager::GetEffectNameIds()
{
    const std::lock_guard lock(m_lock);
    return m_effectNameIds;
}

std::vector<uint32_t> QMWaypointManager::GetTypeNameIds()
{
    const std::lock_guard lock(m_lock);
    return m_typeNameIds;
}

size_t QMWaypointManager::GetLocalWaypointCount()
{
    const std::lock_guard lock(m_lock);
    return m_localWaypoints.size();
}
} // namespace qm_waypoints
