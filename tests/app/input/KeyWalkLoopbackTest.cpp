// The movement keys against the test shard over loopback: key events pushed into the window go
// through the devices and the action mapper to the in-game key actions, so holding FORWARD walks
// the player with steps the shard acknowledges, releasing it stops him, and a turn key turns him
// where he stands.
#include "InputTestFixture.h"

#include "app/input/KeyBindingSlots.h"
#include "app/input/KeyBindings.h"
#include "app/shell/AppKeyActions.h"
#include "net/core/NetworkService.h"
#include "render/world/WorldViewerServices.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/RunFrames.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/shardlib/TestShard.h"

#include <functional>
#include <memory>
#include <optional>

namespace
{
constexpr int32_t kWalkStartX = 1000;
constexpr int32_t kWalkStartY = 1000;
constexpr uint8_t kUpKey = 200;
constexpr uint8_t kLeftKey = 203;

class KeyWalkLoopbackTest : public inputtest::InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        w.RemoveFixturePlayer();
        w.shell.pathfinding = false;
        w.shell.autorun = false;
        m_client.emplace(ScopedPlayerMovementWorld::LoopbackSetup([this] { w.RegisterWorldHandlers(); }));

        // The default bindings in the mapper, and the in-game actions as entering play gives them.
        input::CopyDefaultKeyBindings(false, GetUserSettings().keyBindings);
        ApplyKeyBindings();
        RegisterAppInGameActions();
    }

    void TearDown() override
    {
        UnregisterAppInGameActions();
        m_movement.reset();
        m_player.reset();
        m_client.reset();
        InputTest::TearDown();
    }

    // One client frame: the window's events, the devices and the mapper, the network, the
    // movement with the real frame time.
    void ClientFrame()
    {
        const float seconds = m_frameClock.Next();
        Frame(static_cast<uint32_t>(seconds * 1000.0f) + 1);
        GetNetworkService()->Poll();
        w.scope.movement->Update(seconds);
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return qm::test::RunFramesUntil([this] { ClientFrame(); }, done, timeoutMs);
    }
    void RunFor(int ms)
    {
        RunUntil([] { return false; }, ms);
    }
    bool Idle() const { return m_movement->GetMoves().empty() && m_movement->GetPendingMoves().empty(); }

    void EnterWorld()
    {
        std::string error;
        ASSERT_TRUE(m_client->Connect(
            std::make_unique<TestShard>(ScopedPlayerMovementWorld::ShardConfigAt(kWalkStartX, kWalkStartY)),
            error))
            << error;
        m_shard = m_client->GetShard();
        ASSERT_TRUE(RunUntil([&] { return m_host.playersCreated == 1; }));
        ASSERT_NO_FATAL_FAILURE(w.EnterAnnouncedPlayer(m_host.player, m_player, m_movement));
        ASSERT_EQ(GetService<IWorldViewerWorld>().GetPlayer(), m_player) << "the key actions' player";
        ASSERT_TRUE(RunUntil([&] { return !m_movement->IsBlocked(); }));
        m_frameClock.Restart();
    }

    ScopedPlayerMovementWorld w{false};
    LoginTestHost m_host;
    std::optional<ScopedLoopbackClient> m_client;
    TestShard* m_shard = nullptr;
    QMObjectPtr m_player;
    std::shared_ptr<QMObjectComponentMovementPlayer> m_movement;
    qm::test::FrameClock m_frameClock;
};

TEST_F(KeyWalkLoopbackTest, HoldingForwardWalksThePlayerAndReleasingStopsHim)
{
    EnterWorld();
    Key(kUpKey, true);
    ASSERT_TRUE(RunUntil([&] { return m_shard->GetStepsAcknowledged() >= 3; }));
    EXPECT_EQ(m_movement->GetKeyDirection(), 7);
    Key(kUpKey, false);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(m_movement->GetKeyDirection(), 8);
    const uint32_t stepped = m_shard->GetStepsAcknowledged();
    RunFor(400); // four steps' time: none follows the release
    EXPECT_EQ(m_shard->GetStepsAcknowledged(), stepped);

    // FORWARD is north-west on the map.
    const ShardPlayerState server = m_shard->GetPlayerState();
    EXPECT_EQ(server.direction, 7);
    EXPECT_LT(server.x, kWalkStartX);
    EXPECT_LT(server.y, kWalkStartY);
    EXPECT_EQ(kWalkStartX - server.x, kWalkStartY - server.y);
    EXPECT_EQ(m_player->GetPosition(), (QMCellPosition{server.x, server.y, server.z}));
}

TEST_F(KeyWalkLoopbackTest, TheTurnKeyTurnsThePlayerWithoutMovingHim)
{
    EnterWorld();
    const uint32_t before = m_shard->GetStepsAcknowledged();
    // LEFT_TURN is Left Control + Left: the chord, not the single LEFT key, takes the press.
    Key(inputtest::kLeftControl, true);
    Key(kLeftKey, true);
    ASSERT_TRUE(RunUntil([&] { return m_shard->GetPlayerState().direction == 5 && Idle(); }));
    Key(kLeftKey, false);
    Key(inputtest::kLeftControl, false);
    RunFor(300);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(m_movement->GetKeyDirection(), 8);

    const ShardPlayerState server = m_shard->GetPlayerState();
    EXPECT_EQ(server.direction, 5);
    EXPECT_EQ(server.x, kWalkStartX);
    EXPECT_EQ(server.y, kWalkStartY);
    EXPECT_EQ(m_shard->GetStepsAcknowledged(), before + 1) << "one turn, no step";
    EXPECT_EQ(m_player->GetPosition(), (QMCellPosition{kWalkStartX, kWalkStartY, server.z}));
}
} // namespace
