// The input routing against the test shard over loopback: holding the right button beside the
// player walks him with steps the shard acknowledges, releasing the button stops him, and the
// interface's log-out closes both connections and asks for the login state and a reload.
#include "InputTestNeighbours.h"

#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceInput.h"
#include "net/core/GameServerConnection.h"
#include "net/core/LoginServerConnection.h"
#include "net/login/LoginManager.h"
#include "tests/game_ui/interface/InterfaceWalkFrame.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/RunFrames.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/shardlib/TestShard.h"
#include "ui/core/CorvelInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
using namespace InputTest;

constexpr int32_t kStartX = 1000;
constexpr int32_t kStartY = 1000;

class InterfaceInputLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.RemoveFixturePlayer();
        w.shell.pathfinding = false;
        w.shell.autorun = false;
        m_client.emplace(ScopedPlayerMovementWorld::LoopbackSetup([this] { w.RegisterWorldHandlers(); }));
        m_interface.emplace(shell, neighbours, "qm_interface_loopback");
    }

    void TearDown() override
    {
        m_interface.reset();
        m_movement.reset();
        m_player.reset();
        m_client.reset();
    }

    void Frame() { InterfaceWalkFrame(w, m_frameClock); }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return qm::test::RunFramesUntil([this] { Frame(); }, done, timeoutMs);
    }
    void RunFor(int ms)
    {
        RunUntil([] { return false; }, ms);
    }

    void EnterWorld()
    {
        std::string error;
        ASSERT_TRUE(m_client->Connect(
            std::make_unique<TestShard>(ScopedPlayerMovementWorld::ShardConfigAt(kStartX, kStartY)), error))
            << error;
        m_shard = m_client->GetShard();
        ASSERT_TRUE(RunUntil([&] { return m_host.playersCreated == 1; }));
        ASSERT_NO_FATAL_FAILURE(w.EnterAnnouncedPlayer(m_host.player, m_player, m_movement));
        ASSERT_TRUE(RunUntil([&] { return !m_movement->IsBlocked(); }));
        m_frameClock.Restart();
    }

    bool RightButton(bool pressed)
    {
        qm_interface::InterfaceRawInput input;
        input.deviceId = 2;
        input.code = 1;
        input.pressed = pressed;
        input.isButton = true;
        return qm_interface::OnRawDeviceData(input);
    }

    ScopedPlayerMovementWorld w{false};
    LoginTestHost m_host;
    std::optional<ScopedLoopbackClient> m_client;
    TestShard* m_shard = nullptr;
    QMObjectPtr m_player;
    std::shared_ptr<QMObjectComponentMovementPlayer> m_movement;
    qm::test::FrameClock m_frameClock;
    InputShell shell;
    InputNeighbours neighbours;
    std::optional<ScopedInputInterface> m_interface;
};

TEST_F(InterfaceInputLoopback, HoldingTheRightButtonBesideThePlayerWalksHimAndReleasingStopsHim)
{
    EnterWorld();
    // Right of the centre of an 800 x 600 window: north-east, direction 1.
    shell.mouseX = w.shell.cursorX = 700;
    shell.mouseY = w.shell.cursorY = 300;
    EXPECT_FALSE(RightButton(true));
    ASSERT_TRUE(RunUntil([&] { return m_shard->GetStepsAcknowledged() >= 3; }));
    EXPECT_FALSE(RightButton(false));
    ASSERT_TRUE(
        RunUntil([&] { return m_movement->GetMoves().empty() && m_movement->GetPendingMoves().empty(); }));
    const uint32_t stepped = m_shard->GetStepsAcknowledged();
    RunFor(400); // four steps' time: none follows the release
    EXPECT_EQ(m_shard->GetStepsAcknowledged(), stepped);
    EXPECT_EQ(m_movement->GetAutorunState(), 0);

    const ShardPlayerState server = m_shard->GetPlayerState();
    EXPECT_EQ(server.direction, 1);
    EXPECT_GT(server.x, kStartX);
    EXPECT_LT(server.y, kStartY);
    EXPECT_EQ(m_player->GetPosition(), (QMCellPosition{server.x, server.y, server.z}));
}

TEST_F(InterfaceInputLoopback, LogOutClosesBothConnectionsAndQueuesTheReload)
{
    EnterWorld();
    ASSERT_TRUE(GetGameServerConnection()->IsConnected());
    Event logOut(0x10004);
    shell.bus.Dispatch(logOut);
    EXPECT_FALSE(GetGameServerConnection()->IsConnected());
    EXPECT_FALSE(GetLoginServerConnection()->IsConnected());
    EXPECT_FALSE(GetLoginManager()->IsInWorld());
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"ChangeToLoginState"}));
    EXPECT_EQ(m_host.titles.back(), "default title");
    // The reload runs at the interface's next update.
    EXPECT_EQ(neighbours.Count("PublishHotbarIds"), 0);
    Frame();
    Frame();
    EXPECT_EQ(neighbours.Count("PublishHotbarIds"), 1);
}
} // namespace
