// The keep-alive: nothing while out of the world, then 0x73 once more than a minute has passed
// since the last one, measured from the login confirm.
#include "LoginTestHost.h"

#include "core/threads/Timer.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/NetworkService.h"
#include "net/login/KeepAliveTimer.h"
#include "net/login/LoginManager.h"
#include "tests/support/ManualClock.h"
#include "tests/support/net/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
QMNetMessageReceivePtr LoginConfirm()
{
    std::vector<uint8_t> bytes(37, 0);
    bytes[0] = 0x1B;
    bytes[4] = 0x42;
    auto buffer = std::make_shared<BasicNetBuffer>(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return std::make_shared<QMNetMessageReceive>(buffer, 1, 0x1B);
}

class KeepAliveTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateNetworkService();
        CreateMessageDefinitionTable();
        CreateGameServerConnection();
        GetNetworkService()->AddConnection(GetGameServerConnection());
        CreateLoginManager();
    }
    void TearDown() override
    {
        DestroyNetworkService();
        DestroyGameServerConnection();
        DestroyLoginManager();
        DestroyMessageDefinitionTable();
    }

    // What reached the server in the next moments.
    std::vector<uint8_t> Drain(LoopbackPeer& peer)
    {
        for (int i = 0; i < 20; ++i)
        {
            GetNetworkService()->Poll();
        }
        return peer.ReadAvailable(50);
    }

    LoginTestHost m_host;
};
} // namespace

TEST_F(KeepAliveTimerTest, SendsOnceAMinuteHasPassedInTheWorld)
{
    ScopedManualClock clock;
    InitTimer();
    LoopbackListener listener;
    ASSERT_TRUE(GetGameServerConnection()->ConnectTo(SocketAddress{kLoopbackAddress, listener.Port()}));
    LoopbackPeer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());

    KeepAliveTimer timer;
    clock->AdvanceMs(120000);
    KeepAliveTimer::Update(timer);
    EXPECT_EQ(timer.GetStamp(), GetTime100us()) << "the stamp follows the clock out of the world";
    EXPECT_TRUE(Drain(server).empty());

    GetLoginManager()->Receive_LOGIN_CONFIRM(LoginConfirm());
    ASSERT_TRUE(GetLoginManager()->IsInWorld());
    EXPECT_FALSE(Drain(server).empty()) << "the login confirm's own requests";

    clock->AdvanceMs(60000);
    KeepAliveTimer::Update(timer);
    EXPECT_TRUE(Drain(server).empty()) << "exactly a minute is not more than a minute";
    clock->AdvanceUs(100);
    KeepAliveTimer::Update(timer);
    EXPECT_EQ(Drain(server), (std::vector<uint8_t>{0x73, 0x00}));
    clock->AdvanceMs(30000);
    KeepAliveTimer::Update(timer);
    EXPECT_TRUE(Drain(server).empty());

    GetLoginManager()->ResetConnections(true);
    EXPECT_FALSE(GetLoginManager()->IsInWorld());
}
