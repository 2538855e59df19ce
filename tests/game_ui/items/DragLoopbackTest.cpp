// Drag and drop against the test shard over loopback: an item picked up from the ground and
// dropped into the player's backpack arrives there by the shard's answer, and a pick-up the
// shard refuses puts the item back where it lay, in the target list too.
#include "game_ui/actions/Targeting.h"
#include "game_ui/actions/TargetingServices.h"
#include "game_ui/items/DragSlot.h"
#include "net/core/NetworkService.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/RunFrames.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/WorldMessages.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"
#include "world/objects/QMObjectManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace DragLoopbackTest
{
namespace
{
using namespace qm_items;

constexpr uint32_t kPlayerSerial = 0x00000ABC;
constexpr uint32_t kPack = 0x40000100;
constexpr uint32_t kCoins = 0x40000200;
constexpr uint32_t kStatue = 0x40000300;
constexpr uint16_t kPackGraphic = 0x0E75;
constexpr uint16_t kCoinGraphic = 0x0EED;
constexpr uint16_t kStatueGraphic = 0x12D8;
constexpr int32_t kStartX = 100;
constexpr int32_t kStartY = 100;

uint32_t ReadSerial(const std::vector<uint8_t>& message, size_t at)
{
    return (uint32_t{message[at]} << 24) | (uint32_t{message[at + 1]} << 16) |
           (uint32_t{message[at + 2]} << 8) | message[at + 3];
}

// The player wears a backpack and two items lie beside him. A pick-up of the statue is refused
// (reason 1); a drop into the backpack is answered with the item added to it.
class DragShard final : public TestShard
{
public:
    using TestShard::TestShard;
    void OnWorldEntered(GameLink& link) override
    {
        TestShard::OnWorldEntered(link);
        link.Send(BuildWornItemMessage(kPack, kPackGraphic, 21, kPlayerSerial, 0));
    }
    void OnGameMessage(GameLink& link, const std::vector<uint8_t>& message) override
    {
        // The ground items come with the answer to the client's first resync, once the client
        // stands in the world.
        if (!message.empty() && message[0] == 0x22 && !itemsSent)
        {
            itemsSent = true;
            link.Send(BuildItemMessage(WorldItem{kCoins, kCoinGraphic, 1, kStartX + 1, kStartY, 0, 0}));
            link.Send(BuildItemMessage(WorldItem{kStatue, kStatueGraphic, 1, kStartX, kStartY + 1, 0, 0}));
        }
        if (!message.empty() && message[0] == 0x07 && message.size() >= 7)
        {
            if (ReadSerial(message, 1) == kStatue)
                link.Send({0x27, 0x01});
            return;
        }
        if (!message.empty() && message[0] == 0x08 && message.size() >= 15)
        {
            ContainerItemRecord added;
            added.serial = ReadSerial(message, 1);
            added.graphic = kCoinGraphic;
            added.amount = 1;
            added.x = 44;
            added.y = 65;
            added.container = ReadSerial(message, 11);
            link.Send(BuildAddToContainerMessage(added));
            link.Send({0x29});
            return;
        }
        TestShard::OnGameMessage(link, message);
    }
    bool itemsSent = false;
};

class DragLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.RemoveFixturePlayer();
        // The backpack is a container by its definition.
        w.scope.world.services.AddDefinition(kPackGraphic)->tileFlags = 0x200000;
        w.scope.world.services.AddDefinition(kCoinGraphic)->tileFlags = 0x800;
        w.scope.world.services.AddDefinition(kStatueGraphic);
        CreateWorldManager();
        m_client.emplace(ScopedPlayerMovementWorld::LoopbackSetup(
            [this]
            {
                w.RegisterWorldHandlers();
                CreateContainerManager()->RegisterHandlers();
            }));
        slot = CreateDragSlot();
        slot->RegisterHandlers(nullptr);
    }
    void TearDown() override
    {
        DestroyDragSlot();
        m_player.reset();
        m_client.reset();
        DestroyContainerManager();
        DestroyWorldManager();
    }
    void Frame()
    {
        GetNetworkService()->Poll();
        slot->Update();
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return qm::test::RunFramesUntil([this] { Frame(); }, done, timeoutMs);
    }
    void EnterWorld()
    {
        QMObjectCreateInfo info(kPlayerSerial, 0, ScopedPlayerMovementWorld::kHuman, true, 0, kStartX,
                                kStartY, 0, 2, false, false);
        m_player = w.scope.world.manager->CreatePlayer(info);
        ASSERT_NE(m_player, nullptr);
        ShardConfig config = ScopedPlayerMovementWorld::ShardConfigAt(kStartX, kStartY);
        config.playerSerial = kPlayerSerial;
        auto shard = std::make_unique<DragShard>(config);
        m_shard = shard.get();
        std::string error;
        ASSERT_TRUE(m_client->Connect(std::move(shard), error)) << error;
        ASSERT_TRUE(RunUntil([&] { return m_host.playersCreated == 1; }));
        const auto movement = ScopedPlayerMovementWorld::MovementOf(m_player);
        ASSERT_NE(movement, nullptr);
        movement->RequestResync();
        ASSERT_TRUE(RunUntil(
            [&]
            {
                return FindWorldObject(kCoins) != nullptr && FindWorldObject(kStatue) != nullptr &&
                       GetContainerManager()->GetContainerComponent(kPack) != nullptr;
            }));
    }

    ScopedPlayerMovementWorld w{false};
    LoginTestHost m_host;
    std::optional<ScopedLoopbackClient> m_client;
    DragShard* m_shard = nullptr;
    QMObjectPtr m_player;
    DragSlot* slot = nullptr;
};

TEST_F(DragLoopback, AnItemFromTheGroundIsDroppedIntoTheBackpack)
{
    EnterWorld();
    slot->StartItemDrag(kCoins, 1);
    ASSERT_EQ(slot->GetState(), kDragItem);
    EXPECT_EQ(FindWorldObject(kCoins), nullptr);
    ASSERT_TRUE(m_shard->WaitForMessage(true, 0x07, 5000));

    EXPECT_TRUE(slot->DropObjectToObject(kPack, 0, 0, 0));
    EXPECT_EQ(slot->GetState(), kDragNone);
    ASSERT_TRUE(m_shard->WaitForMessage(true, 0x08, 5000));
    ASSERT_TRUE(RunUntil(
        [&]
        {
            const auto coins = FindWorldObject(kCoins);
            return coins != nullptr && coins->GetContainerId() == kPack;
        }));
    EXPECT_TRUE(GetContainerManager()->GetContainerComponent(kPack)->Contains(kCoins));
}

TEST_F(DragLoopback, ARefusedPickUpPutsTheItemBackOnTheGround)
{
    qm_actions::Targeting& targeting = qm_actions::GetTargeting();
    targeting.Reset();
    qm_actions::TargetingObjectServices objectServices;
    ScopedService<IObjectManagerUserActions> objectSlot(&objectServices);
    EnterWorld();
    ASSERT_TRUE(targeting.IsInTargetList(kStatue));
    slot->StartItemDrag(kStatue, 1);
    ASSERT_EQ(slot->GetState(), kDragItem);
    EXPECT_EQ(FindWorldObject(kStatue), nullptr);
    EXPECT_FALSE(targeting.IsInTargetList(kStatue));
    ASSERT_TRUE(RunUntil([&] { return slot->GetState() == kDragNone; }));
    const auto statue = FindWorldObject(kStatue);
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(statue->GetPosition().x, kStartX);
    EXPECT_EQ(statue->GetPosition().y, kStartY + 1);
    EXPECT_EQ(statue->GetContainerId(), 0u);
    EXPECT_EQ(m_shard->CountMessages(true, 0x08), 0u);
    // Listed again, as it was before the pick-up.
    EXPECT_TRUE(targeting.IsInTargetList(kStatue));
    targeting.Reset();
}
} // namespace
} // namespace DragLoopbackTest
