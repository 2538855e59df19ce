// The world manager over generated data: nine chunks load around the centre on job threads,
// cells answer with the stored heights, flags and types, statics become client objects in draw
// order, the eviction order, failed loads that can be asked for again, the first update's 0xFB
// and a stress run that moves the centre while chunks load.
#include "world/data/QMWorldManager.h"

#include "core/threads/ThreadManager.h"
#include "files/assets/AssetManager.h"
#include "files/gamedata/GameData.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/FakeProcessorKit.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/data/WorldDataServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectMessageServices.h"

#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
class RecordingServices final : public WorldDataServices
{
public:
    void SendGameMessage(const QMNetMessageSendPtr& message) override
    {
        sent.push_back(BufferBytes(*message->GetBuffer()));
    }
    bool GetDisplayAllHouseContents() override { return true; }
    void LastLocationStored(int32_t x, int32_t y, int32_t z, int32_t facet) override
    {
        stored.push_back({x, y, z, facet});
    }
    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::array<int32_t, 4>> stored;
};

class WorldManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        auto tree = m_world.services.AddDefinition(3274);
        tree->tileFlags = 0x40;
        tree->properties[kPropertyHeight] = 20;
        m_world.services.AddDefinition(1169)->tileFlags = 0x200;
        ServiceSlot<WorldDataServices>::Install(&m_services);
        RegisterWorldJobTypes(m_threads);
        m_manager = CreateWorldManager();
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

    ScopedProcessorCount m_processors{4};
    ScopedWorkingFolder m_working;
    ScopedObjectManagerWorld m_world;
    thread_monitor::ThreadManager m_threads{true};
    RecordingServices m_services;
    WorldDataSet m_data;
    QMWorldManager* m_manager = nullptr;
};

int32_t ExpectedZ(int32_t x, int32_t y)
{
    return (x + y) % 5;
}
} // namespace

TEST_F(WorldManagerTest, NineChunksLoadAroundTheCentreAndAnswerCellQueries)
{
    EXPECT_EQ(m_manager->GetTerrainZ(1000, 1000), -128);
    m_manager->SetFacet(0);
    m_manager->SetCenter(1000, 1000);
    EXPECT_EQ(m_manager->GetCentreChunkKey(), MakeChunkKey(1000, 1000, 0));
    Settle();
    for (int32_t dx = -32; dx <= 32; dx += 32)
        for (int32_t dy = -32; dy <= 32; dy += 32)
            EXPECT_TRUE(m_manager->IsChunkReady(MakeChunkKey(1000 + dx, 1000 + dy, 0))) << dx << "," << dy;
    EXPECT_FALSE(m_manager->IsChunkReady(MakeChunkKey(1000 + 64, 1000, 0)));

    EXPECT_EQ(m_manager->GetTerrainZ(1000, 1000), ExpectedZ(1000, 1000));
    EXPECT_EQ(m_manager->GetTerrainZ(970, 1030), ExpectedZ(970, 1030));
    // Tile 4 (dirt) maps to terrain 2 whose variant 1 has flag 0x40; tile 3 to terrain 1.
    EXPECT_EQ(m_manager->GetTerrainType(1000, 1000), ((1000 / 8 + 1000 / 8) % 3 == 0) ? 2u : 1u);
    EXPECT_EQ(m_manager->GetTerrainType(1016, 1000), 2u);
    EXPECT_EQ(m_manager->GetCellTileFlags(1016, 1000), 0x40u);
    EXPECT_EQ(m_manager->GetCellTileFlags(1000, 1000), 0u);
    EXPECT_EQ(m_manager->GetTerrainZ(-1, 5), -128);
    EXPECT_EQ(m_manager->GetTerrainZ(32737, 5), -128);
    uint32_t type = 99;
    ASSERT_TRUE(LuaGetTerrainType(1016.9, 1000.9, type));
    EXPECT_EQ(type, 2u);

    // The tree at (1020, 988) (17 * 60, 13 * 76) is a client object in its cell.
    std::vector<QMObjectPtr> contents;
    ASSERT_TRUE(m_manager->GetTileContents(1020, 988, contents));
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0]->GetType(), 3274u);
    EXPECT_NE(contents[0]->GetId() >> 32, 0u);
    EXPECT_EQ(contents[0]->GetStackIndex(), 1);
    // The tree blocks the line of sight along row 988 at its own height.
    const int32_t z = ExpectedZ(1020, 988);
    EXPECT_FALSE(m_manager->HasLineOfSight(1010, 988, z, 1030, 988, z));
    EXPECT_TRUE(m_manager->HasLineOfSight(1010, 989, z, 1030, 989, z));
    EXPECT_TRUE(m_manager->HasLineOfSight(1019, 988, z, 1020, 988, z));
    EXPECT_GT(m_manager->GetTerrainNodeCount(), 0u);
}

TEST_F(WorldManagerTest, StaticsKeepDrawOrderAndThePlayerIsDroppedOntoTheLowestSurface)
{
    QMObjectCreateInfo info(1, 0, 3274, true, 0, 1001, 1001, -128, 0, false, false);
    const QMObjectPtr player = m_world.manager->CreatePlayer(info);
    ASSERT_NE(player, nullptr);
    m_manager->SetFacet(0);
    m_manager->SetCenter(1001, 1001);
    Settle();

    std::vector<QMObjectPtr> contents;
    ASSERT_TRUE(m_manager->GetTileContents(1001, 1001, contents));
    ASSERT_GE(contents.size(), 3u);
    EXPECT_EQ(contents[0]->GetType(), 3274u);
    EXPECT_EQ(contents[1]->GetHue(), 1u);
    EXPECT_EQ(contents[2]->GetHue(), 2u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(contents[static_cast<size_t>(i)]->GetStackIndex(), i + 1);
    // Terrain 2 at (1001, 1001); the floors' tops at 0 are lower, the tree has no surface flag.
    EXPECT_EQ(player->GetPosition().z, 0);
    EXPECT_EQ(GetLastLocation().x, 1001);
    ASSERT_FALSE(m_services.stored.empty());
    const LastLocationRecord last = GetLastLocation();
    EXPECT_EQ(m_services.stored.back(), (std::array<int32_t, 4>{1001, 1001, last.z, 0}));
}

TEST_F(WorldManagerTest, FacetMessagesAndNewObjectsUseTheWorldManagersFacet)
{
    ObjectMessageServices& messages = GetService<ObjectMessageServices>();
    EXPECT_EQ(messages.GetCurrentFacet(), -1);
    EXPECT_EQ(GetService<IObjectManagerWorldData>().GetCurrentFacet(), 0);
    messages.SetFacet(1);
    EXPECT_EQ(m_manager->GetFacet(), 1);
    EXPECT_EQ(messages.GetCurrentFacet(), 1);
    EXPECT_EQ(GetService<IObjectManagerWorldData>().GetCurrentFacet(), 1);
}

TEST_F(WorldManagerTest, FirstUpdateSendsHouseContentsOnce)
{
    m_manager->Update();
    m_manager->Update();
    ASSERT_EQ(m_services.sent.size(), 1u);
    EXPECT_EQ(m_services.sent[0], (std::vector<uint8_t>{0xFB, 1}));
}

TEST_F(WorldManagerTest, MissingSectorCanBeRequestedAgain)
{
    m_manager->SetFacet(0);
    const uint32_t key = MakeChunkKey(3000, 3000, 0);
    m_manager->GetChunks().RequestChunk(key);
    Settle();
    EXPECT_FALSE(m_manager->IsChunkReady(key));
    EXPECT_FALSE(m_manager->GetChunks().IsRequested(key));
    for (const auto& chunk : m_manager->GetChunks().GetPool())
        EXPECT_NE(chunk->key.load(), key);
}

TEST_F(WorldManagerTest, ChunksOutsideThePlayersRegionAreForgotten)
{
    m_manager->SetFacet(0);
    m_manager->SetCenter(1000, 1000);
    Settle();
    const uint32_t key = MakeChunkKey(5200, 1000, 0);
    m_manager->GetChunks().RequestChunk(key);
    Settle();
    EXPECT_FALSE(m_manager->IsChunkReady(key));
    EXPECT_FALSE(m_manager->GetChunks().IsRequested(key));
}

TEST_F(WorldManagerTest, EvictionOrderPrefersEmptyThenOtherFacetThenFarthest)
{
    WorldChunkManager& chunks = m_manager->GetChunks();
    const auto& pool = chunks.GetPool();
    auto place = [&](size_t index, uint32_t key, int32_t facet, int32_t cx, int32_t cy)
    {
        pool[index]->key.store(key);
        pool[index]->facet = facet;
        pool[index]->centreX = cx;
        pool[index]->centreY = cy;
    };
    for (size_t i = 0; i < pool.size(); ++i)
        place(i, static_cast<uint32_t>(i + 1), 0, 1000 + static_cast<int32_t>(i), 1000);
    place(14, 100, 0, 1100, 1000); // farthest of facet 0
    EXPECT_EQ(chunks.PickVictim(1000, 1000, 0), pool[14].get());
    place(3, 200, 2, 1000, 1000); // another facet
    place(5, 201, 1, 1000, 1000); // a smaller other facet
    EXPECT_EQ(chunks.PickVictim(1000, 1000, 0), pool[5].get());
    place(9, kNoChunk, 0, 0, 0);
    EXPECT_EQ(chunks.PickVictim(1000, 1000, 0), pool[9].get());
    for (size_t i = 0; i < pool.size(); ++i)
        place(i, kNoChunk, 0, 0, 0);
}

TEST(WorldManagerAverageTest, AverageHeightVectors)
{
    struct Case
    {
        int8_t z0, z1, z2, z3;
        int32_t expected;
    };
    const Case cases[] = {{0, 10, 4, 12, 11}, {-3, 0, 0, 4, -2}, {0, 2, 2, 0, 1}};
    for (const Case& c : cases)
    {
        WorldCell cell;
        cell.z0 = c.z0;
        cell.z1 = c.z1;
        cell.z2 = c.z2;
        cell.z3 = c.z3;
        WorldChunk chunk;
        chunk.key.store(MakeChunkKey(0, 0, 0));
        chunk.cells[0] = cell;
        QMWorldManager manager;
        manager.Init();
        manager.SetFacet(0);
        ChunkLockToken token(true);
        // Put the prepared cell into the store's first buffer.
        WorldChunk* buffer = manager.GetChunks().AcquireChunk(MakeChunkKey(0, 0, 0), token);
        buffer->cells[0] = cell;
        buffer->ready.store(true);
        token.Release();
        EXPECT_EQ(manager.GetTerrainAverageZ(0, 0), c.expected);
        manager.Shutdown();
    }
}

TEST_F(WorldManagerTest, StressMovingCentreWhileChunksLoad)
{
    m_manager->SetFacet(0);
    for (int frame = 0; frame < 300; ++frame)
    {
        const int32_t x = 960 + (frame * 37) % 128;
        const int32_t y = 960 + (frame * 53) % 128;
        m_manager->SetCenter(x, y);
        m_manager->Update();
        int32_t cx = x + (frame % 7) - 3;
        (void)m_manager->GetTerrainZ(cx, y);
        m_threads.Update();
    }
    Settle();
    m_manager->SetCenter(1000, 1000);
    Settle();
    EXPECT_EQ(m_manager->GetTerrainZ(1000, 1000), ExpectedZ(1000, 1000));
    for (const auto& chunk : m_manager->GetChunks().GetPool())
    {
        const uint32_t key = chunk->key.load();
        if (key == kNoChunk)
            continue;
        for (const auto& other : m_manager->GetChunks().GetPool())
        {
            if (other != chunk)
            {
                EXPECT_NE(other->key.load(), key);
            }
        }
        EXPECT_FALSE(m_manager->GetChunks().IsRequested(key) && chunk->ready.load());
    }
}
