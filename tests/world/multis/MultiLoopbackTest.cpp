// A house over loopback, behind the whole login road: the test shard places it (0xF3 kind 2),
// the client builds its collection's tiles, asks for its design (0xBF 0x1E), builds and stores
// the format-3 design it gets back, and the version message that follows asks nothing more.
#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "net/core/GameServerConnection.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/MultiTestWorld.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tests/world/multis/MultiLoopbackFixture.h"
#include "tools/shardlib/ScriptedWorldMultis.h"
#include "tools/shardlib/TestShard.h"
#include "world/data/WorldDataServices.h"
#include "world/multis/MultiDesignMessages.h"
#include "world/multis/MultiManagerServices.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"

#include <gtest/gtest.h>

namespace
{
class MultiLoopbackTest : public MultiLoopbackFixture
{
protected:
    void SetUp() override
    {
        using namespace scripted_world;
        AddDefinitions({uint32_t{kHouseWallGraphic}, uint32_t{kHouseFloorGraphic}, kFoundation});
        AddCollection(kHouseCollection, kFoundation, 3, 3);
        InstallMultiWorld(housing);
        GetService<IObjectManagerMultis>().StartMultiManager();
    }
    void TearDown() override { RemoveMultiWorld(); }

    static constexpr uint32_t kFoundation = 1171;

    MultiTestHousing housing;
    LoginTestHost m_host;
    ScopedLoopbackClient m_client;
};
} // namespace

TEST_F(MultiLoopbackTest, TheHouseAppearsItsDesignArrivesAndIsStored)
{
    using namespace scripted_world;
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.scriptedWorld = true;
    config.houseStep = true;
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(config), error)) << error;
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return m_host.playersCreated == 1; }));
    QMObjectCreateInfo info = AnnouncedPlayerInfo(m_host.player);
    ASSERT_NE(scope.world.manager->CreatePlayer(info), nullptr);

    const int32_t houseX = config.playerX + kHouseOffsetX;
    const int32_t houseY = config.playerY + kHouseOffsetY;
    QMMultiManager* const manager = GetMultiManager();
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil(
        [&]
        {
            const auto multi = manager->FindVisibleMulti(kHouse);
            return multi != nullptr && multi->GetVersion() == kHouseDesignRevision &&
                   shell.Count("MULTI: object 1073741936 same version as server\n") == 1;
        }))
        << ::testing::PrintToString(shell.Lines());

    // The foundation and, on the west edge, the design's wall, as the world's cell query lists
    // them.
    std::vector<QMObjectPtr> contents;
    GetService<WorldDataServices>().CollectMultiObjectsAt(houseX - 3, houseY, contents);
    std::vector<uint32_t> types;
    for (const QMObjectPtr& object : contents)
    {
        types.push_back(object->GetType());
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{kHouseWallGraphic, kFoundation}));
    EXPECT_EQ(manager->FindVisibleMulti(kHouse)->GetComponentCount(), 13u + 5u);
    EXPECT_EQ(shell.CountPrefix("MULTI:    Ask server for multi template for 1073741936"), 1u);
    EXPECT_EQ(shell.Count("MULTI: archiving 1073741936, size 98: \n"), 1u);

    // The stored design is the one received.
    const std::string path = manager->GetDiskCachePath();
    GetService<IObjectManagerMultis>().StopMultiManager();
    CircularPoolMemoryMappedFile pool(path.c_str());
    ASSERT_NE(pool.Open(), nullptr);
    int32_t length = 0;
    const uint8_t* payload = pool.GetRecord(static_cast<int32_t>(kHouse), &length);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(length, 98);
    EXPECT_EQ(payload[0], kHouseDesignRevision);
    pool.Close();
    GetService<IObjectManagerMultis>().StartMultiManager();
}
