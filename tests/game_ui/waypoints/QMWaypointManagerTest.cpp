// The waypoint manager's populations, visibility passes, display settings, game-view effects and
// the user's file, over recorded services.
#include "WaypointTestSupport.h"

#include "world/data/WorldCoordinates.h"

namespace qm_waypoints
{
namespace
{
TEST(WaypointDisplayModes, NamesParseWithoutRegardToCase)
{
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"ATLAS", 0},    {"atlas", 0}, {"Radar", 1},  {"gameview", 2},
        {"GAMEVIEW", 2}, {"", 3},      {"RADAR ", 3}, {"map", 3},
    };
    for (const auto& [name, mode] : cases)
        EXPECT_EQ(ParseWaypointDisplayMode(name), mode) << name;
    EXPECT_STREQ(GetWaypointDisplayModeName(2), "GAMEVIEW");
    EXPECT_STREQ(GetWaypointDisplayModeName(3), "illegalDisplayMode");
}

TEST_F(WaypointManagerTest, InitializeTakesTheInitDataAndPublishesIt)
{
    EXPECT_EQ(m_manager.GetIconIds(), (std::vector<uint32_t>{501, 502}));
    EXPECT_EQ(m_manager.GetIconNameIds(), (std::vector<uint32_t>{9001, 9002}));
    EXPECT_EQ(m_manager.GetEffectIds(), (std::vector<uint32_t>{7001, 7002}));
    EXPECT_EQ(m_manager.GetEffectNameIds(), (std::vector<uint32_t>{9101, 9102}));
    EXPECT_EQ(m_manager.GetTypeNameIds(), (std::vector<uint32_t>{9201, 9202, 9203}));
    EXPECT_EQ(m_services.customizable, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Refreshes(kWaypointDisplayModel), 1);
    // The predefined waypoint on facet 0 is listed; the one on facet 1 is not.
    ASSERT_EQ(m_manager.GetListedWaypointCount(), 1u);
    EXPECT_EQ(m_manager.GetListedWaypoint(0)->GetNameId(), 9301u);
    EXPECT_EQ(m_manager.GetListedWaypoint(0)->GetName(), u"text1");
    EXPECT_EQ(m_manager.GetListedWaypoint(1), nullptr);
    // The settings gained the init data's defaults.
    ASSERT_EQ(m_services.settings.size(), 3u);
    EXPECT_EQ(m_services.settings[kUserType],
              (std::vector<WaypointDisplayEntry>{{1, true}, {0, true}, {0, true}}));
}

TEST_F(WaypointManagerTest, SavedDisplaySettingsWinOverDefaults)
{
    m_manager.Clear();
    // Type 0 has a saved radar entry only: atlas keeps its saved value, the rest take defaults.
    m_services.settings = {{{1, false}, {1, false}}};
    m_manager.Initialize(&m_initData);
    std::map<uint32_t, WaypointDisplayEntry> radar;
    EXPECT_EQ(m_manager.GetModeDisplayInfo(kRadarMode, radar), "RADAR");
    EXPECT_EQ(radar[kShownType], (WaypointDisplayEntry{1, false}));
    std::map<uint32_t, WaypointDisplayEntry> gameView;
    m_manager.GetModeDisplayInfo(kGameViewMode, gameView);
    EXPECT_EQ(gameView[kShownType], (WaypointDisplayEntry{1, true}));
    EXPECT_EQ(m_services.settings[kShownType].size(), 3u);
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 0u);
}

TEST_F(WaypointManagerTest, ClearThenInitializeKeepsOneCopyOfEachTable)
{
    m_manager.OnAddWaypoint(ServerRecord(77, 10, 10, 0, kShownType, 1, 5));
    m_manager.Clear();
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 0u);
    EXPECT_EQ(m_manager.FindServerWaypoint(77), nullptr);
    m_manager.Initialize(&m_initData);
    EXPECT_EQ(m_manager.GetIconIds().size(), 2u);
    EXPECT_EQ(m_manager.GetEffectIds().size(), 2u);
    EXPECT_EQ(m_manager.GetTypeNameIds().size(), 3u);
    EXPECT_EQ(m_manager.GetLocalWaypointCount(), 2u);
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 1u);
}

TEST_F(WaypointManagerTest, WithoutInitDataNoTypeIsCustomizable)
{
    m_manager.Clear();
    m_manager.Initialize(nullptr);
    EXPECT_TRUE(m_services.customizable.empty());
    EXPECT_FALSE(m_manager.IsTypeCustomizable(kUserType));
    EXPECT_TRUE(m_manager.GetIconIds().empty());
}

TEST_F(WaypointManagerTest, AnotherFacetListsNothingAndShowsNoEffect)
{
    m_manager.OnAddWaypoint(ServerRecord(10, 50, 50, 2, kShownType, 1, 0));
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 1u);
    EXPECT_FALSE(m_manager.FindServerWaypoint(10)->HasGameViewEffect());
    m_services.worldFacet = 2;
    m_manager.UpdateVisibility();
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 1u);
    EXPECT_EQ(m_manager.GetListedWaypoint(0), m_manager.FindServerWaypoint(10));
    EXPECT_TRUE(m_manager.FindServerWaypoint(10)->HasGameViewEffect());
}

TEST_F(WaypointManagerTest, MapFacetOverride)
{
    // The facet already shown leaves the override unset, so a world facet change still moves the map.
    m_manager.SetMapFacet(0);
    EXPECT_EQ(m_manager.GetFacetOverride(), QMWaypointManager::kNoFacetOverride);
    m_manager.SetMapFacet(1);
    EXPECT_EQ(m_manager.GetFacetOverride(), 1);
    ASSERT_EQ(m_manager.GetListedWaypointCount(), 1u);
    EXPECT_EQ(m_manager.GetListedWaypoint(0)->GetNameId(), 9302u);
    m_manager.ResetMapFacet();
    EXPECT_EQ(m_manager.GetFacetOverride(), QMWaypointManager::kNoFacetOverride);
    EXPECT_EQ(m_manager.GetListedWaypoint(0)->GetNameId(), 9301u);
    // Without a world every facet is shown.
    m_services.worldFacet.reset();
    m_manager.UpdateVisibility();
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 2u);
}

TEST_F(WaypointManagerTest, DisplayModeChanges)
{
    const std::vector<std::tuple<std::string, bool, uint32_t>> cases = {
        {"gameview", false, kRadarMode}, {"GameView", false, kRadarMode}, {"bogus", false, kRadarMode},
        {"atlas", true, kAtlasMode},     {"RADAR", true, kRadarMode},
    };
    for (const auto& [name, accepted, mode] : cases)
    {
        EXPECT_EQ(m_manager.SetDisplayMode(name), accepted) << name;
        EXPECT_EQ(m_manager.GetDisplayMode(), mode) << name;
    }
    EXPECT_EQ(Refreshes(kWaypointDisplayModel), 3);
}

TEST_F(WaypointManagerTest, TypeDisplayInfoStoresAndRefreshesOnChange)
{
    EXPECT_FALSE(m_manager.SetTypeDisplayInfo(kShownType, "map", 0, true));
    const int before = Refreshes(kWaypointDisplayModel);
    ASSERT_TRUE(m_manager.SetTypeDisplayInfo(kShownType, "RADAR", 0, false));
    std::map<uint32_t, WaypointDisplayEntry> radar;
    m_manager.GetModeDisplayInfo(kRadarMode, radar);
    EXPECT_EQ(radar[kShownType], (WaypointDisplayEntry{0, false}));
    EXPECT_EQ(m_services.settings[kShownType][kRadarMode], (WaypointDisplayEntry{0, false}));
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 0u);
    EXPECT_EQ(Refreshes(kWaypointDisplayModel), before + 1);
    // The same values again change nothing.
    ASSERT_TRUE(m_manager.SetTypeDisplayInfo(kShownType, "radar", 0, false));
    EXPECT_EQ(Refreshes(kWaypointDisplayModel), before + 1);
    // A type beyond the settings is stored in the display map only.
    ASSERT_TRUE(m_manager.SetTypeDisplayInfo(40, "ATLAS", 3, true));
    std::map<uint32_t, WaypointDisplayEntry> atlas;
    m_manager.GetModeDisplayInfo(kAtlasMode, atlas);
    EXPECT_EQ(atlas[40], (WaypointDisplayEntry{3, true}));
    EXPECT_EQ(m_services.settings.size(), 3u);
}

TEST_F(WaypointManagerTest, ServerWaypointsAddUpdateAndRemove)
{
    const int listRefreshes = Refreshes(kWaypointListModel);
    m_manager.OnAddWaypoint(ServerRecord(300, 10, 10, 0, kShownType, 0, 4));
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 2u);
    EXPECT_EQ(m_manager.GetListedWaypoint(1), m_manager.FindServerWaypoint(300));
    EXPECT_EQ(Refreshes(kWaypointListModel), listRefreshes + 1);
    EXPECT_EQ(Refreshes(kRadarModel), 1);

    // Same type, new name id: the name is built again and no pass runs.
    const QMWaypointPtr waypoint = m_manager.FindServerWaypoint(300);
    EXPECT_EQ(waypoint->GetName(), u"text4");
    WaypointServerRecord renamed = ServerRecord(300, 12, 10, 0, kShownType, 0, 7);
    renamed.arguments = {u"Ferry"};
    m_manager.OnAddWaypoint(renamed);
    EXPECT_EQ(waypoint->GetName(), u"text7:Ferry");
    EXPECT_EQ(Refreshes(kWaypointListModel), listRefreshes + 1);
    EXPECT_EQ(Refreshes(kWaypointModel, 300), 1);
    EXPECT_EQ(Refreshes(kRadarModel), 2);

    // A new type runs a pass: type 2 is shown nowhere.
    m_manager.OnAddWaypoint(ServerRecord(300, 12, 10, 0, kHiddenUserType, 0, 7));
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 1u);
    EXPECT_EQ(Refreshes(kWaypointListModel), listRefreshes + 2);

    m_manager.OnRemoveWaypoint(300);
    EXPECT_EQ(m_manager.FindServerWaypoint(300), nullptr);
    m_manager.OnRemoveWaypoint(300);
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 1u);
}

// A server flooding the client with waypoints: each add places its own waypoint in the lists
// without a pass over all the others, and the server's waypoints stop at their limit.
TEST_F(WaypointManagerTest, AFloodOfServerWaypointsRunsNoPassesAndStopsAtTheLimit)
{
    const uint64_t passes = m_manager.GetVisibilityPassCount();
    const size_t listed = m_manager.GetListedWaypointCount();
    constexpr uint32_t kLimit = QMWaypointManager::kMaxServerWaypoints;
    for (uint32_t serial = 1; serial <= kLimit + 100; ++serial)
        m_manager.OnAddWaypoint(ServerRecord(1000 + serial, 10, 10, 0, kShownType, 1, 0));
    EXPECT_EQ(m_manager.GetVisibilityPassCount(), passes);
    EXPECT_EQ(m_manager.GetServerWaypointCount(), kLimit);
    EXPECT_EQ(m_manager.GetListedWaypointCount(), listed + kLimit);
    EXPECT_EQ(m_manager.GetGameViewWaypointCount(), 1u + kLimit);
    EXPECT_EQ(m_manager.FindServerWaypoint(1000 + kLimit + 1), nullptr) << "past the limit";
    EXPECT_EQ(m_manager.GetListedWaypoint(static_cast<uint32_t>(listed)), m_manager.FindServerWaypoint(1001));

    // A kept waypoint still takes updates; a removal makes room for a new one.
    m_manager.OnAddWaypoint(ServerRecord(1001, 10, 10, 0, kHiddenUserType, 1, 0));
    EXPECT_EQ(m_manager.GetListedWaypointCount(), listed + kLimit - 1);
    m_manager.OnRemoveWaypoint(1002);
    EXPECT_EQ(m_manager.GetListedWaypointCount(), listed + kLimit - 2);
    m_manager.OnAddWaypoint(ServerRecord(90000, 10, 10, 0, kShownType, 1, 0));
    ASSERT_NE(m_manager.FindServerWaypoint(90000), nullptr);
    EXPECT_EQ(m_manager.GetListedWaypoint(static_cast<uint32_t>(listed + kLimit - 2)),
              m_manager.FindServerWaypoint(90000));
    EXPECT_EQ(m_manager.GetVisibilityPassCount(), passes);

    // What the adds left is what a pass over everything finds.
    m_manager.UpdateVisibility();
    EXPECT_EQ(m_manager.GetListedWaypointCount(), listed + kLimit - 1);
    EXPECT_EQ(m_manager.GetGameViewWaypointCount(), kLimit);
}

TEST_F(WaypointManagerTest, FollowingWaypointTakesTheObjectsPosition)
{
    m_manager.OnAddWaypoint(ServerRecord(400, 10, 20, 0, kShownType, 0, 0));
    m_manager.OnAddWaypoint(ServerRecord(401, 10, 20, 0, kShownType, QMWaypoint::kFixedPositionFlag, 0));
    m_services.objects[400] = {33, 44, 5};
    m_services.objects[401] = {33, 44, 5};
    EXPECT_EQ(m_manager.FindServerWaypoint(400)->GetPosition(), (WaypointCell{33, 44, 5}));
    EXPECT_EQ(m_manager.FindServerWaypoint(401)->GetPosition(), (WaypointCell{10, 20, 0}));
    m_services.objects.clear();
    EXPECT_EQ(m_manager.FindServerWaypoint(400)->GetPosition(), (WaypointCell{10, 20, 0}));
}

TEST_F(WaypointManagerTest, GameViewEffectsFollowVisibility)
{
    m_manager.OnAddWaypoint(ServerRecord(500, 10, 20, 0, kUserType, 0, 0));
    const QMWaypointPtr waypoint = m_manager.FindServerWaypoint(500);
    EXPECT_TRUE(waypoint->HasGameViewEffect());
    // The predefined type 0 shows effect index 1, the user type index 0.
    EXPECT_EQ(m_services.startedEffectIds, (std::vector<uint32_t>{7002, 7001}));
    EXPECT_EQ(m_manager.GetGameViewWaypointCount(), 2u);
    // A pass with the effect still alive starts nothing more.
    m_manager.UpdateVisibility();
    EXPECT_EQ(m_services.startedEffectIds.size(), 2u);

    // Hidden: the effect stops, the waypoint leaves the game-view list.
    ASSERT_TRUE(m_manager.SetTypeDisplayInfo(kUserType, "GAMEVIEW", 0, false));
    EXPECT_FALSE(waypoint->HasGameViewEffect());
    EXPECT_EQ(m_services.stops, 1);
    EXPECT_EQ(m_manager.GetGameViewWaypointCount(), 1u);

    // An effect index beyond the effects: listed in the game view, no effect.
    ASSERT_TRUE(m_manager.SetTypeDisplayInfo(kUserType, "GAMEVIEW", 2, true));
    EXPECT_EQ(m_manager.GetGameViewWaypointCount(), 2u);
    EXPECT_FALSE(waypoint->HasGameViewEffect());

    // Removing the waypoint drops it and its effect.
    ASSERT_TRUE(m_manager.SetTypeDisplayInfo(kUserType, "GAMEVIEW", 0, true));
    EXPECT_TRUE(waypoint->HasGameViewEffect());
    m_manager.OnRemoveWaypoint(500);
    EXPECT_EQ(m_manager.GetGameViewWaypointCount(), 1u);
    m_manager.Clear();
    EXPECT_TRUE(m_services.liveEffects.contains(waypoint.get()));
}

TEST_F(WaypointManagerTest, DroppingTheLastReferenceStopsTheEffect)
{
    m_manager.OnAddWaypoint(ServerRecord(600, 10, 20, 0, kUserType, 0, 0));
    EXPECT_EQ(m_services.liveEffects.size(), 2u);
    m_manager.OnRemoveWaypoint(600);
    EXPECT_EQ(m_services.liveEffects.size(), 1u);
    m_manager.Clear();
    EXPECT_TRUE(m_services.liveEffects.empty());
}

TEST_F(WaypointManagerTest, PlacedObjectTakesTheFollowingWaypointsEffect)
{
    m_manager.OnAddWaypoint(ServerRecord(650, 10, 20, 0, kUserType, 0, 0));
    const QMWaypointPtr waypoint = m_manager.FindServerWaypoint(650);
    const auto firstEffect = m_services.liveEffects.at(waypoint.get());
    const size_t started = m_services.startedEffectIds.size();
    m_manager.OnObjectPlaced(650);
    EXPECT_EQ(m_services.stops, 1);
    EXPECT_EQ(m_services.startedEffectIds.size(), started + 1);
    ASSERT_TRUE(waypoint->HasGameViewEffect());
    EXPECT_NE(m_services.liveEffects.at(waypoint.get()), firstEffect);
    // An object no waypoint follows changes nothing.
    m_manager.OnObjectPlaced(651);
    EXPECT_EQ(m_services.startedEffectIds.size(), started + 1);
    EXPECT_EQ(m_services.stops, 1);
}

TEST_F(WaypointManagerTest, ChunkLoadsRunAPassAfterTheThrottle)
{
    m_services.canStartEffects = false;
    m_manager.OnAddWaypoint(ServerRecord(700, 40, 70, 0, kUserType, 1, 0));
    const QMWaypointPtr waypoint = m_manager.FindServerWaypoint(700);
    ASSERT_FALSE(waypoint->HasGameViewEffect());
    m_services.canStartEffects = true;
    const uint32_t key = MakeChunkKey(40, 70, 0);
    const uint32_t elsewhere = MakeChunkKey(500, 500, 0);

    struct Step
    {
        const char* what;
        std::vector<uint32_t> queued;
        std::set<uint32_t> loaded;
        // A pass runs first, so the elapsed time counts from 0.
        bool passBefore;
        uint32_t elapsed;
        bool shown;
    };
    const std::vector<Step> steps = {
        {"another chunk", {elsewhere}, {elsewhere}, false, 2500, false},
        {"chunk queued but not loaded", {key}, {}, false, 2500, false},
        {"loaded, within the throttle", {key}, {key}, true, 1500, false},
        {"throttle passed", {}, {key}, false, 600, true},
    };
    for (const Step& step : steps)
    {
        if (step.passBefore)
        {
            m_services.canStartEffects = false;
            m_manager.UpdateVisibility();
            m_services.canStartEffects = true;
        }
        for (const uint32_t queued : step.queued)
            m_manager.QueueLoadedChunk(queued);
        m_services.loadedChunks = step.loaded;
        m_manager.Update(step.elapsed);
        EXPECT_EQ(waypoint->HasGameViewEffect(), step.shown) << step.what;
    }
}

TEST_F(WaypointManagerTest, ChunkPassWaitsForThePlayState)
{
    m_services.canStartEffects = false;
    m_manager.OnAddWaypoint(ServerRecord(701, 40, 70, 0, kUserType, 1, 0));
    m_services.canStartEffects = true;
    m_services.loadedChunks = {MakeChunkKey(40, 70, 0)};
    m_manager.QueueLoadedChunk(MakeChunkKey(40, 70, 0));
    m_services.playing = false;
    m_manager.Update(3000);
    EXPECT_FALSE(m_manager.FindServerWaypoint(701)->HasGameViewEffect());
    // The need stays until a pass runs.
    m_services.playing = true;
    m_manager.Update(1);
    EXPECT_TRUE(m_manager.FindServerWaypoint(701)->HasGameViewEffect());
}

TEST_F(WaypointManagerTest, UserWaypointsAreAddedEditedAndDeleted)
{
    EXPECT_TRUE(m_manager.IsTypeCustomizable(kUserType));
    EXPECT_FALSE(m_manager.IsTypeCustomizable(kShownType));
    EXPECT_FALSE(m_manager.IsTypeCustomizable(3));
    auto shown = std::make_shared<QMWaypoint>(WaypointCell{5, 6, 0}, 0, kUserType, 1, u"Camp");
    EXPECT_EQ(m_manager.AddUserWaypoint(shown), 1);
    // A type whose map display is off is not listed, yet kept.
    auto hidden = std::make_shared<QMWaypoint>(WaypointCell{7, 8, 0}, 0, kHiddenUserType, 1, u"Cache");
    EXPECT_EQ(m_manager.AddUserWaypoint(hidden), -1);
    EXPECT_EQ(m_manager.GetLocalWaypointCount(), 4u);

    shown->Edit(9, 10, 0, kUserType, u"Camp two");
    EXPECT_EQ(shown->GetStoredCell(), (WaypointCell{9, 10, 0}));
    EXPECT_TRUE(shown->IsFixedPosition());
    EXPECT_EQ(shown->GetName(), u"Camp two");

    EXPECT_TRUE(m_manager.DeleteListedWaypoint(shown));
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 1u);
    EXPECT_EQ(m_manager.GetLocalWaypointCount(), 3u);
}

TEST_F(WaypointManagerTest, DeletingAServerWaypointAnswersFalseAndItStaysListed)
{
    m_manager.OnAddWaypoint(ServerRecord(800, 10, 10, 0, kShownType, 0, 0));
    const QMWaypointPtr waypoint = m_manager.FindServerWaypoint(800);
    EXPECT_FALSE(m_manager.DeleteListedWaypoint(waypoint));
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 2u);
    EXPECT_NE(m_manager.FindServerWaypoint(800), nullptr);
}

TEST_F(WaypointManagerTest, UserWaypointsSurviveThroughTheFile)
{
    m_manager.AddUserWaypoint(std::make_shared<QMWaypoint>(WaypointCell{5, 6, 0}, 0, kUserType, 1, u"Camp"));
    m_manager.AddUserWaypoint(
        std::make_shared<QMWaypoint>(WaypointCell{7, 8, 0}, 1, kHiddenUserType, 1, u"Cache"));
    // A predefined-form waypoint of a user type is not the user's and stays out of the file.
    m_manager.SaveUserWaypoints();
    std::vector<UserWaypointEntry> saved;
    ASSERT_TRUE(ParseUserWaypoints(ReadSavedFile(), 3, saved));
    EXPECT_EQ(saved, (std::vector<UserWaypointEntry>{{{5, 6, 0}, 0, kUserType, u"Camp"},
                                                     {{7, 8, 0}, 1, kHiddenUserType, u"Cache"}}));

    m_manager.Clear();
    m_manager.Initialize(&m_initData);
    EXPECT_EQ(m_manager.GetLocalWaypointCount(), 4u);
    ASSERT_EQ(m_manager.GetListedWaypointCount(), 2u);
    EXPECT_EQ(m_manager.GetListedWaypoint(1)->GetName(), u"Camp");
    // Saving again writes the same two, not the predefined ones.
    m_manager.SaveUserWaypoints();
    std::vector<UserWaypointEntry> again;
    ASSERT_TRUE(ParseUserWaypoints(ReadSavedFile(), 3, again));
    EXPECT_EQ(again, saved);
}

TEST_F(WaypointManagerTest, PredefinedOfUserTypeIsNotSaved)
{
    QMWaypointInitData data = MakeInitData();
    data.AddWaypoint({{300, 300, 0}, 0, kUserType, 1, 9303});
    m_manager.Clear();
    m_manager.Initialize(&data);
    m_manager.SaveUserWaypoints();
    std::vector<UserWaypointEntry> saved = {{}};
    ASSERT_TRUE(ParseUserWaypoints(ReadSavedFile(), 3, saved));
    EXPECT_TRUE(saved.empty());
}

// The init data with one predefined entry reported absent, leaving a gap in the keys.
class GappedWaypointInitData : public IQMWaypointInitData
{
public:
    GappedWaypointInitData(const QMWaypointInitData& data, uint32_t absent) : m_data(data), m_absent(absent)
    {
    }
    uint32_t GetMemoryUsage() const override { return m_data.GetMemoryUsage(); }
    uint32_t GetTypeNameId(uint32_t type) const override { return m_data.GetTypeNameId(type); }
    bool IsUserType(uint32_t type) const override { return m_data.IsUserType(type); }
    uint32_t GetIconCount() const override { return m_data.GetIconCount(); }
    bool GetIcon(uint32_t index, uint32_t& iconId, uint32_t& nameId) const override
    {
        return m_data.GetIcon(index, iconId, nameId);
    }
    uint32_t GetEffectCount() const override { return m_data.GetEffectCount(); }
    bool GetEffect(uint32_t index, uint32_t& effectId, uint32_t& nameId) const override
    {
        return m_data.GetEffect(index, effectId, nameId);
    }
    uint32_t GetWaypointCount() const override { return m_data.GetWaypointCount(); }
    bool GetWaypoint(uint32_t index, WaypointPosition& position, uint8_t& facet, uint16_t& type,
                     uint16_t& flags, uint32_t& nameId) const override
    {
        return index != m_absent && m_data.GetWaypoint(index, position, facet, type, flags, nameId);
    }
    uint32_t GetTypeCount() const override { return m_data.GetTypeCount(); }
    bool GetTypeDisplay(uint32_t type, uint32_t mode, uint32_t& displayIndex,
                        uint8_t& displayed) const override
    {
        return m_data.GetTypeDisplay(type, mode, displayIndex, displayed);
    }

private:
    const QMWaypointInitData& m_data;
    uint32_t m_absent;
};

TEST_F(WaypointManagerTest, LoadedUserWaypointsTakeFreeKeys)
{
    // Predefined keys 0 and 2: the count (2) is taken, so the first loaded one must look further.
    QMWaypointInitData data = MakeInitData();
    data.AddWaypoint({{300, 300, 0}, 0, kShownType, 1, 9303});
    const GappedWaypointInitData gapped(data, 1);
    ASSERT_TRUE(m_folder.WriteFile(kWaypointFileName, PrintUserWaypoints({{{1, 1, 0}, 0, kUserType, u"A"},
                                                                          {{2, 2, 0}, 0, kUserType, u"B"}})));
    m_manager.Clear();
    m_manager.Initialize(&gapped);
    // Two predefined plus two loaded: none overwrote another.
    EXPECT_EQ(m_manager.GetLocalWaypointCount(), 4u);
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 4u);
}

TEST_F(WaypointManagerTest, MissingOrBrokenFileGivesNoUserWaypoints)
{
    for (const std::string text : {"", "<root><waypoint", "\xff\xfe garbage"})
    {
        ASSERT_TRUE(m_folder.WriteFile(kWaypointFileName, text));
        m_manager.Clear();
        m_manager.Initialize(&m_initData);
        EXPECT_EQ(m_manager.GetLocalWaypointCount(), 2u) << text;
    }
    m_services.userFolder = m_folder / "absent";
    m_manager.Clear();
    m_manager.Initialize(&m_initData);
    EXPECT_EQ(m_manager.GetLocalWaypointCount(), 2u);
}
} // namespace
} // namespace qm_waypoints
