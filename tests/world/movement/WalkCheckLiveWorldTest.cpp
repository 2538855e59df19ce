// The walk check over the live world: the demonstration world's chunks loaded around the player
// by the world manager, its statics as objects of their cells and the object manager's player
// and definitions. The live queries answer as the world manager does, and steps into trees,
// impassable dirt and unloaded chunks fail while steps over the rolling grass succeed.
#include "world/movement/WalkCheck.h"

#include "core/threads/ThreadManager.h"
#include "files/assets/AssetManager.h"
#include "files/gamedata/GameData.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/FakeProcessorKit.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldCoordinates.h"
#include "world/data/WorldDataServices.h"
#include "world/movement/QMMovementManager.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kWalkTree = 3274;
constexpr uint32_t kWalkHuman = kMobileTypeBase + 400;

class WalkCheckLiveWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        auto tree = m_world.services.AddDefinition(kWalkTree);
        tree->tileFlags = 0x40;
        tree->properties[kPropertyHeight] = 20;
        tree->properties[kPropertyWeight] = 255;
        m_world.services.AddDefinition(1169)->tileFlags = 0x200;
        m_world.services.AddDefinition(kWalkHuman);
        ServiceSlot<WorldDataServices>::Install(&m_services);
        RegisterWorldJobTypes(m_threads);
        m_manager = CreateWorldManager();

        QMObjectCreateInfo info(0x1000, 0, kWalkHuman, true, 0, 1000, 1000, 0, 4, false, false);
        ASSERT_NE(m_world.manager->CreatePlayer(info), nullptr);
        m_manager->SetFacet(0);
        m_manager->SetCenter(1000, 1000);
        Settle();
    }
    void TearDown() override
    {
        Settle();
        DestroyWorldManager();
        Settle();
        ServiceSlot<WorldDataServices>::Install(nullptr);
        ClearGameDataTable(GameDataTable::LegacyTerrainMap);
    }

    void Settle()
    {
        for (int i = 0; i < 50; ++i)
        {
            m_threads.WaitForIdle();
            m_threads.Update();
            if (m_manager != nullptr && GetWorldManager() != nullptr)
                m_manager->Update();
        }
    }

    bool Step(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t& newZ)
    {
        bool doorNear = false;
        return m_check.GetNewZ(x, y, m_manager->GetTerrainAverageZ(x, y), tx, ty, newZ, doorNear);
    }

    ScopedProcessorCount m_processors{4};
    ScopedWorkingFolder m_working;
    ScopedObjectManagerWorld m_world;
    thread_monitor::ThreadManager m_threads{true};
    WorldDataServices m_services;
    WorldDataSet m_data;
    QMWorldManager* m_manager = nullptr;
    WalkCheck m_check{GetLiveWalkWorld()};
};

TEST_F(WalkCheckLiveWorldTest, TheLiveQueriesAnswerAsTheWorldManagerDoes)
{
    IWalkWorld& live = GetLiveWalkWorld();
    EXPECT_EQ(live.GetFacet(), 0);
    EXPECT_TRUE(live.IsChunkLoaded(MakeChunkKey(1000, 1000, 0)));
    EXPECT_FALSE(live.IsChunkLoaded(MakeChunkKey(1000 + 64, 1000, 0)));
    for (const auto& [x, y] : {std::pair{1000, 1000}, std::pair{1016, 1000}, std::pair{970, 1030}})
    {
        int32_t minZ = 0;
        int32_t averageZ = 0;
        int32_t maxZ = 0;
        live.GetTerrainHeights(x, y, minZ, averageZ, maxZ);
        EXPECT_EQ(minZ, m_manager->GetTerrainMinZ(x, y));
        EXPECT_EQ(averageZ, m_manager->GetTerrainAverageZ(x, y));
        EXPECT_EQ(maxZ, m_manager->GetTerrainMaxZ(x, y));
        EXPECT_EQ(live.GetTerrainAverageZ(x, y), averageZ);
        EXPECT_EQ(live.GetCellTileFlags(x, y), m_manager->GetCellTileFlags(x, y));
    }
    std::vector<QMObjectPtr> contents;
    live.GetTileContents(1020, 988, contents);
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0]->GetType(), kWalkTree);
    EXPECT_EQ(live.GetObjectWeight(kWalkTree), 255u);
    EXPECT_EQ(live.GetObjectWeight(1), 0u);
    ASSERT_NE(live.GetPlayer(), nullptr);
    EXPECT_EQ(live.GetPlayer()->GetId(), 0x1000u);
}

TEST_F(WalkCheckLiveWorldTest, TreesDirtAndUnloadedChunksBlockWhileGrassIsWalkable)
{
    int32_t newZ = 0;
    // The tree at (1020, 988) stands on grass; its neighbour is grass too.
    EXPECT_FALSE(Step(1019, 988, 1020, 988, newZ));
    // With the speed-up flag nothing blocks.
    SetMovementSpeedUp(true);
    const bool unrestricted = Step(1019, 988, 1020, 988, newZ);
    SetMovementSpeedUp(false);
    EXPECT_TRUE(unrestricted);
    EXPECT_TRUE(Step(1019, 989, 1020, 989, newZ));
    EXPECT_EQ(newZ, m_manager->GetTerrainAverageZ(1020, 989));
    // Dirt is impassable: (1016, 1000) is dirt, (1015, 1000) grass.
    ASSERT_EQ(m_manager->GetCellTileFlags(1016, 1000), 0x40u);
    EXPECT_FALSE(Step(1015, 1000, 1016, 1000, newZ));
    // The loaded chunks end with the last column of the centre chunk's east neighbour.
    const int32_t edge = (1000 / kChunkSize + 2) * kChunkSize - 1;
    EXPECT_FALSE(Step(edge, 1001, edge + 1, 1001, newZ));
}

} // namespace
