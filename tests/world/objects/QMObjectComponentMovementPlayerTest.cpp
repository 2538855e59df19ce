// The player's prediction: sequence numbers and their wrap, the in-flight limits with and
// without timed batches, throttling and the carrier, turns before steps, the pathfinding
// alternatives, acknowledgements, rejections and resynchronisation, mouse steering with its run
// test, direction keys and the autorun state machine.
#include "world/objects/QMObjectComponentMovementPlayer.h"

#include "tests/support/world/PlayerMovementWorld.h"
#include "world/movement/QMMove.h"

#include <gtest/gtest.h>

namespace
{
// Splits the sent bytes into whole messages: 0x02 (7), 0x22 (3), 0xF0 and 0xBF by their length.
std::vector<Bytes> SplitMessages(const Bytes& bytes)
{
    std::vector<Bytes> messages;
    size_t at = 0;
    while (at < bytes.size())
    {
        size_t length = 0;
        switch (bytes[at])
        {
        case 0x02:
            length = 7;
            break;
        case 0x22:
            length = 3;
            break;
        case 0xF1: // the time sync that the batching account flag also turns on
            length = 9;
            break;
        default:
            length = at + 2 < bytes.size() ? (static_cast<size_t>(bytes[at + 1]) << 8 | bytes[at + 2]) : 0;
            break;
        }
        if (length == 0 || at + length > bytes.size())
        {
            ADD_FAILURE() << "unexpected bytes at " << at;
            break;
        }
        messages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return messages;
}

std::vector<int> SentSequences(const Bytes& bytes)
{
    std::vector<int> sequences;
    for (const Bytes& message : SplitMessages(bytes))
    {
        if (message[0] == 0x02)
        {
            sequences.push_back(message[2]);
        }
        else if (message[0] == 0xF0)
        {
            for (size_t i = 0; i < message[3]; ++i)
            {
                sequences.push_back(message[4 + i * 34 + 16]);
            }
        }
    }
    return sequences;
}

size_t CountSent(const Bytes& bytes, uint8_t id)
{
    size_t count = 0;
    for (const Bytes& message : SplitMessages(bytes))
    {
        count += message[0] == id ? 1 : 0;
    }
    return count;
}

class PlayerMovementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(w.movement, nullptr);
        w.Frame(0);
    }

    // One frame in which the player asks for a step east.
    bool StepEast()
    {
        const bool asked = w.movement->RequestStep(2, 1);
        w.Frame(16);
        return asked;
    }
    size_t Unacknowledged() const
    {
        size_t count = 0;
        for (const auto& move : w.movement->GetMoves())
        {
            count += move->m_acknowledged == 0 ? 1 : 0;
        }
        return count;
    }

    ScopedPlayerMovementWorld w;
};

TEST_F(PlayerMovementTest, SequenceNumbersRunToTwoFiftyFiveThenFromOneAndRestartAfterAServerPosition)
{
    w.movement->SetSpeedModeBits(0x04); // steps take no time
    std::vector<int> sequences;
    for (int i = 0; i < 258; ++i)
    {
        ASSERT_TRUE(StepEast()) << i;
        const std::vector<int> sent = SentSequences(w.TakeSent());
        ASSERT_EQ(sent.size(), 1u) << i;
        sequences.push_back(sent[0]);
        w.movement->OnMoveAcknowledged(static_cast<uint8_t>(sent[0]));
    }
    EXPECT_EQ(sequences[0], 0);
    EXPECT_EQ(sequences[1], 1);
    EXPECT_EQ(sequences[255], 255);
    EXPECT_EQ(sequences[256], 1);
    EXPECT_EQ(sequences[257], 2);
    EXPECT_EQ(w.player->GetPosition().x, 100 + 258);
    EXPECT_FALSE(w.movement->IsResyncRequested());

    w.movement->SetPlayerPosition(50, 50, 0, 2);
    ASSERT_TRUE(StepEast());
    EXPECT_EQ(SentSequences(w.TakeSent()), std::vector<int>{0});
}

TEST_F(PlayerMovementTest, AStepGoesOutAsOneMoveRequestWithTheRunBit)
{
    ASSERT_TRUE(w.movement->RequestStep(2, 2));
    w.Frame(16);
    EXPECT_EQ(w.TakeSent(), (Bytes{0x02, 0x82, 0x00, 0, 0, 0, 0}));
    EXPECT_EQ(w.movement->GetMoves().size(), 1u);
    EXPECT_EQ(w.movement->GetMoves().front()->m_acknowledged, 0);
}

TEST_F(PlayerMovementTest, WithoutTheAccountFlagAtMostFourStepsAreInFlight)
{
    w.movement->SetSpeedModeBits(0x04);
    for (int i = 0; i < 12; ++i)
    {
        StepEast();
    }
    EXPECT_EQ(w.movement->GetMoves().size(), 4u);
    EXPECT_EQ(Unacknowledged(), 4u);
    EXPECT_EQ(SentSequences(w.TakeSent()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(w.movement->GetPendingMoves().empty());

    w.movement->OnMoveAcknowledged(0);
    w.movement->OnMoveAcknowledged(1);
    w.Frame(16);
    EXPECT_EQ(SentSequences(w.TakeSent()), (std::vector<int>{4, 5}));
}

TEST_F(PlayerMovementTest, WithTheAccountFlagTenStepsAreInFlightSentAsTimedRecords)
{
    w.scope.services.accountFlags = QMObjectComponentMovementPlayer::kBatchedMovesFlag;
    w.movement->SetSpeedModeBits(0x04);
    for (int i = 0; i < 30; ++i)
    {
        StepEast();
    }
    EXPECT_EQ(w.movement->GetMoves().size(), 10u);
    const Bytes sent = w.TakeSent();
    EXPECT_EQ(CountSent(sent, 0x02), 0u);
    EXPECT_GE(CountSent(sent, 0xF0), 1u);
    EXPECT_EQ(SentSequences(sent), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A record carries the due time and the target cell.
    Bytes first;
    for (const Bytes& message : SplitMessages(sent))
    {
        if (message[0] == 0xF0 && first.empty())
        {
            first = message;
        }
    }
    ASSERT_GE(first.size(), 4u + 34u);
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(first[at]) << 24 | first[at + 1] << 16 | first[at + 2] << 8 |
               first[at + 3];
    };
    EXPECT_EQ(first[4 + 17], 2);  // direction
    EXPECT_EQ(u32(4 + 18), 0u);   // speed class 0 under mode bit 0x04
    EXPECT_EQ(u32(4 + 22), 101u); // x
    EXPECT_EQ(u32(4 + 26), 100u); // y
    EXPECT_EQ(u32(4 + 30), 0u);   // z
}

TEST_F(PlayerMovementTest, TooManyPendingStepsThrottleUntilAtMostOneIsPending)
{
    w.movement->SetSpeedModeBits(0x04);
    // Four steps in flight, unacknowledged: later steps stay pending.
    int refused = -1;
    for (int i = 0; i < 20 && refused < 0; ++i)
    {
        if (!StepEast())
        {
            refused = i;
        }
    }
    ASSERT_GE(refused, 0);
    EXPECT_EQ(w.movement->GetPendingMoves().size(), 6u);
    EXPECT_TRUE(w.movement->IsThrottled());

    const std::vector<int> sent = SentSequences(w.TakeSent());
    for (int sequence : sent)
    {
        w.movement->OnMoveAcknowledged(static_cast<uint8_t>(sequence));
    }
    w.movement->ReleasePendingMoves(); // four more leave, two stay
    EXPECT_EQ(w.movement->GetPendingMoves().size(), 2u);
    EXPECT_FALSE(w.movement->RequestStep(2, 1));
    EXPECT_TRUE(w.movement->IsThrottled());

    for (int sequence : SentSequences(w.TakeSent()))
    {
        w.movement->OnMoveAcknowledged(static_cast<uint8_t>(sequence));
    }
    w.Frame(16);
    w.movement->ReleasePendingMoves();
    EXPECT_LE(w.movement->GetPendingMoves().size(), 1u);
    EXPECT_TRUE(w.movement->RequestStep(2, 1));
    EXPECT_FALSE(w.movement->IsThrottled());
}

TEST_F(PlayerMovementTest, ACarrierAllowsOnePendingStepAndResyncsWhenMoreWait)
{
    w.movement->SetSpeedModeBits(0x04);
    for (int i = 0; i < 6; ++i)
    {
        StepEast();
    }
    ASSERT_EQ(w.movement->GetPendingMoves().size(), 2u);
    w.TakeSent();
    w.movement->SetCarrier(0x40000099, 1, 2, 0);
    EXPECT_EQ(QMObjectComponentMovementPlayer::GetMaxPending(), 1u);
    EXPECT_TRUE(w.movement->IsResyncRequested());
    EXPECT_TRUE(w.movement->IsBlocked());
    EXPECT_TRUE(w.movement->GetMoves().empty());
    EXPECT_TRUE(w.movement->GetPendingMoves().empty());
    EXPECT_EQ(w.TakeSent(), (Bytes{0x22, 0, 0}));

    w.movement->SetPlayerPosition(100, 100, 0, 2);
    for (int i = 0; i < 8; ++i)
    {
        StepEast();
    }
    EXPECT_EQ(w.movement->GetPendingMoves().size(), 2u); // refused once two wait
    EXPECT_TRUE(w.movement->IsThrottled());

    w.movement->SetCarrier(0, 0, 0, 0);
    EXPECT_EQ(QMObjectComponentMovementPlayer::GetMaxPending(), 5u);
}

TEST_F(PlayerMovementTest, ANewDirectionQueuesOnlyATurnEvenWhenTheStepIsBlocked)
{
    w.shell.pathfinding = false; // else the step would go on east, the way the player faces
    w.steps.blocked.insert({100, 101});
    ASSERT_TRUE(w.movement->RequestStep(4, 1));
    ASSERT_EQ(w.movement->GetPendingMoves().size(), 1u);
    const QMMove& turn = *w.movement->GetPendingMoves().front();
    EXPECT_EQ(turn.m_direction, 4);
    EXPECT_EQ(turn.m_start, turn.m_end);
    w.Frame(16);
    EXPECT_EQ(w.player->GetDirection(), 4);
    EXPECT_EQ(w.player->GetPosition(), (QMCellPosition{100, 100, 0}));
    EXPECT_EQ(w.TakeSent(), (Bytes{0x02, 0x04, 0x00, 0, 0, 0, 0}));
    EXPECT_FALSE(w.movement->RequestStep(4, 1)); // facing it now, the step itself is blocked
}

TEST_F(PlayerMovementTest, ABlockedStepWithPathfindingTriesTheDiagonalsUnlessADoorIsNear)
{
    w.movement->SetPlayerPosition(100, 100, 0, 0);
    w.steps.blocked = {{100, 99}, {99, 99}, {101, 99}, {99, 100}, {101, 100}};
    w.steps.calls.clear();
    EXPECT_FALSE(w.movement->RequestStep(0, 1));
    EXPECT_EQ(w.steps.calls, (std::vector<std::string>{"z 100,99", "diagonal 7", "diagonal 1"}));

    w.movement->SetPlayerPosition(100, 100, 0, 0);
    w.steps.calls.clear();
    w.steps.doors.insert({100, 99});
    EXPECT_FALSE(w.movement->RequestStep(0, 1));
    EXPECT_EQ(w.steps.calls, (std::vector<std::string>{"z 100,99"}));

    w.movement->SetPlayerPosition(100, 100, 0, 0);
    w.steps.doors.clear();
    w.steps.calls.clear();
    w.shell.pathfinding = false;
    EXPECT_FALSE(w.movement->RequestStep(0, 1));
    EXPECT_EQ(w.steps.calls.size(), 1u);
}

TEST_F(PlayerMovementTest, PathfindingSlidesAroundABlockedCellAsATurnFirst)
{
    w.movement->SetPlayerPosition(100, 100, 0, 0);
    w.steps.blocked = {{100, 99}, {99, 99}};
    // North and north-west are blocked: the north-west try slides west, which is a new direction.
    ASSERT_TRUE(w.movement->RequestStep(0, 1));
    ASSERT_EQ(w.movement->GetPendingMoves().size(), 1u);
    EXPECT_EQ(w.movement->GetPendingMoves().front()->m_direction, 6);
    EXPECT_EQ(w.movement->GetPendingMoves().front()->m_start, w.movement->GetPendingMoves().front()->m_end);
}

TEST_F(PlayerMovementTest, AnUnknownAcknowledgementResyncsOnceAndBlocksUntilTheServerPosition)
{
    ASSERT_TRUE(StepEast());
    w.TakeSent();
    w.movement->OnMoveAcknowledged(42);
    EXPECT_TRUE(w.movement->IsBlocked());
    EXPECT_TRUE(w.movement->GetMoves().empty());
    EXPECT_TRUE(w.movement->GetPendingMoves().empty());
    w.movement->OnMoveAcknowledged(43);
    EXPECT_EQ(w.TakeSent(), (Bytes{0x22, 0, 0}));
    EXPECT_FALSE(w.movement->RequestStep(2, 1));

    w.movement->SetPlayerPosition(120, 130, 5, 6);
    EXPECT_FALSE(w.movement->IsBlocked());
    EXPECT_EQ(w.player->GetPosition(), (QMCellPosition{120, 130, 5}));
    EXPECT_EQ(w.player->GetDirection(), 6);
    EXPECT_TRUE(w.movement->RequestStep(6, 1));
}

TEST_F(PlayerMovementTest, RejectingTheOnlyOutstandingStepSnapsThePlayerBack)
{
    ASSERT_TRUE(w.movement->RequestStep(2, 1));
    w.Frame(500); // played and landed, not yet acknowledged
    ASSERT_EQ(w.player->GetPosition().x, 101);
    const std::vector<int> sent = SentSequences(w.TakeSent());
    ASSERT_EQ(sent, std::vector<int>{0});
    w.movement->OnMoveRejected(0, 100, 100, 0, 6);
    EXPECT_EQ(w.player->GetPosition(), (QMCellPosition{100, 100, 0}));
    EXPECT_EQ(w.player->GetDirection(), 6);
    EXPECT_NEAR(w.player->GetWorldPosition().x, 100.0f, 1e-5f);
    EXPECT_FALSE(w.movement->IsBlocked());
    EXPECT_TRUE(w.TakeSent().empty()); // no resync
    EXPECT_EQ(w.movement->GetNextSequence(), 0);
}

TEST_F(PlayerMovementTest, RejectingOneOfTwoOutstandingStepsResyncs)
{
    w.movement->SetSpeedModeBits(0x04);
    StepEast();
    StepEast();
    ASSERT_EQ(Unacknowledged(), 2u);
    w.TakeSent();
    w.movement->OnMoveRejected(0, 100, 100, 0, 2);
    EXPECT_TRUE(w.movement->IsBlocked());
    EXPECT_EQ(w.TakeSent(), (Bytes{0x22, 0, 0}));
}

TEST_F(PlayerMovementTest, AnAcknowledgedFinishedStepLeavesTheQueue)
{
    w.movement->SetSpeedModeBits(0x04);
    StepEast();
    w.movement->OnMoveAcknowledged(0);
    EXPECT_EQ(w.movement->GetMoves().front()->m_acknowledged, 1);
    w.Frame(16);
    EXPECT_TRUE(w.movement->GetMoves().empty()); // done and acknowledged: gone
}

TEST_F(PlayerMovementTest, OutsideTheWorldStepsCountAsAcknowledgedAndNothingIsSent)
{
    w.scope.services.inWorld = false;
    w.movement->SetSpeedModeBits(0x04);
    StepEast();
    EXPECT_TRUE(w.TakeSent().empty());
    w.Frame(16);
    EXPECT_TRUE(w.movement->GetMoves().empty());
    EXPECT_EQ(w.player->GetPosition().x, 101);
}

TEST_F(PlayerMovementTest, HeldDirectionKeysWalkAndATapOnlyTurns)
{
    w.movement->PressDirectionKey(2);
    w.movement->PressDirectionKey(4);
    EXPECT_EQ(w.movement->GetKeyDirection(), 3);
    w.movement->ReleaseDirectionKey(4);
    EXPECT_EQ(w.movement->GetKeyDirection(), 2);
    w.Frame(16); // a key walk step begins
    EXPECT_EQ(SentSequences(w.TakeSent()), std::vector<int>{0});
    for (int i = 0; i < 30; ++i)
    {
        w.Frame(100);
    }
    EXPECT_GT(w.player->GetPosition().x, 102); // still walking while the key is held
    w.movement->ReleaseDirectionKey(2);
    EXPECT_EQ(w.movement->GetKeyDirection(), kDirectionNone);

    w.movement->SetPlayerPosition(100, 100, 0, 2);
    EXPECT_TRUE(w.movement->TapDirectionKey(6));
    EXPECT_EQ(w.movement->GetKeyDirection(), kDirectionNone);
    w.Frame(16);
    EXPECT_EQ(w.player->GetDirection(), 6);
    EXPECT_EQ(w.player->GetPosition().x, 100);
}

TEST_F(PlayerMovementTest, MouseSteeringPicksTheScreenSectorAndRunsFarFromTheCentre)
{
    // Window 800 x 600, full viewport: the centre is (400, 300); straight down is south-east.
    EXPECT_TRUE(w.movement->MouseSteer(400, 350, 0));
    EXPECT_EQ(w.movement->GetMouseDirection(), 3);
    EXPECT_EQ(w.movement->GetMouseSpeed(), 1);
    w.movement->StopMouseSteer();
    w.movement->SetPlayerPosition(100, 100, 0, 3);
    EXPECT_TRUE(w.movement->MouseSteer(400, 599, 0)); // 299 px > 500 / 3
    EXPECT_EQ(w.movement->GetMouseSpeed(), 2);
    struct Case
    {
        int32_t x;
        int32_t y;
        int32_t direction;
    };
    // The screen is turned by 45 degrees against the map: right is north-east, up-right north.
    const Case cases[] = {{700, 300, 1}, {400, 0, 7}, {100, 300, 5}, {700, 0, 0}};
    for (const Case& c : cases)
    {
        w.movement->StopMouseSteer();
        w.movement->SetPlayerPosition(100, 100, 0, c.direction);
        w.movement->MouseSteer(c.x, c.y, 0);
        EXPECT_EQ(w.movement->GetMouseDirection(), c.direction) << c.x << "," << c.y;
    }
}

TEST_F(PlayerMovementTest, AViewportOfNoWidthSteersAtAWalk)
{
    class NarrowViewer final : public IWorldViewerAccess
    {
    public:
        NiPoint3 GetHeightAxis() const override { return NiPoint3(0.0f, 1.0f, 0.0f); }
        void GetViewportFractions(float& left, float& right, float& top, float& bottom) const override
        {
            left = 0.5f;
            right = 0.5f;
            top = 1.0f;
            bottom = 0.0f;
        }
    } viewer;
    ScopedService<IWorldViewerAccess> installedViewer(&viewer);
    w.movement->SetPlayerPosition(100, 100, 0, 3);
    EXPECT_TRUE(w.movement->MouseSteer(400, 599, 0));
    EXPECT_EQ(w.movement->GetMouseSpeed(), 1);
}

TEST_F(PlayerMovementTest, AMousePressFirstTurnsThenStepsAfterTheSkippedFrames)
{
    w.shell.cursorX = 700; // north-east
    w.shell.cursorY = 300;
    w.movement->SetPlayerPosition(100, 100, 0, 4);
    EXPECT_TRUE(w.movement->MouseSteer(700, 300, 3));
    EXPECT_EQ(w.movement->GetMouseSpeed(), 0); // only a turn
    w.Frame(16);
    EXPECT_EQ(w.player->GetDirection(), 1);
    EXPECT_EQ(w.player->GetPosition().x, 100);
    for (int i = 0; i < 40; ++i)
    {
        w.Frame(50);
        for (int sequence : SentSequences(w.TakeSent()))
        {
            w.movement->OnMoveAcknowledged(static_cast<uint8_t>(sequence));
        }
    }
    EXPECT_GT(w.player->GetPosition().x, 101);
    EXPECT_TRUE(w.movement->StopMouseSteer());
    EXPECT_FALSE(w.movement->StopMouseSteer());
    w.shell.cursorHidden = true;
    EXPECT_FALSE(w.movement->MouseSteer(700, 300, 0));
}

TEST_F(PlayerMovementTest, AServerSteeredMountSendsSteeringNoticesInsteadOfSteps)
{
    w.movement->SetSpecialMount(true);
    EXPECT_FALSE(w.movement->RequestStep(2, 1));
    EXPECT_TRUE(w.movement->MouseSteer(700, 300, 0));
    EXPECT_FALSE(w.movement->MouseSteer(700, 300, 0)); // nothing changed
    EXPECT_TRUE(w.movement->StopMouseSteer());
    const Bytes serial{0x00, 0x00, 0x10, 0x00};
    Bytes expected{0xBF, 0, 12, 0, 0x33};
    expected.insert(expected.end(), serial.begin(), serial.end());
    expected.insert(expected.end(), {1, 1, 2}); // north-east, far out: a run
    Bytes stop{0xBF, 0, 12, 0, 0x33};
    stop.insert(stop.end(), serial.begin(), serial.end());
    stop.insert(stop.end(), {1, 1, 0});
    expected.insert(expected.end(), stop.begin(), stop.end());
    EXPECT_EQ(w.TakeSent(), expected);
    EXPECT_TRUE(w.movement->GetPendingMoves().empty());
}

TEST_F(PlayerMovementTest, TheAutorunStateMachineFollowsItsEvents)
{
    struct Case
    {
        std::vector<int32_t> events;
        int32_t state;
    };
    const Case cases[] = {
        {{0}, 1},          {{0, 1}, 0},          {{0, 2}, 2},    {{0, 2, 1}, 0}, {{0, 2, 3}, 3},
        {{0, 2, 3, 1}, 4}, {{0, 2, 3, 1, 0}, 1}, {{1, 2, 3}, 0}, {{0, 3}, 1},
    };
    for (const Case& c : cases)
    {
        QMObjectComponentMovementPlayer fresh;
        for (int32_t event : c.events)
        {
            fresh.UpdateAutorunState(event);
        }
        EXPECT_EQ(fresh.GetAutorunState(), c.state) << c.events.size();
    }
    QMObjectComponentMovementPlayer running;
    for (int32_t event : {0, 2, 3})
    {
        running.UpdateAutorunState(event);
    }
    EXPECT_TRUE(running.IsAutorunning());
    w.shell.autorun = false;
    EXPECT_FALSE(running.IsAutorunning());
}

TEST_F(PlayerMovementTest, AStatusFlagOneOrAMissingOwnerRefusesEveryStep)
{
    w.player->SetStatusFlags(0x01);
    EXPECT_FALSE(w.movement->RequestStep(2, 1));
    QMObjectComponentMovementPlayer ownerless;
    EXPECT_FALSE(ownerless.RequestStep(2, 1));
    EXPECT_FALSE(ownerless.Update(0.1f));
}
} // namespace
