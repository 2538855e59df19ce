// The waypoint tests' recorded services, init data and manager fixture.
#pragma once

#include "game_ui/waypoints/QMWaypointManager.h"
#include "game_ui/waypoints/WaypointFile.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/world/BareEffect.h"
#include "world/definitions/QMWaypointInitData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace qm_waypoints
{
// What the manager asked of the world, the interface and the effects.
class RecordedWaypointServices : public IWaypointServices
{
public:
    bool GetWorldFacet(int32_t& facet) override
    {
        if (!worldFacet)
            return false;
        facet = *worldFacet;
        return true;
    }
    bool IsChunkLoaded(uint32_t key) override { return loadedChunks.contains(key); }
    bool GetObjectPosition(uint64_t objectId, int32_t& x, int32_t& y, int8_t& z) override
    {
        const auto found = objects.find(objectId);
        if (found == objects.end())
            return false;
        x = found->second.x;
        y = found->second.y;
        z = found->second.z;
        return true;
    }
    std::u16string GetLocalizedName(uint32_t textId, const std::vector<std::u16string>& arguments) override
    {
        std::u16string name = u"text" + std::u16string(1, static_cast<char16_t>(u'0' + textId % 10));
        for (const std::u16string& argument : arguments)
            name += u":" + argument;
        return name;
    }
    bool IsInPlayState() override { return playing; }
    std::string GetUserFolder() override { return userFolder; }
    WaypointDisplaySettings GetDisplaySettings() override { return settings; }
    void SetDisplaySettings(const WaypointDisplaySettings& value) override { settings = value; }
    void SetTypeIsCustomizable(const std::vector<bool>& value) override { customizable = value; }
    bool HasMiniModels() override { return true; }
    void RefreshMiniModel(uint32_t type, uint32_t id) override { ++refreshes[{type, id}]; }
    std::shared_ptr<IQMEffect> StartGameViewEffect(const QMWaypoint& waypoint, uint32_t effectId) override
    {
        if (!canStartEffects)
            return {};
        // The recorder holds the strong reference, as the carrier's effects component would.
        std::shared_ptr<IQMEffect> effect = std::make_shared<BareEffect>();
        liveEffects[&waypoint] = effect;
        startedEffectIds.push_back(effectId);
        return effect;
    }
    void StopGameViewEffect(const std::shared_ptr<IQMEffect>& effect) override
    {
        for (auto entry = liveEffects.begin(); entry != liveEffects.end(); ++entry)
            if (entry->second == effect)
            {
                liveEffects.erase(entry);
                ++stops;
                return;
            }
    }

    std::optional<int32_t> worldFacet = 0;
    std::set<uint32_t> loadedChunks;
    std::map<uint64_t, WaypointCell> objects;
    bool playing = true;
    std::string userFolder;
    WaypointDisplaySettings settings;
    std::vector<bool> customizable;
    std::map<std::pair<uint32_t, uint32_t>, int> refreshes;
    bool canStartEffects = true;
    std::map<const QMWaypoint*, std::shared_ptr<IQMEffect>> liveEffects;
    std::vector<uint32_t> startedEffectIds;
    int stops = 0;
};

constexpr uint16_t kShownType = 0;
constexpr uint16_t kUserType = 1;
constexpr uint16_t kHiddenUserType = 2;

// Three types: 0 shown everywhere (effect 1), 1 a user type shown on both maps and in the game
// view (effect 0), 2 a user type shown nowhere; two icons, two effects, two predefined waypoints.
inline QMWaypointInitData MakeInitData()
{
    QMWaypointInitData data;
    data.AddIcon({501, 9001});
    data.AddIcon({502, 9002});
    data.AddEffect({7001, 9101});
    data.AddEffect({7002, 9102});
    data.SetType(kShownType, {9201, false, {{{0, 1}, {1, 1}, {1, 1}}}});
    data.SetType(kUserType, {9202, true, {{{1, 1}, {0, 1}, {0, 1}}}});
    data.SetType(kHiddenUserType, {9203, true, {{{0, 0}, {0, 0}, {0, 0}}}});
    data.AddWaypoint({{100, 100, 0}, 0, kShownType, 1, 9301});
    data.AddWaypoint({{200, 200, 5}, 1, kShownType, 1, 9302});
    return data;
}

inline WaypointServerRecord ServerRecord(uint32_t serial, uint16_t x, uint16_t y, uint8_t facet,
                                         uint16_t type, uint16_t flags, uint32_t nameId)
{
    WaypointServerRecord record;
    record.serial = serial;
    record.x = x;
    record.y = y;
    record.facet = facet;
    record.type = type;
    record.flags = flags;
    record.nameId = nameId;
    return record;
}

class WaypointManagerTest : public testing::Test
{
protected:
    WaypointManagerTest() : m_scope(&m_services)
    {
        m_services.userFolder = m_folder.Path();
        m_manager.Initialize(&m_initData);
    }

    int Refreshes(uint32_t type, uint32_t id = 0) { return m_services.refreshes[{type, id}]; }

    std::string ReadSavedFile()
    {
        std::ifstream file(m_folder / kWaypointFileName);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    ScopedTempFolder m_folder;
    RecordedWaypointServices m_services;
    ScopedService<IWaypointServices> m_scope;
    QMWaypointInitData m_initData = MakeInitData();
    QMWaypointManager m_manager;
};

} // namespace qm_waypoints
