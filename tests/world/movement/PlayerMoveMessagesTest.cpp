// The player's move messages on the wire and the handlers of the server's answers: the 0x02
// bytes with the run bit, the 0xF0 batch length and records, the short 0x22 resync request, the
// steering notice, and 0x22 / 0x21 before and after the player exists.
#include "world/movement/QMMovementManager.h"

#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/shardlib/WorldMessages.h"

#include <gtest/gtest.h>

namespace
{
Bytes Finalized(const QMNetMessageSendPtr& message)
{
    EXPECT_NE(message, nullptr);
    if (message == nullptr)
    {
        return {};
    }
    EXPECT_TRUE(message->FinalizeLength());
    return BufferBytes(*message->GetBuffer());
}

class MoveMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateMessageDefinitionTable(); }
    void TearDown() override { DestroyMessageDefinitionTable(); }
};

TEST_F(MoveMessagesTest, ARunningStepGoesOutWithTheRunBitAndItsSequence)
{
    EXPECT_EQ(Finalized(BuildMoveRequest(0x83, 17)), (Bytes{0x02, 0x83, 0x11, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(MoveMessagesTest, ABatchOfThreeRecordsIsOneHundredAndSixBytes)
{
    std::vector<TimedMoveRecord> batch(3);
    batch[1] = TimedMoveRecord{0x0102030405060708, -2, 7, 3, 2, 1000, 2000, -5};
    const Bytes bytes = Finalized(BuildTimedMoves(batch));
    ASSERT_EQ(bytes.size(), 106u);
    EXPECT_EQ(bytes[0], 0xF0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 106);
    EXPECT_EQ(bytes[3], 3);
    const Bytes record(bytes.begin() + 4 + 34, bytes.begin() + 4 + 68);
    const Bytes expected{1,    2,    3,    4,    5,    6,    7,    8,    // request time
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, // due time
                         7,    3,                                        // sequence, direction
                         0,    0,    0,    2,                            // speed class
                         0,    0,    0x03, 0xE8, 0,    0,    0x07, 0xD0, 0xFF, 0xFF, 0xFF, 0xFB}; // x, y, z
    EXPECT_EQ(record, expected);
}

TEST_F(MoveMessagesTest, TheResyncRequestAndTheSteeringNoticeHaveTheirFixedShapes)
{
    EXPECT_EQ(Finalized(BuildResyncRequest()), (Bytes{0x22, 0x00, 0x00}));
    EXPECT_EQ(Finalized(BuildSteeringNotice(0x01020304, 5, 5, 0)),
              (Bytes{0xBF, 0x00, 0x0C, 0x00, 0x33, 0x01, 0x02, 0x03, 0x04, 5, 5, 0}));
}

TEST(MoveAnswerHandlersTest, AnswersBeforeThePlayerExistsChangeNothing)
{
    ScopedObjectMessageWorld scope;
    CreateMessageDefinitionTable();
    scope.movement->Receive_MOVE_OK(ReceiveBuilt(BuildMoveAcceptedMessage(3), false));
    scope.movement->Receive_BLOCKED_MOVE(ReceiveBuilt(BuildMoveRejectedMessage(3, 10, 20, 2, 0), false));
    EXPECT_EQ(scope.world.manager->GetPlayer(), nullptr);
    DestroyMessageDefinitionTable();
}

TEST(MoveAnswerHandlersTest, ARejectionIgnoresTheRunBitOfItsDirection)
{
    ScopedPlayerMovementWorld w;
    ASSERT_NE(w.movement, nullptr);
    w.Frame(0);
    ASSERT_TRUE(w.movement->RequestStep(2, 1));
    w.Frame(16);
    w.scope.movement->Receive_BLOCKED_MOVE(
        ReceiveBuilt(BuildMoveRejectedMessage(0, 90, 95, 0x84, -3), false));
    EXPECT_EQ(w.player->GetPosition(), (QMCellPosition{90, 95, -3}));
    EXPECT_EQ(w.player->GetDirection(), 4);
}

TEST(MoveAnswerHandlersTest, AnAcknowledgementMarksTheStepAndAnUnknownOneAsksForAResync)
{
    ScopedPlayerMovementWorld w;
    ASSERT_NE(w.movement, nullptr);
    w.Frame(0);
    ASSERT_TRUE(w.movement->RequestStep(2, 1));
    w.Frame(16);
    w.TakeSent();
    w.scope.movement->Receive_MOVE_OK(ReceiveBuilt(BuildMoveAcceptedMessage(0), false));
    ASSERT_EQ(w.movement->GetMoves().size(), 1u);
    EXPECT_EQ(w.movement->GetMoves().front()->m_acknowledged, 1);
    EXPECT_TRUE(w.TakeSent().empty());
    w.scope.movement->Receive_MOVE_OK(ReceiveBuilt(BuildMoveAcceptedMessage(9), false));
    EXPECT_EQ(w.TakeSent(), (Bytes{0x22, 0, 0}));
    EXPECT_TRUE(w.movement->IsBlocked());
}
} // namespace
