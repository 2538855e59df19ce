// The login link holds its server to the protocol: garbage, a message it has no handler for, a
// message that never completes and a request that is never answered all end the link and reach
// the login screen, within the answer time-out on an injected clock. The game link is untouched.
#include "LoginTestHost.h"

#include "net/buffers/INetworkTransform.h"
#include "net/core/GameServerConnection.h"
#include "net/core/LoginServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/NetEndpoint.h"
#include "net/core/NetworkService.h"
#include "net/login/LoginManager.h"
#include "net/login/LoginSettings.h"
#include "tests/support/ManualClock.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/net/LoopbackPeer.h"
#include "tests/support/net/RecordingNetworkHost.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Seed (21 bytes) and account login (62 bytes): what the client sends before it waits.
constexpr size_t kLoginOpeningBytes = 21 + 62;

// Passes the login server's bytes on unchanged and counts them, so the test knows when the
// client has read everything the server sent.
class CountingTransform final : public INetworkTransform
{
public:
    BufferContainerPtr Transform(const BufferContainerPtr& input) override
    {
        count += input->GetAvailable();
        return input;
    }
    size_t count = 0;
};

class LoginLinkTimeoutTest : public ::testing::Test
{
protected:
    // Starts the unattended login against the listener and takes the server's side of it.
    LoopbackPeer ConnectToListener()
    {
        GetLoginManager()->SetCredentials("tester", "secret");
        GetLoginManager()->ConnectToLoginServer(SocketAddress{kLoopbackAddress, m_listener.Port()});
        GetLoginServerConnection()->AddIncomingTransform(m_counter);
        LoopbackPeer server = m_listener.Accept();
        EXPECT_TRUE(server.IsOpen());
        PollUntil([&] { return GetLoginServerConnection()->IsConnected(); });
        EXPECT_EQ(server.Read(kLoginOpeningBytes).size(), kLoginOpeningBytes);
        return server;
    }

    // Polls in real time (the injected clock stands still) until the condition holds.
    static bool PollUntil(const std::function<bool()>& done) { return ScopedLoopbackClient::PollUntil(done); }

    bool LoginLinkClosed() const { return GetLoginServerConnection()->GetEndpoint().IsClosed(); }

    bool LoginLinkLost() const
    {
        return std::count(m_networkHost.events.begin(), m_networkHost.events.end(), kEventLoginConnectLost) ==
               1;
    }

    // Moves the injected clock in one-second steps, polling after each, until the login link is
    // closed; the milliseconds that took, or a value past the limit when it stayed open.
    uint64_t AdvanceUntilClosed(uint64_t limitMs)
    {
        uint64_t elapsed = 0;
        while (!LoginLinkClosed() && elapsed <= limitMs)
        {
            m_clock->AdvanceMs(1000);
            elapsed += 1000;
            GetNetworkService()->Poll();
        }
        return elapsed;
    }

    ScopedManualClock m_clock;
    LoginTestHost m_host;
    RecordingNetworkHost m_networkHost;
    LoopbackListener m_listener;
    std::shared_ptr<CountingTransform> m_counter = std::make_shared<CountingTransform>();
    ScopedLoopbackClient m_client{false};
};

class RandomBytesTest : public LoginLinkTimeoutTest, public ::testing::WithParamInterface<uint32_t>
{
};

TEST_P(RandomBytesTest, ServerThatSendsGarbageAndFallsSilentIsDroppedWithinTheTimeout)
{
    LoopbackPeer server = ConnectToListener();
    std::mt19937 random(GetParam());
    Bytes garbage(100);
    for (uint8_t& byte : garbage)
    {
        byte = static_cast<uint8_t>(random());
    }
    ASSERT_TRUE(server.Write(garbage));
    // Everything is read before the clock moves (or the link already broke on it).
    ASSERT_TRUE(PollUntil([&] { return m_counter->count == garbage.size() || LoginLinkClosed(); }));

    EXPECT_LE(AdvanceUntilClosed(kDefaultLoginAnswerTimeoutMs), kDefaultLoginAnswerTimeoutMs);
    EXPECT_TRUE(LoginLinkClosed());
    // The login screen hears of it: the link reports itself lost, or the garbage happened to
    // frame as a login denial, which ends the login through its own event.
    EXPECT_TRUE(LoginLinkLost() || m_host.HasEvent(LoginManager::kEventLoginFailed));
    EXPECT_FALSE(GetLoginManager()->IsInWorld());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomBytesTest, ::testing::Range(1u, 13u));

TEST_F(LoginLinkTimeoutTest, UnansweredLoginIsDroppedAtTheTimeoutAndNotBefore)
{
    for (const uint32_t timeoutMs : {kDefaultLoginAnswerTimeoutMs, 5000u})
    {
        m_networkHost.events.clear();
        m_client.settings.answerTimeoutMs = timeoutMs;
        GetLoginManager()->Logout();
        LoopbackPeer server = ConnectToListener();
        m_clock->AdvanceMs(timeoutMs - 1);
        GetNetworkService()->Poll();
        EXPECT_FALSE(LoginLinkClosed()) << timeoutMs;
        m_clock->AdvanceMs(1);
        GetNetworkService()->Poll();
        EXPECT_TRUE(LoginLinkClosed()) << timeoutMs;
        EXPECT_TRUE(LoginLinkLost()) << timeoutMs;
        EXPECT_EQ(GetLoginServerConnection()->GetEndpoint().GetLastError(), kNetProtocolError);
        // The server sees the client go.
        EXPECT_TRUE(server.ReadAvailable(2000).empty());
    }
}

TEST_F(LoginLinkTimeoutTest, MessageWithoutALoginHandlerEndsTheLinkAtOnce)
{
    // The keep-alive and the login confirm are game messages: the login link has no handler for
    // either. Each is whole, at its defined length.
    for (const uint8_t id : {0x73, 0x1B})
    {
        const MessageDefinition* definition = GetMessageDefinitionTable()->Find(id);
        ASSERT_NE(definition, nullptr);
        ASSERT_EQ(definition->variableLength, 0);
        Bytes message(definition->length, 0);
        message[0] = id;
        m_networkHost.events.clear();
        GetLoginManager()->Logout();
        LoopbackPeer server = ConnectToListener();
        ASSERT_TRUE(server.Write(message));
        ASSERT_TRUE(PollUntil([&] { return LoginLinkClosed(); })) << int{id};
        EXPECT_TRUE(LoginLinkLost());
        EXPECT_EQ(GetLoginServerConnection()->GetEndpoint().GetLastError(), kNetProtocolError);
    }
}

TEST_F(LoginLinkTimeoutTest, GameLinkStillDropsMessagesItHasNoHandlerFor)
{
    GameServerConnection& game = *GetGameServerConnection();
    game.SetState(GameServerConnection::kStateRunning);
    ASSERT_TRUE(game.ConnectTo(SocketAddress{kLoopbackAddress, m_listener.Port()}));
    LoopbackPeer server = m_listener.Accept();
    ASSERT_TRUE(PollUntil([&] { return game.IsConnected(); }));
    ASSERT_EQ(game.GetHandlerMap().handlers[0x73], nullptr);
    ASSERT_TRUE(server.Write(Bytes{0x73, 0x00}));
    ASSERT_TRUE(PollUntil([&] { return game.GetReceiveQueue().GetAvailable() == 0; }));
    m_clock->AdvanceMs(10 * 60 * 1000);
    GetNetworkService()->Poll();
    EXPECT_TRUE(game.IsConnected());
    EXPECT_TRUE(m_networkHost.events.empty());
}

TEST_F(LoginLinkTimeoutTest, AnsweredStepWaitsForTheUserAndAPartialMessageStillTimesOut)
{
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.shards = {ShardConfig::Shard{1, "Alpha", 1, 0, 0}};
    std::string error;
    ASSERT_TRUE(m_client.Start(std::make_unique<TestShard>(config), error)) << error;
    GetLoginManager()->SetUiLogin(true); // waits at the shard list for the user
    GetLoginManager()->SetCredentials("tester", "secret");
    GetLoginManager()->ConnectToLoginServer(
        SocketAddress{kLoopbackAddress, m_client.GetShard()->GetLoginPort()});
    ASSERT_TRUE(PollUntil([&] { return m_host.HasEvent(LoginManager::kEventUpdateShardList); }));

    // The user may take as long as they like to choose.
    m_clock->AdvanceMs(10 * 60 * 1000);
    GetNetworkService()->Poll();
    EXPECT_FALSE(LoginLinkClosed());
    EXPECT_FALSE(GetLoginServerConnection()->IsAwaitingAnswer());

    // Bytes of a message that never completes are held to the time-out, asked for or not.
    GetLoginServerConnection()->GetReceiveQueue().Append(
        std::make_shared<BasicNetBuffer>(Bytes{0xA8, 0x01, 0x00}.data(), 3));
    GetLoginServerConnection()->OnReadable();
    EXPECT_TRUE(GetLoginServerConnection()->IsAwaitingAnswer());
    EXPECT_LE(AdvanceUntilClosed(kDefaultLoginAnswerTimeoutMs), kDefaultLoginAnswerTimeoutMs);
    EXPECT_TRUE(LoginLinkLost());
}
} // namespace
