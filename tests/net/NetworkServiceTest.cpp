// The network service as the start-up sequence builds it: the service, the table and both
// connections registered once, a poll per pass, and everything released at shutdown.
#include "net/core/NetworkService.h"
#include "net/core/GameServerConnection.h"
#include "net/core/LoginServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "tests/support/net/LoopbackPeer.h"
#include "tests/support/net/RecordingNetworkHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(NetworkServiceTest, StartUpPollAndShutdownSequence)
{
    RecordingNetworkHost host;
    ASSERT_TRUE(CreateNetworkService());
    NetworkService* service = GetNetworkService();
    EXPECT_TRUE(CreateNetworkService());
    EXPECT_EQ(GetNetworkService(), service);
    service->Startup(0x0202);
    ASSERT_TRUE(CreateMessageDefinitionTable());
    ASSERT_TRUE(CreateGameServerConnection());
    GetGameServerConnection()->Initialize();
    service->AddConnection(GetGameServerConnection());
    ASSERT_TRUE(CreateLoginServerConnection());
    GetLoginServerConnection()->Initialize();
    service->AddConnection(GetLoginServerConnection());
    service->AddConnection(GetLoginServerConnection());
    EXPECT_EQ(service->GetReactor().GetConnectionCount(), 2u);

    // A pass with closed connections does nothing; a refused login connect is seen by the polls.
    service->Poll();
    EXPECT_TRUE(host.events.empty());
    ASSERT_TRUE(GetLoginServerConnection()->ConnectTo({kLoopbackAddress, FindClosedLoopbackPort()}));
    for (int i = 0; i < 400 && host.events.size() < 2; ++i)
    {
        service->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(host.events, (std::vector<uint32_t>{kEventLoginConnectFailed, kEventLoginConnectLost}));

    const std::weak_ptr<GameServerConnection> game = GetGameServerConnection();
    DestroyGameServerConnection();
    DestroyLoginServerConnection();
    DestroyMessageDefinitionTable();
    DestroyNetworkService();
    EXPECT_FALSE(NetworkServiceExists());
    EXPECT_TRUE(game.expired()) << "the reactor released its reference with the service";
}
