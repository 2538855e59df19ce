// Timing and playing of single moves: the mobile backlog, turns that leave the frame time, a
// predicted step held until its due time, and the player's step durations by speed mode, mount,
// speed-up flag and flight.
#include "world/movement/QMMoveMobile.h"
#include "world/movement/QMMovePlayer.h"
#include "world/movement/QMMovePlayerDirection.h"

#include "tests/support/world/PlayerMovementWorld.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kTolerance = 1e-5f;

class PlayerMoveTest : public ::testing::Test
{
protected:
    std::unique_ptr<QMMovePlayer> MakeStep(int32_t speed, int64_t dueInMs)
    {
        auto move = std::make_unique<QMMovePlayer>();
        move->m_start = NiPoint3(100.0f, 100.0f, 0.0f);
        move->m_end = NiPoint3(101.0f, 100.0f, 0.0f);
        move->m_targetCell = QMCellPosition{101, 100, 0};
        move->m_direction = 2;
        move->m_speed = speed;
        move->Bind(w.player, w.movement);
        move->m_remaining = move->GetDuration();
        move->m_dueTime = w.scope.movement->GetServerTimeMs() + dueInMs;
        return move;
    }

    ScopedPlayerMovementWorld w;
};

TEST_F(PlayerMoveTest, AStepHeldByItsDueTimeWaitsAtItsEndUntilTheServerTimeReachesIt)
{
    ASSERT_NE(w.movement, nullptr);
    w.Frame(0); // the manager takes this frame's server time
    std::unique_ptr<QMMovePlayer> move = MakeStep(2, 300);
    ASSERT_NEAR(move->GetDuration(), 0.2f, kTolerance);

    float dt = 0.2f;
    EXPECT_FALSE(move->Update(dt));
    EXPECT_EQ(move->m_state, kMoveRunning);
    EXPECT_FLOAT_EQ(dt, 0.0f);
    EXPECT_NEAR(w.player->GetWorldPosition().x, 101.0f, kTolerance); // drawn at its end
    EXPECT_EQ(w.player->GetPosition(), (QMCellPosition{100, 100, 0}));

    w.Frame(299);
    dt = 0.0f;
    EXPECT_FALSE(move->Update(dt));
    w.Frame(1);
    EXPECT_TRUE(move->Update(dt));
    EXPECT_EQ(move->m_state, kMoveDone);
    EXPECT_EQ(w.player->GetPosition(), (QMCellPosition{101, 100, 0}));
}

TEST_F(PlayerMoveTest, AStepLeavesTheUnusedFrameTimeToTheNextMove)
{
    w.Frame(0);
    std::unique_ptr<QMMovePlayer> move = MakeStep(2, 0);
    float dt = 0.5f;
    EXPECT_TRUE(move->Update(dt));
    EXPECT_NEAR(dt, 0.3f, kTolerance);
}

TEST_F(PlayerMoveTest, StepDurationsFollowSpeedModeMountSpeedUpAndFlight)
{
    struct Case
    {
        const char* name;
        uint8_t speedMode;
        int32_t speed;
        bool mounted;
        bool speedUp;
        bool flying;
        float seconds;
    };
    const Case cases[] = {
        {"walk", 0, 1, false, false, false, 0.4f},
        {"run", 0, 2, false, false, false, 0.2f},
        {"mode 0x02 makes a run a walk", 0x02, 2, false, false, false, 0.4f},
        {"mode 0x04 takes no time", 0x04, 2, false, false, false, 0.0f},
        {"mode 0x01 halves", 0x01, 2, false, false, false, 0.1f},
        {"mounted run", 0, 2, true, false, false, 0.1f},
        {"mounted run with speed-up", 0, 2, true, true, false, 0.025f},
        {"speed-up walk", 0, 1, false, true, false, 0.1f},
        {"flying walk", 0, 1, false, false, true, 0.2f},
    };
    ScopedService<IEquipmentQueries> mountsById(&w.scope.world.fake.world);
    for (const Case& c : cases)
    {
        w.movement->SetSpeedModeBits(c.speedMode);
        SetMovementSpeedUp(c.speedUp);
        if (c.mounted)
        {
            w.scope.world.fake.world.mounted.insert(w.player->GetId());
        }
        else
        {
            w.scope.world.fake.world.mounted.clear();
        }
        w.player->SetStatusFlags(c.flying ? kStatusFlagFlying : 0);
        EXPECT_NEAR(MakeStep(c.speed, 0)->GetDuration(), c.seconds, kTolerance) << c.name;
    }
}

TEST_F(PlayerMoveTest, AStepWithModeBitFourIsDrawnAtItsEndAtOnce)
{
    w.movement->SetSpeedModeBits(0x04);
    w.Frame(0);
    std::unique_ptr<QMMovePlayer> move = MakeStep(2, 0);
    float dt = 0.016f;
    EXPECT_TRUE(move->Update(dt));
    EXPECT_NEAR(w.player->GetWorldPosition().x, 101.0f, kTolerance);
    EXPECT_EQ(w.player->GetPosition().x, 101);
}

TEST_F(PlayerMoveTest, ATurnTakesNoTimeAndMovesNothingOfTheFrame)
{
    QMMovePlayerDirection turn;
    turn.m_direction = 5;
    turn.Bind(w.player, w.movement);
    float dt = 0.25f;
    EXPECT_TRUE(turn.Update(dt));
    EXPECT_FLOAT_EQ(dt, 0.25f);
    EXPECT_EQ(w.player->GetDirection(), 5);
    EXPECT_EQ(turn.GetDuration(), 0.0f);
}

TEST_F(PlayerMoveTest, AMoveWhoseObjectIsGoneEndsWithoutTouchingAnything)
{
    QMMovePlayer move;
    move.Bind(nullptr, w.movement);
    float dt = 0.1f;
    EXPECT_TRUE(move.Update(dt));
    EXPECT_EQ(move.m_state, kMoveDone);
    EXPECT_EQ(move.GetDuration(), 0.0f);
}

TEST(MoveDirectionsTest, VectorsAndAnglesMapToTheEightDirections)
{
    EXPECT_EQ(DirectionFromVector(0.0f, -3.0f), 0);
    EXPECT_EQ(DirectionFromVector(2.0f, -1.0f), 1);
    EXPECT_EQ(DirectionFromVector(1.0f, 0.0f), 2);
    EXPECT_EQ(DirectionFromVector(-1.0f, 1.0f), 5);
    EXPECT_EQ(DirectionFromVector(0.0f, 0.0f), kDirectionNone);
    struct Case
    {
        float degrees;
        int32_t direction;
    };
    const Case cases[] = {{0.0f, 4},   {22.4f, 4},  {22.5f, 3},  {67.5f, 2},  {112.5f, 1},
                          {157.5f, 0}, {202.5f, 7}, {247.5f, 6}, {292.5f, 5}, {337.5f, 4},
                          {360.0f, 4}, {400.0f, 3}, {-10.0f, 4}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(DirectionFromAngle(c.degrees), c.direction) << c.degrees;
    }
}

TEST(MoveWorldPointTest, HeightsGoAlongTheViewersAxisAndTheDepthBiasAndOffsetAreAdded)
{
    ScopedFakeObjectWorld fake;
    fake.world.heightAxis = NiPoint3(0.5f, 1.0f, 0.25f);
    const NiPoint3 w = CellToWorld(NiPoint3(10.0f, 20.0f, 10.0f));
    const float u = -0.12856454f * 10.0f;
    EXPECT_NEAR(w.x, 10.0f + 0.5f * u, kTolerance);
    EXPECT_NEAR(w.y, u, kTolerance);
    EXPECT_NEAR(w.z, -20.0f + 0.25f * u, kTolerance);
    const NiPoint3 back = WorldToCell(w);
    EXPECT_NEAR(back.x, 10.0f, 1e-4f);
    EXPECT_NEAR(back.y, 20.0f, 1e-4f);
    EXPECT_NEAR(back.z, 10.0f, 1e-4f);
    const NiPoint3 moved = MoveWorldPoint(NiPoint3(10.0f, 20.0f, 10.0f), 0.0f, NiPoint3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(moved.x, w.x + 1.0f, kTolerance);
    EXPECT_NEAR(moved.z, w.z + 3.0f, kTolerance);
}
} // namespace
