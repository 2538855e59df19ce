// The test shard's answers to movement over loopback, seen by a bare client connection: steps
// and turns are acknowledged and change the shard's idea of the player, rejections on command
// carry that state, a batch is answered record by record, a resync request gets the player's
// position, and the timed-moves account flag reaches the client.
#include "net/core/GameServerConnection.h"
#include "net/login/LoginManager.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Keeps every answer the shard sends to movement, id first.
class AnswerRecorder
{
public:
    void Receive(QMNetMessageReceivePtr message)
    {
        Bytes bytes{static_cast<uint8_t>(message->GetMessageId())};
        Bytes rest;
        message->ReadBlock(message->GetRemaining(), rest);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        answers.push_back(bytes);
    }
    std::vector<Bytes> answers;
};

class ShardMoveAnswersLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const int32_t id : {0x20, 0x21, 0x22})
        {
            RegisterMessageHandler(id, MakeClassCallback(&m_recorder, &AnswerRecorder::Receive));
        }
    }

    static bool PollUntil(const std::function<bool()>& done) { return ScopedLoopbackClient::PollUntil(done); }

    // Logs in and waits for the player; the shard stands the player at (1500, 1600, -5) facing 2.
    void EnterWorld(bool timedMoves = false)
    {
        ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
        config.timedMoves = timedMoves;
        std::string error;
        ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(config), error)) << error;
        ASSERT_TRUE(PollUntil([&] { return m_host.playersCreated == 1; }));
    }

    void SendStep(uint8_t directionByte, uint8_t sequence)
    {
        QMNetMessageSendPtr message = CreateGameMessage(0x02, false);
        message->WriteUInt8(directionByte);
        message->WriteUInt8(sequence);
        message->WriteUInt32(0);
        GetGameServerConnection()->Send(message);
    }

    // Waits for the next count answers and hands them over.
    std::vector<Bytes> TakeAnswers(size_t count)
    {
        EXPECT_TRUE(PollUntil([&] { return m_recorder.answers.size() >= count; }));
        std::vector<Bytes> answers;
        answers.swap(m_recorder.answers);
        return answers;
    }

    static Bytes Accepted(uint8_t sequence) { return {0x22, sequence, 0}; }
    static Bytes Rejected(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z)
    {
        return {0x21,
                sequence,
                static_cast<uint8_t>(x >> 8),
                static_cast<uint8_t>(x),
                static_cast<uint8_t>(y >> 8),
                static_cast<uint8_t>(y),
                direction,
                static_cast<uint8_t>(z)};
    }

    void ExpectPlayer(uint16_t x, uint16_t y, int8_t z, uint8_t direction)
    {
        const ShardPlayerState player = Shard()->GetPlayerState();
        EXPECT_EQ(player.x, x);
        EXPECT_EQ(player.y, y);
        EXPECT_EQ(player.z, z);
        EXPECT_EQ(player.direction, direction);
    }

    TestShard* Shard() const { return m_client.GetShard(); }

    LoginTestHost m_host;
    ScopedLoopbackClient m_client{false};
    AnswerRecorder m_recorder;
};

TEST_F(ShardMoveAnswersLoopbackTest, AStepInTheFacingDirectionMovesOneCellAndATurnOnlyTurns)
{
    EnterWorld();
    ExpectPlayer(1500, 1600, -5, 2);

    SendStep(2, 0);        // east, the way the player faces
    SendStep(0x80 | 2, 1); // east again, running: still one cell
    SendStep(4, 2);        // a turn south
    SendStep(4, 3);        // south
    EXPECT_EQ(TakeAnswers(4), (std::vector<Bytes>{Accepted(0), Accepted(1), Accepted(2), Accepted(3)}));
    ExpectPlayer(1502, 1601, -5, 4);
    EXPECT_EQ(Shard()->GetStepsAcknowledged(), 4u);
}

TEST_F(ShardMoveAnswersLoopbackTest, RejectsTheNextStepsOnCommandWithItsOwnState)
{
    EnterWorld();
    SendStep(2, 0);
    ASSERT_EQ(TakeAnswers(1), std::vector<Bytes>{Accepted(0)});

    Shard()->RejectNextSteps(2);
    SendStep(2, 1);
    SendStep(6, 2); // a turn is refused as well
    SendStep(2, 3);
    EXPECT_EQ(TakeAnswers(3), (std::vector<Bytes>{Rejected(1, 1501, 1600, 2, -5),
                                                  Rejected(2, 1501, 1600, 2, -5), Accepted(3)}));
    ExpectPlayer(1502, 1600, -5, 2);
    EXPECT_EQ(Shard()->GetStepsRejected(), 2u);
}

TEST_F(ShardMoveAnswersLoopbackTest, ADirectionOutsideTheEightIsRejected)
{
    EnterWorld();
    SendStep(8, 5);
    EXPECT_EQ(TakeAnswers(1), std::vector<Bytes>{Rejected(5, 1500, 1600, 2, -5)});
}

TEST_F(ShardMoveAnswersLoopbackTest, TheHeightRuleSetsTheZOfEachCellSteppedOnto)
{
    EnterWorld();
    Shard()->SetStepHeightRule([](uint16_t x, uint16_t, int8_t z)
                               { return static_cast<int8_t>(z + (x - 1500)); });
    SendStep(2, 0);
    SendStep(2, 1);
    TakeAnswers(2);
    ExpectPlayer(1502, 1600, -2, 2); // -5 + 1, then -4 + 2
}

TEST_F(ShardMoveAnswersLoopbackTest, ABatchIsAnsweredRecordByRecord)
{
    EnterWorld(true);
    EXPECT_EQ(GetLoginManager()->GetServerFlags() & kAccountFlagTimedMoves, kAccountFlagTimedMoves);

    // Three records (east, a turn north, north) and a count that claims one more than is there.
    QMNetMessageSendPtr batch = CreateGameMessage(0xF0, true);
    batch->WriteUInt8(4);
    const uint8_t records[3][2] = {{7, 2}, {8, 0}, {9, 0}};
    for (const auto& record : records)
    {
        batch->WriteUInt64(1000);
        batch->WriteUInt64(1400);
        batch->WriteUInt8(record[0]);
        batch->WriteUInt8(record[1]);
        batch->WriteUInt32(1);
        batch->WriteUInt32(0);
        batch->WriteUInt32(0);
        batch->WriteUInt32(0);
    }
    GetGameServerConnection()->Send(batch);
    EXPECT_EQ(TakeAnswers(3), (std::vector<Bytes>{Accepted(7), Accepted(8), Accepted(9)}));
    ExpectPlayer(1501, 1599, -5, 0);
}

TEST_F(ShardMoveAnswersLoopbackTest, AResyncRequestIsAnsweredWithThePlayersPosition)
{
    EnterWorld();
    SendStep(2, 0);
    TakeAnswers(1);

    QMNetMessageSendPtr resync = CreateGameMessage(0x22, false);
    resync->WriteUInt8(0);
    resync->WriteUInt8(0);
    GetGameServerConnection()->Send(resync);
    const std::vector<Bytes> answers = TakeAnswers(1);
    ASSERT_EQ(answers.size(), 1u);
    // Serial 0xABC, body 400, hue 0, flags 0, (1501, 1600), facing 2, z -5.
    EXPECT_EQ(answers[0],
              (Bytes{0x20, 0, 0, 0x0A, 0xBC, 0x01, 0x90, 0, 0, 0, 0, 0x05, 0xDD, 0x06, 0x40, 0, 0, 2, 0xFB}));
    EXPECT_EQ(Shard()->GetResyncsAnswered(), 1u);
}

TEST(ShardConfigTest, TimedMovesIsAConfigurationKey)
{
    ShardConfig config;
    std::string error;
    ASSERT_TRUE(SetShardConfigValue(config, "timed-moves", "1", error)) << error;
    EXPECT_TRUE(config.timedMoves);
    EXPECT_FALSE(SetShardConfigValue(config, "timed-moves", "2", error));
}

} // namespace
