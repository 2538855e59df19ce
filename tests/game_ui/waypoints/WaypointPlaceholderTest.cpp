// A fixed place's game-view effect over the live world: the demonstration world's chunks streamed
// by the world manager, the object manager building the placeholder that carries the effect, the
// chunk-load jobs telling the manager of each chunk, and the effect shown, hidden and shown again.
#include "WaypointTestSupport.h"

#include "core/threads/ThreadManager.h"
#include "files/assets/AssetManager.h"
#include "files/gamedata/GameData.h"
#include "game_ui/waypoints/WaypointGameView.h"
#include "render/components/QMObjectComponentEffects.h"
#include "tests/effects/game/GameEffectsTestKit.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/FakeProcessorKit.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldCoordinates.h"
#include "world/data/WorldDataServices.h"

namespace qm_waypoints
{
namespace
{
constexpr uint32_t kPlaceEffect = 7001;
constexpr uint64_t kPlaceholderId = static_cast<uint64_t>(-2);

// The manager over the live world's chunks and the game's own effect start.
class LiveWorldWaypointServices final : public RecordedWaypointServices
{
public:
    bool IsChunkLoaded(uint32_t key) override
    {
        const QMWorldManager* world = GetWorldManager();
        return world != nullptr && world->IsChunkReady(key);
    }
    std::shared_ptr<IQMEffect> StartGameViewEffect(const QMWaypoint& waypoint, uint32_t effectId) override
    {
        return StartWaypointGameViewEffect(waypoint, effectId);
    }
    void StopGameViewEffect(const std::shared_ptr<IQMEffect>& effect) override
    {
        StopWaypointGameViewEffect(effect);
    }
};

// The chunk-load jobs' notice, passed to the manager as the game's world data does.
class ChunkNoticeServices final : public WorldDataServices
{
public:
    void QueueLoadedChunk(uint32_t key) override
    {
        if (manager != nullptr)
            manager->QueueLoadedChunk(key);
    }
    QMWaypointManager* manager = nullptr;
};

class WaypointPlaceholderTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        AddCollection(kPlaceEffect, {m_definition});
        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        m_objects.services.AddDefinition(0);
        m_worldServices.manager = &m_manager;
        ServiceSlot<WorldDataServices>::Install(&m_worldServices);
        RegisterWorldJobTypes(m_threads);
        m_world = CreateWorldManager();
        ASSERT_NE(m_world, nullptr);
        m_manager.Initialize(&m_initData);
        m_world->SetFacet(0);
        m_world->SetCenter(1000, 1000);
        Settle();
    }
    void TearDown() override
    {
        m_manager.Clear();
        // The effects components hold their carriers; let them go before the chunks do.
        for (const auto& [x, y] : m_placed)
            for (const QMObjectPtr& placeholder : PlaceholdersAt(x, y))
                if (const auto effects = placeholder->GetComponent(kComponentEffects))
                    effects->Detach();
        Settle();
        m_worldServices.manager = nullptr;
        DestroyWorldManager();
        Settle();
        ServiceSlot<WorldDataServices>::Install(nullptr);
        ClearGameDataTable(GameDataTable::LegacyTerrainMap);
        DestroyAssetManager();
        GameEffectsTest::TearDown();
    }

    void Settle()
    {
        for (int i = 0; i < 50; ++i)
        {
            m_threads.WaitForIdle();
            m_threads.Update();
            if (GetWorldManager() != nullptr)
                m_world->Update();
        }
    }

    std::vector<QMObjectPtr> PlaceholdersAt(int32_t x, int32_t y)
    {
        std::vector<QMObjectPtr> contents;
        std::vector<QMObjectPtr> placeholders;
        if (GetWorldManager() == nullptr || !m_world->GetTileContents(x, y, contents))
            return placeholders;
        for (const QMObjectPtr& object : contents)
            if (object->GetId() == kPlaceholderId)
                placeholders.push_back(object);
        return placeholders;
    }

    QMWaypointPtr AddPlace(uint32_t serial, uint16_t x, uint16_t y)
    {
        m_placed.emplace_back(x, y);
        m_manager.OnAddWaypoint(
            ServerRecord(serial, x, y, 0, kUserType, QMWaypoint::kFixedPositionFlag, 9400));
        return m_manager.FindServerWaypoint(serial);
    }

    static std::vector<std::shared_ptr<IQMEffect>> EffectsOn(const QMObjectPtr& object)
    {
        const auto component =
            std::dynamic_pointer_cast<QMObjectComponentEffects>(object->GetComponent(kComponentEffects));
        return component != nullptr ? component->GetEffects() : std::vector<std::shared_ptr<IQMEffect>>{};
    }

    std::shared_ptr<effectkit::TaggedDefinition> m_definition = Tagged("mark");
    ScopedProcessorCount m_processors{4};
    ScopedWorkingFolder m_working;
    ScopedObjectManagerWorld m_objects;
    thread_monitor::ThreadManager m_threads{true};
    ChunkNoticeServices m_worldServices;
    WorldDataSet m_data;
    QMWorldManager* m_world = nullptr;
    LiveWorldWaypointServices m_services;
    ScopedService<IWaypointServices> m_servicesSlot{&m_services};
    QMWaypointInitData m_initData = MakeInitData();
    QMWaypointManager m_manager;
    std::vector<std::pair<int32_t, int32_t>> m_placed;
};

TEST_F(WaypointPlaceholderTest, ALoadedPlaceShowsItsEffectOnAPlaceholderInItsCellUntilHidden)
{
    ASSERT_TRUE(m_world->IsChunkReady(MakeChunkKey(1010, 1012, 0)));
    const QMWaypointPtr waypoint = AddPlace(0x3000, 1010, 1012);
    ASSERT_NE(waypoint, nullptr);
    ASSERT_TRUE(waypoint->HasGameViewEffect());
    ASSERT_EQ(m_definition->instances.size(), 1u);
    EXPECT_EQ(m_definition->instances[0]->starts, 1);

    // The placeholder stands in the place's cell of the chunk, carrying the effect.
    const std::vector<QMObjectPtr> placeholders = PlaceholdersAt(1010, 1012);
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(m_definition->objects.back(), placeholders[0].get());
    EXPECT_EQ(placeholders[0]->GetPosition(), (QMCellPosition{1010, 1012, 0}));
    const std::vector<std::shared_ptr<IQMEffect>> carried = EffectsOn(placeholders[0]);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0], m_definition->instances[0]);
    EXPECT_TRUE(PlaceholdersAt(1011, 1012).empty());

    // Hidden in the game view: the effect stops.
    EXPECT_TRUE(m_manager.SetTypeDisplayInfo(kUserType, "GAMEVIEW", 0, false));
    EXPECT_FALSE(waypoint->HasGameViewEffect());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "mark stop"), 1);

    // Shown again: a new effect starts at the place.
    EXPECT_TRUE(m_manager.SetTypeDisplayInfo(kUserType, "GAMEVIEW", 0, true));
    ASSERT_TRUE(waypoint->HasGameViewEffect());
    ASSERT_EQ(m_definition->instances.size(), 2u);
    EXPECT_EQ(m_definition->instances[1]->starts, 1);
    EXPECT_EQ(m_definition->objects.back()->GetPosition(), (QMCellPosition{1010, 1012, 0}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "mark stop"), 1);
}

TEST_F(WaypointPlaceholderTest, AFarPlaceWaitsForItsChunkToLoadAndForThePassInterval)
{
    const uint32_t key = MakeChunkKey(1070, 1000, 0);
    ASSERT_FALSE(m_world->IsChunkReady(key));
    const QMWaypointPtr waypoint = AddPlace(0x3001, 1070, 1000);
    ASSERT_NE(waypoint, nullptr);
    EXPECT_FALSE(waypoint->HasGameViewEffect());
    EXPECT_TRUE(m_definition->instances.empty());

    // The player walks there: the load job reports the chunk, the next pass starts the effect.
    m_world->SetCenter(1070, 1000);
    Settle();
    ASSERT_TRUE(m_world->IsChunkReady(key));
    m_manager.Update(1000);
    EXPECT_FALSE(waypoint->HasGameViewEffect()) << "too soon after the last pass";
    m_manager.Update(1000);
    ASSERT_TRUE(waypoint->HasGameViewEffect());
    ASSERT_EQ(m_definition->instances.size(), 1u);
    const std::vector<QMObjectPtr> placeholders = PlaceholdersAt(1070, 1000);
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(m_definition->objects.back(), placeholders[0].get());

    EXPECT_TRUE(m_manager.SetTypeDisplayInfo(kUserType, "GAMEVIEW", 0, false));
    EXPECT_FALSE(waypoint->HasGameViewEffect());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "mark stop"), 1);
}
} // namespace
} // namespace qm_waypoints
