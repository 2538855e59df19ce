// The test shard's scripted world over loopback, behind the whole login road: after each step
// the client's object map holds the announced objects with their ids, types, positions and
// layers, and moves and deletes change it.
#include "net/core/GameServerConnection.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace scripted_world;

constexpr uint32_t kScriptedHuman = kMobileTypeBase + 400;

class ScriptedWorldLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t type :
             {kScriptedHuman, uint32_t{kShirtGraphic}, kMobileTypeBase + 117, uint32_t{kGroundItemGraphic},
              uint32_t{kStackGraphic}, uint32_t{kRecordItemGraphic}, uint32_t{kBackpackGraphic},
              uint32_t{kAnimatedItemGraphic}})
        {
            scope.world.services.AddDefinition(type);
        }
        scope.world.services.definitions[kStackGraphic]->tileFlags = 0x800; // stackable
        scope.world.services.mobileMovement = [] { return std::make_shared<RecordingMobileMovement>(); };
        scope.world.services.playerMovement = [] { return std::make_shared<RecordingPlayerMovement>(); };

        scope.equipment->RegisterHandlers();
        scope.movement->RegisterHandlers();
    }

    static bool PollUntil(const std::function<bool()>& done) { return ScopedLoopbackClient::PollUntil(done); }

    // Asks the shard for its next step.
    void NextStep()
    {
        QMNetMessageSendPtr ping = CreateGameMessage(0x73, false);
        ping->WriteUInt8(static_cast<uint8_t>(m_step++));
        GetGameServerConnection()->Send(ping);
    }

    QMObjectPtr Find(uint32_t serial) { return scope.world.manager->FindObject(serial); }
    uint64_t Layer(uint32_t mobile, int32_t layer)
    {
        const auto equipment = scope.equipment->GetOrCreateEquipment(mobile, false);
        return equipment != nullptr ? equipment->GetLayerItem(layer) : 0;
    }
    void ExpectObject(uint32_t serial, uint32_t type, QMCellPosition position)
    {
        const QMObjectPtr object = Find(serial);
        ASSERT_NE(object, nullptr) << serial;
        EXPECT_EQ(object->GetType(), type) << serial;
        EXPECT_EQ(object->GetPosition(), position) << serial;
    }

    ScopedObjectMessageWorld scope;
    LoginTestHost m_host;
    ScopedLoopbackClient m_client;
    int m_step = 0;
};

TEST_F(ScriptedWorldLoopbackTest, EachStepOfTheScriptedWorldShowsInTheObjectMap)
{
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.scriptedWorld = true;
    config.scriptedWorldStepped = true;
    const int32_t x = config.playerX;
    const int32_t y = config.playerY;
    const int32_t z = config.playerZ;
    const uint32_t player = config.playerSerial;
    // The items lie on the demonstration ground of their cells, the mobiles at the player's height.
    const auto ground = [&](int32_t dx, int32_t dy) {
        return static_cast<int32_t>(
            DemoGroundZ(static_cast<uint16_t>(x + dx), static_cast<uint16_t>(y + dy)));
    };
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(config), error)) << error;
    ASSERT_TRUE(PollUntil([&] { return m_host.playersCreated == 1; }));

    // The login path builds the player from the confirm.
    QMObjectCreateInfo info = AnnouncedPlayerInfo(m_host.player);
    const QMObjectPtr self = scope.world.manager->CreatePlayer(info);
    ASSERT_NE(self, nullptr);

    NextStep(); // facet and player update
    ASSERT_TRUE(PollUntil([&] { return scope.services.facet == 0; }));
    ExpectObject(player, kScriptedHuman, {x, y, z});
    EXPECT_EQ(Find(player), self);

    NextStep(); // a mobile with its shirt and mount
    ASSERT_TRUE(PollUntil([&] { return Find(kMount) != nullptr; }));
    ExpectObject(kMobile, kScriptedHuman, {x + 1, y, z});
    EXPECT_EQ(Find(kMobile)->GetDirection(), 2);
    EXPECT_EQ(Layer(kMobile, kShirtLayer), kShirt);
    EXPECT_EQ(Layer(kMobile, 25), kMount);
    EXPECT_EQ(Find(kShirt)->GetType(), kShirtGraphic);
    EXPECT_EQ(Find(kShirt)->GetHue(), 0x21u);
    EXPECT_EQ(Find(kShirt)->GetWearerId(), kMobile);
    EXPECT_EQ(Find(kMount)->GetType(), kMobileTypeBase + 117);
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(scope.world.manager->GetObjectsAt(x + 1, y, cell));
    EXPECT_EQ(cell, std::vector<QMObjectPtr>{Find(kMobile)});

    NextStep(); // items on the ground, the animated one last
    ASSERT_TRUE(PollUntil([&] { return Find(kAnimatedItem) != nullptr; }));
    ExpectObject(kGroundItem, kGroundItemGraphic, {x + 2, y + 1, ground(2, 1)});
    ExpectObject(kStack, kStackGraphic, {x - 1, y + 2, ground(-1, 2)});
    EXPECT_EQ(Find(kStack)->GetAmount(), kStackAmount);
    EXPECT_EQ(Find(kStack)->GetHue(), 0x21u);
    ExpectObject(kRecordItem, kRecordItemGraphic, {x - 2, y, ground(-2, 0)});
    ExpectObject(kAnimatedItem, kAnimatedItemGraphic, {x - 2, y - 2, ground(-2, -2)});

    NextStep(); // the player's backpack (its contents are the container manager's)
    ASSERT_TRUE(PollUntil([&] { return Find(kBackpack) != nullptr; }));
    EXPECT_EQ(Layer(player, QMObjectComponentEquipment::kBackpackLayer), kBackpack);
    EXPECT_EQ(Find(kBackpack)->GetType(), kBackpackGraphic);
    EXPECT_EQ(Find(kBackpack)->GetWearerId(), player);

    NextStep(); // a corpse with what lies on it
    ASSERT_TRUE(PollUntil([&] { return Layer(kCorpse, kShirtLayer) != 0; }));
    ExpectObject(kCorpse, kScriptedHuman, {x, y - 2, z});
    EXPECT_TRUE(Find(kCorpse)->IsCorpse());
    EXPECT_EQ(Layer(kCorpse, kShirtLayer), kCorpseItem);

    NextStep(); // the mobile walks, the ground item is moved
    ASSERT_TRUE(PollUntil([&] { return Find(kGroundItem) && Find(kGroundItem)->GetPosition().x == x + 3; }));
    ExpectObject(kMobile, kScriptedHuman, {x + 2, y, z});
    EXPECT_EQ(Layer(kMobile, kShirtLayer), kShirt);
    ExpectObject(kGroundItem, kGroundItemGraphic, {x + 3, y + 1, ground(3, 1)});

    NextStep(); // the ground item and the mobile leave; what it wore goes with it
    ASSERT_TRUE(PollUntil([&] { return Find(kMobile) == nullptr; }));
    EXPECT_EQ(Find(kGroundItem), nullptr);
    EXPECT_EQ(Find(kShirt), nullptr);
    EXPECT_EQ(Find(kMount), nullptr);
    EXPECT_EQ(Find(player), self);
    EXPECT_NE(Find(kBackpack), nullptr);
    EXPECT_NE(Find(kStack), nullptr);
}

} // namespace
