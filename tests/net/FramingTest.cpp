// Framing and dispatch: whole messages cut from a stream fed in any chunk sizes, handed in order
// to the handler bound to their id; malformed length fields drop the connection.
#include "net/core/GameServerConnection.h"
#include "net/core/NetEndpoint.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
class FramingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateMessageDefinitionTable();
        recorder.BindAll(connection);
    }
    void TearDown() override { DestroyMessageDefinitionTable(); }

    FedConnection connection;
    MessageRecorder recorder;
};

struct FramingCase
{
    const char* name;
    std::vector<Bytes> chunks;
    // After each chunk: how many messages have been dispatched so far.
    std::vector<size_t> dispatchedAfter;
    std::vector<Bytes> messages;
    uint32_t leftBuffered;
};
} // namespace

TEST_F(FramingTest, CutsMessagesWhateverTheChunks)
{
    const Bytes undefined = {0xFE, 0x00, 0x05, 0xAA, 0xBB};
    const FramingCase cases[] = {
        {"one-byte message", {{0x55}}, {1}, {{0x55}}, 0},
        {"fixed message split in two", {{0x73}, {0x01}}, {0, 1}, {{0x73, 0x01}}, 0},
        {"variable header split",
         {{0xBF, 0x00}, {0x06}, {0x00, 0x01}, {0x02}},
         {0, 0, 0, 1},
         {{0xBF, 0x00, 0x06, 0x00, 0x01, 0x02}},
         0},
        {"three whole and a partial",
         {{0x73, 0x01, 0x55, 0xBF, 0x00, 0x04, 0x09, 0x73}},
         {3},
         {{0x73, 0x01}, {0x55}, {0xBF, 0x00, 0x04, 0x09}},
         1},
        {"undefined id framed by its length", {undefined}, {1}, {undefined}, 0},
        {"message spanning three chunks", {{0x22, 0x01}, {}, {0x02}}, {0, 0, 1}, {{0x22, 0x01, 0x02}}, 0},
    };
    for (const FramingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        connection.ResetBuffers();
        recorder.received.clear();
        for (size_t i = 0; i < c.chunks.size(); ++i)
        {
            connection.Feed(c.chunks[i]);
            EXPECT_EQ(recorder.received.size(), c.dispatchedAfter[i]) << "after chunk " << i;
        }
        ASSERT_EQ(recorder.received.size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i)
        {
            EXPECT_EQ(recorder.received[i].bytes, c.messages[i]);
            EXPECT_EQ(recorder.received[i].id, c.messages[i][0]);
        }
        EXPECT_EQ(connection.GetReceiveQueue().GetAvailable(), c.leftBuffered);
    }
}

TEST_F(FramingTest, ReaderStartsAtTheBody)
{
    connection.Feed({0x55, 0xBF, 0x00, 0x05, 0x12, 0x34, 0x73, 0x09});
    ASSERT_EQ(recorder.received.size(), 3u);
    EXPECT_EQ(recorder.received[0].position, 1u) << "a one-byte message's reader starts at its end";
    EXPECT_EQ(recorder.received[1].position, 3u);
    EXPECT_EQ(recorder.received[2].position, 1u);
}

TEST_F(FramingTest, UnboundMessageIsDroppedAndTheNextDispatched)
{
    FedConnection bare;
    MessageRecorder only73;
    bare.RegisterMessageHandler(0x73, MakeClassCallback(&only73, &MessageRecorder::OnMessage));
    bare.Feed({0xFE, 0x00, 0x05, 1, 2, 0x55, 0x73, 0x07});
    ASSERT_EQ(only73.received.size(), 1u);
    EXPECT_EQ(only73.received[0].bytes, (Bytes{0x73, 0x07}));
    EXPECT_EQ(bare.GetReceiveQueue().GetAvailable(), 0u);
}

TEST_F(FramingTest, LaterBindingReplacesTheEarlierOne)
{
    MessageRecorder first;
    MessageRecorder second;
    FedConnection bare;
    bare.RegisterMessageHandler(0x55, MakeClassCallback(&first, &MessageRecorder::OnMessage));
    bare.RegisterMessageHandler(0x55, MakeClassCallback(&second, &MessageRecorder::OnMessage));
    bare.Feed({0x55});
    EXPECT_TRUE(first.received.empty());
    EXPECT_EQ(second.received.size(), 1u);
}

TEST_F(FramingTest, LengthBelowThreeIsAProtocolError)
{
    for (const Bytes& bad : {Bytes{0xBF, 0x00, 0x02, 0x55}, Bytes{0xFE, 0x00, 0x00}, Bytes{0x03, 0x00, 0x01}})
    {
        connection.ResetBuffers();
        recorder.received.clear();
        connection.Feed(bad);
        EXPECT_TRUE(recorder.received.empty());
        EXPECT_EQ(connection.GetReceiveQueue().GetAvailable(), 0u) << "the broken stream is discarded";
        EXPECT_EQ(connection.GetEndpoint().GetLastError(), kNetProtocolError);
    }
}

TEST_F(FramingTest, RandomChunkingGivesTheSameMessages)
{
    std::mt19937 random(7);
    Bytes stream;
    std::vector<Bytes> expected;
    const MessageDefinitionTable& table = *GetMessageDefinitionTable();
    for (int i = 0; i < 400; ++i)
    {
        const uint8_t id = static_cast<uint8_t>(random() % 256);
        const MessageDefinition* definition = table.Find(id);
        Bytes message{id};
        if (definition == nullptr || definition->variableLength != 0)
        {
            const uint16_t length = static_cast<uint16_t>(3 + random() % 300);
            message.push_back(static_cast<uint8_t>(length >> 8));
            message.push_back(static_cast<uint8_t>(length));
            message.resize(length, static_cast<uint8_t>(i));
        }
        else
        {
            message.resize(definition->length, static_cast<uint8_t>(i));
        }
        stream.insert(stream.end(), message.begin(), message.end());
        expected.push_back(message);
    }
    for (int round = 0; round < 5; ++round)
    {
        recorder.received.clear();
        size_t at = 0;
        while (at < stream.size())
        {
            const size_t size = std::min<size_t>(stream.size() - at, 1 + random() % (round == 0 ? 3 : 700));
            connection.Feed(
                Bytes(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + size)));
            at += size;
        }
        ASSERT_EQ(recorder.received.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(recorder.received[i].bytes, expected[i]) << "message " << i;
        }
    }
}

TEST_F(FramingTest, HandlerThatResetsItsConnectionEndsTheExtraction)
{
    struct Resetter
    {
        BaseConnection* connection = nullptr;
        int calls = 0;
        void On(QMNetMessageReceivePtr)
        {
            ++calls;
            connection->Reset();
        }
    } resetter;
    resetter.connection = &connection;
    connection.RegisterMessageHandler(0x55, MakeClassCallback(&resetter, &Resetter::On));
    connection.Feed({0x55, 0x55, 0x73, 0x01});
    EXPECT_EQ(resetter.calls, 1);
    EXPECT_EQ(connection.GetReceiveQueue().GetAvailable(), 0u);
}

TEST_F(FramingTest, GameConnectionAdmitsByState)
{
    GameServerConnection game;
    MessageRecorder gameRecorder;
    gameRecorder.BindAll(game);
    game.GetReceiveQueue().Append(MakeBuffer({0x73, 0x01, 0x55}));
    game.SetState(GameServerConnection::kStateRunning);
    game.ProcessReceived();
    EXPECT_EQ(gameRecorder.received.size(), 2u);

    game.SetState(GameServerConnection::kStateKeyExchange);
    game.GetReceiveQueue().Append(MakeBuffer({0xE3, 0x00, 0x03, 0x55, 0x73, 0x01}));
    game.ProcessReceived();
    ASSERT_EQ(gameRecorder.received.size(), 3u) << "only the key exchange is admitted in state 1";
    EXPECT_EQ(gameRecorder.received[2].id, 0xE3);
    EXPECT_EQ(game.GetState(), GameServerConnection::kStateClosed)
        << "the refused message reset the connection";
    EXPECT_EQ(game.GetReceiveQueue().GetAvailable(), 0u);

    game.GetReceiveQueue().Append(MakeBuffer({0x55, 0x55}));
    game.ProcessReceived();
    EXPECT_EQ(gameRecorder.received.size(), 3u) << "state 0 admits nothing";
    EXPECT_EQ(game.GetReceiveQueue().GetAvailable(), 0u);
}
