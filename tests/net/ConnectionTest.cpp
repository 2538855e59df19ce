// Connections over loopback: connecting without waiting, the plain seed followed by enciphered
// messages, refused connects and their events, sends queued during a pending connect, the game
// stream through both incoming transforms, and dropping on a broken stream or a closed peer.
#include "net/core/BasicReactor.h"
#include "net/core/GameServerConnection.h"
#include "net/core/LoginServerConnection.h"
#include "net/core/NetEndpoint.h"
#include "net/crypto/QMGameCipher.h"
#include "net/crypto/QMHuffmanCoding.h"
#include "tests/support/net/LoopbackPeer.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/net/RecordingNetworkHost.h"
#include "tools/shardlib/HuffmanEncoder.h"
#include "tools/shardlib/ServerCiphers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateMessageDefinitionTable();
        reactor.AddConnection(game);
        reactor.AddConnection(login);
    }
    void TearDown() override { DestroyMessageDefinitionTable(); }

    // Polls until the condition holds or two seconds pass.
    bool PollUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 400; ++i)
        {
            reactor.Poll();
            if (condition())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    RecordingNetworkHost host;
    BasicReactor reactor;
    std::shared_ptr<GameServerConnection> game = std::make_shared<GameServerConnection>();
    std::shared_ptr<LoginServerConnection> login = std::make_shared<LoginServerConnection>();
    LoopbackListener listener;
};

QMNetMessageSendPtr Make73(uint8_t body)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x73, false);
    message->WriteUInt8(body);
    return message;
}
} // namespace

TEST_F(ConnectionTest, SeedGoesPlainAndTheNextMessageEnciphered)
{
    ASSERT_TRUE(login->ConnectTo({kLoopbackAddress, listener.Port()}));
    LoopbackPeer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());
    ASSERT_TRUE(PollUntil([&] { return login->IsConnected(); }));

    LoginServerConnection::SendSeed(*login, 1);
    login->Send(Make73(0x42));
    const Bytes received = server.Read(23);
    ASSERT_EQ(received.size(), 23u);
    EXPECT_EQ(Bytes(received.begin(), received.begin() + 21),
              (Bytes{0xEF, 0, 0, 0, 1, 0, 0, 0, 0x43, 0, 0, 0, 0, 0, 0, 0, 0x71, 0, 0, 0, 0}));
    Bytes enciphered(received.begin() + 21, received.end());
    EXPECT_NE(enciphered, (Bytes{0x73, 0x42}));
    ServerLoginCipher decipher(1);
    decipher.Process(enciphered.data(), enciphered.size());
    EXPECT_EQ(enciphered, (Bytes{0x73, 0x42}));
    EXPECT_TRUE(host.events.empty());
}

TEST_F(ConnectionTest, RefusedConnectPostsFailedThenLostAndCloses)
{
    struct Case
    {
        BaseConnection* connection;
        std::vector<uint32_t> events;
    };
    const Case cases[] = {
        {game.get(), {kEventGameServerConnectFailed, kEventGameServerConnectLost}},
        {login.get(), {kEventLoginConnectFailed, kEventLoginConnectLost}},
    };
    for (const Case& c : cases)
    {
        host.events.clear();
        const uint16_t closedPort = FindClosedLoopbackPort();
        ASSERT_TRUE(c.connection->ConnectTo({kLoopbackAddress, closedPort}));
        ASSERT_TRUE(PollUntil([&] { return c.connection->GetEndpoint().IsClosed(); }));
        EXPECT_EQ(host.events, c.events);
        EXPECT_NE(c.connection->GetEndpoint().GetLastError(), 0);
    }
    ASSERT_EQ(host.flags.size(), 1u);
    EXPECT_EQ(host.flags[0].first, "SystemData.PlayState.isConnected");
    EXPECT_FALSE(host.flags[0].second);
}

TEST_F(ConnectionTest, SendDuringPendingConnectLeavesOnceConnected)
{
    ASSERT_TRUE(game->ConnectTo({kLoopbackAddress, listener.Port()}));
    game->Send(Make73(1));
    game->Send(Make73(2));
    game->Send(CreateGameMessage(0x73, false)); // wrong length: never sent
    LoopbackPeer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());
    ASSERT_TRUE(PollUntil([&] { return game->GetSendQueue().GetAvailable() == 0 && game->IsConnected(); }));
    EXPECT_EQ(server.Read(4), (Bytes{0x73, 1, 0x73, 2}));
    EXPECT_TRUE(server.ReadAvailable(50).empty());
}

TEST_F(ConnectionTest, DisconnectAndResetPostNothing)
{
    ASSERT_TRUE(game->ConnectTo({kLoopbackAddress, listener.Port()}));
    LoopbackPeer server = listener.Accept();
    ASSERT_TRUE(PollUntil([&] { return game->IsConnected(); }));
    game->SetState(GameServerConnection::kStateRunning);
    game->Disconnect();
    EXPECT_TRUE(game->GetEndpoint().IsClosed());
    ASSERT_TRUE(login->ConnectTo({kLoopbackAddress, listener.Port()}));
    login->Reset();
    game->Reset();
    EXPECT_EQ(game->GetState(), GameServerConnection::kStateClosed);
    reactor.Poll();
    EXPECT_TRUE(host.events.empty());
}

TEST_F(ConnectionTest, GameStreamIsDecipheredDecompressedAndDispatched)
{
    const uint32_t key = 0x0A000001;
    MessageRecorder recorder;
    recorder.BindAll(*game);
    ASSERT_TRUE(game->ConnectTo({kLoopbackAddress, listener.Port()}));
    LoopbackPeer server = listener.Accept();
    ASSERT_TRUE(PollUntil([&] { return game->IsConnected(); }));
    game->SetState(GameServerConnection::kStateRunning);
    auto outgoing = std::make_shared<QMGameCipher_C2S_Encrypt>();
    outgoing->SetKey(key);
    auto incoming = std::make_shared<QMGameCipher_S2C_Decrypt>();
    incoming->SetKey(key);
    game->AddOutgoingTransform(outgoing);
    game->AddIncomingTransform(incoming);
    game->AddIncomingTransform(std::make_shared<QMHuffmanCoding_S2C_Decompress>());

    // Two messages in one unit, one message over two units, a one-byte message.
    Bytes plain;
    AppendHuffmanUnit(plain, Bytes{0x73, 0x05, 0x55}.data(), 3);
    AppendHuffmanUnit(plain, Bytes{0xBF, 0x00, 0x06, 0x00}.data(), 4);
    AppendHuffmanUnit(plain, Bytes{0x01, 0x02}.data(), 2);
    AppendHuffmanUnit(plain, Bytes{0x29}.data(), 1);
    ServerGameS2CEncrypt encipher(key);
    encipher.Process(plain.data(), plain.size());
    ASSERT_TRUE(server.Write(Bytes(plain.begin(), plain.begin() + 5)));
    ASSERT_TRUE(PollUntil([&] { return recorder.received.size() >= 2; }));
    ASSERT_TRUE(server.Write(Bytes(plain.begin() + 5, plain.end())));
    ASSERT_TRUE(PollUntil([&] { return recorder.received.size() >= 4; }));
    ASSERT_EQ(recorder.received.size(), 4u);
    EXPECT_EQ(recorder.received[0].bytes, (Bytes{0x73, 0x05}));
    EXPECT_EQ(recorder.received[1].bytes, (Bytes{0x55}));
    EXPECT_EQ(recorder.received[2].bytes, (Bytes{0xBF, 0x00, 0x06, 0x00, 0x01, 0x02}));
    EXPECT_EQ(recorder.received[3].bytes, (Bytes{0x29}));

    game->Send(Make73(9));
    Bytes reply = server.Read(2);
    ServerGameC2SDecrypt decipher(key);
    decipher.Process(reply.data(), reply.size());
    EXPECT_EQ(reply, (Bytes{0x73, 9}));
}

TEST_F(ConnectionTest, OutgoingTransformsApplyInOrder)
{
    struct AddOne final : INetworkTransform
    {
        uint8_t step;
        explicit AddOne(uint8_t s) : step(s) {}
        BufferContainerPtr Transform(const BufferContainerPtr& input) override
        {
            input->ForEachUnreadSpan(
                [this](uint8_t* data, uint32_t size)
                {
                    for (uint32_t i = 0; i < size; ++i)
                    {
                        data[i] = static_cast<uint8_t>(data[i] * 2 + step);
                    }
                });
            return input;
        }
    };
    ASSERT_TRUE(game->ConnectTo({kLoopbackAddress, listener.Port()}));
    LoopbackPeer server = listener.Accept();
    ASSERT_TRUE(PollUntil([&] { return game->IsConnected(); }));
    game->AddOutgoingTransform(std::make_shared<AddOne>(1));
    game->AddOutgoingTransform(std::make_shared<AddOne>(3));
    game->Send(Make73(0));
    // (x * 2 + 1) * 2 + 3
    EXPECT_EQ(server.Read(2), (Bytes{static_cast<uint8_t>((0x73 * 2 + 1) * 2 + 3), 5}));
}

TEST_F(ConnectionTest, BrokenStreamDropsTheConnection)
{
    struct Case
    {
        const char* name;
        bool huffman;
        Bytes bytes;
    };
    const Case cases[] = {
        {"variable length below three", false, {0x73, 0x01, 0xBF, 0x00, 0x01}},
        {"unit that never ends", true, Bytes(300000, 0x00)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        host.events.clear();
        MessageRecorder recorder;
        recorder.BindAll(*game);
        game->Reset();
        ASSERT_TRUE(game->ConnectTo({kLoopbackAddress, listener.Port()}));
        LoopbackPeer server = listener.Accept();
        ASSERT_TRUE(PollUntil([&] { return game->IsConnected(); }));
        game->SetState(GameServerConnection::kStateRunning);
        if (c.huffman)
        {
            game->AddIncomingTransform(std::make_shared<QMHuffmanCoding_S2C_Decompress>());
        }
        ASSERT_TRUE(server.Write(c.bytes));
        ASSERT_TRUE(PollUntil([&] { return game->GetEndpoint().IsClosed(); }));
        EXPECT_EQ(host.events, std::vector<uint32_t>{kEventGameServerConnectLost});
        EXPECT_EQ(game->GetEndpoint().GetLastError(), kNetProtocolError);
        EXPECT_EQ(game->GetReceiveQueue().GetAvailable(), 0u);
        if (!c.huffman)
        {
            ASSERT_EQ(recorder.received.size(), 1u) << "messages before the fault are handled";
        }
    }
}

TEST_F(ConnectionTest, PeerCloseIsReportedAfterItsLastMessages)
{
    MessageRecorder recorder;
    recorder.BindAll(*login);
    ASSERT_TRUE(login->ConnectTo({kLoopbackAddress, listener.Port()}));
    LoopbackPeer server = listener.Accept();
    ASSERT_TRUE(PollUntil([&] { return login->IsConnected(); }));
    ASSERT_TRUE(server.Write({0x55, 0x73, 0x01}));
    server.Close();
    ASSERT_TRUE(PollUntil([&] { return login->GetEndpoint().IsClosed(); }));
    EXPECT_EQ(recorder.received.size(), 2u);
    EXPECT_EQ(host.events, std::vector<uint32_t>{kEventLoginConnectLost});
}

TEST_F(ConnectionTest, GameConnectionInStateZeroAsksForAReset)
{
    MessageRecorder recorder;
    recorder.BindAll(*game);
    ASSERT_TRUE(game->ConnectTo({kLoopbackAddress, listener.Port()}));
    LoopbackPeer server = listener.Accept();
    ASSERT_TRUE(PollUntil([&] { return game->IsConnected(); }));
    ASSERT_TRUE(server.Write({0x55, 0x55}));
    ASSERT_TRUE(PollUntil([&] { return !host.resets.empty(); }));
    EXPECT_TRUE(recorder.received.empty());
    EXPECT_TRUE(host.resets[0]);
}

TEST(ReactorTest, AddingTwiceKeepsOneEntryAndAnIdlePollTouchesNoConnection)
{
    struct CountingConnection final : IConnection
    {
        int prepared = 0;
        int processed = 0;
        void Initialize() override {}
        void Terminate() override {}
        void Update() override {}
        void PrepareSelect(SocketSet&, bool, bool, bool) override { ++prepared; }
        void ProcessSelect(SocketSet&, bool, bool, bool) override { ++processed; }
    };
    auto connection = std::make_shared<CountingConnection>();
    BasicReactor reactor;
    reactor.AddConnection(connection);
    reactor.AddConnection(connection);
    EXPECT_EQ(reactor.GetConnectionCount(), 1u);
    reactor.Poll();
    EXPECT_EQ(connection->prepared, 1);
    EXPECT_EQ(connection->processed, 0);
}

TEST(ConnectionSingletonTest, CreateIfAbsentGetterAndDestroy)
{
    EXPECT_FALSE(GameServerConnectionExists());
    EXPECT_FALSE(RegisterMessageHandler(0x55, nullptr));
    ASSERT_TRUE(CreateGameServerConnection());
    const auto first = GetGameServerConnection();
    ASSERT_TRUE(CreateGameServerConnection());
    EXPECT_EQ(GetGameServerConnection(), first);
    EXPECT_EQ(first->GetState(), GameServerConnection::kStateClosed);
    ASSERT_TRUE(CreateLoginServerConnection());
    EXPECT_TRUE(LoginServerConnectionExists());
    DestroyGameServerConnection();
    DestroyLoginServerConnection();
    EXPECT_EQ(GetGameServerConnection(), nullptr);
    EXPECT_EQ(GetLoginServerConnection(), nullptr);
}
