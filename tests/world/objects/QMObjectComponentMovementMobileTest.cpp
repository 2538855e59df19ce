// Mobiles the server moves: queued steps play faster while a backlog waits, a turn leaves the
// frame to the step behind it, far positions jump, undrawn mobiles drop their moves, and the
// create-or-update path walks an existing mobile instead of rebuilding it.
#include "world/objects/QMObjectComponentMovementMobile.h"

#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/movement/QMMoveMobile.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kMobileSerial = 0x2000;

class MobileMovementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(w.player, nullptr);
        w.Frame(0);
        ObjectUpdateArgs args;
        args.id = kMobileSerial;
        args.graphic = ScopedPlayerMovementWorld::kHuman;
        args.amount = 1;
        args.position = QMCellPosition{105, 100, 0};
        args.direction = 2;
        args.createMarker = 1;
        CreateOrUpdateObject(args);
        mobile = w.scope.world.manager->FindObject(kMobileSerial);
        ASSERT_NE(mobile, nullptr);
        movement = std::dynamic_pointer_cast<QMObjectComponentMovementMobile>(
            mobile->GetComponent(kComponentMovement));
        ASSERT_NE(movement, nullptr);
    }

    void Update(const QMCellPosition& position, uint8_t direction)
    {
        ObjectUpdateArgs args;
        args.id = kMobileSerial;
        args.graphic = ScopedPlayerMovementWorld::kHuman;
        args.amount = 1;
        args.position = position;
        args.direction = direction;
        args.createMarker = 1;
        CreateOrUpdateObject(args);
    }

    ScopedPlayerMovementWorld w;
    QMObjectPtr mobile;
    std::shared_ptr<QMObjectComponentMovementMobile> movement;
};

TEST_F(MobileMovementTest, TwoQueuedWalkStepsPlayInHalfTheTimeThenAtFullLength)
{
    movement->EnqueueMobileMove({106, 100, 0}, 2, 1);
    movement->EnqueueMobileMove({107, 100, 0}, 2, 1);
    ASSERT_EQ(movement->GetQueuedMoveCount(), 2u);
    EXPECT_EQ(mobile->GetPosition().x, 105); // a move only lands at its end

    movement->Update(0.1f);
    EXPECT_EQ(mobile->GetPosition().x, 105);
    EXPECT_NEAR(mobile->GetWorldPosition().x, 105.5f, 1e-4f);
    movement->Update(0.1f); // 0.4 s / 2 queued
    EXPECT_EQ(mobile->GetPosition().x, 106);

    movement->Update(0.2f); // the first leaves the queue; the second alone takes 0.4 s
    EXPECT_EQ(movement->GetQueuedMoveCount(), 1u);
    EXPECT_EQ(mobile->GetPosition().x, 106);
    EXPECT_NEAR(mobile->GetWorldPosition().x, 106.5f, 1e-4f);
    movement->Update(0.2f);
    EXPECT_EQ(mobile->GetPosition().x, 107);
    EXPECT_EQ(movement->GetCurrentSpeed(), 1);
}

TEST_F(MobileMovementTest, ATurnEndsAtOnceAndLeavesTheFrameToTheStepBehindIt)
{
    movement->EnqueueMobileMove({105, 100, 0}, 4, 1); // turn on the spot
    movement->EnqueueMobileMove({105, 101, 0}, 4, 2);
    movement->Update(0.05f);
    EXPECT_EQ(mobile->GetDirection(), 4);
    EXPECT_LT(mobile->GetWorldPosition().z, -100.0f); // the run has begun southwards
    EXPECT_EQ(movement->GetCurrentSpeed(), 2);
}

TEST_F(MobileMovementTest, ThreeCellsAwayJumpsButTwoCellsWalk)
{
    movement->EnqueueMobileMove({107, 102, 0}, 3, 1); // 2.83 cells: truncated to 2
    EXPECT_EQ(movement->GetQueuedMoveCount(), 1u);
    EXPECT_EQ(mobile->GetPosition().x, 105);

    movement->EnqueueMobileMove({110, 102, 0}, 2, 1); // 3 cells from the last queued target
    EXPECT_EQ(movement->GetQueuedMoveCount(), 0u);
    EXPECT_EQ(mobile->GetPosition(), (QMCellPosition{110, 102, 0}));
    EXPECT_EQ(mobile->GetDirection(), 2);
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(w.scope.world.manager->GetObjectsAt(110, 102, cell));
    EXPECT_EQ(cell, std::vector<QMObjectPtr>{mobile});
}

TEST_F(MobileMovementTest, TheSamePositionAndDirectionQueueNothing)
{
    movement->EnqueueMobileMove({105, 100, 0}, 2, 1);
    EXPECT_EQ(movement->GetQueuedMoveCount(), 0u);
}

TEST_F(MobileMovementTest, AnUndrawnMobileThrowsItsMovesAway)
{
    const auto graphics =
        std::dynamic_pointer_cast<IQMObjectGraphics>(mobile->GetComponent(kComponentGraphics));
    ASSERT_NE(graphics, nullptr);
    movement->EnqueueMobileMove({106, 100, 0}, 2, 1);
    graphics->Unbuild();
    movement->Update(0.5f);
    EXPECT_EQ(movement->GetQueuedMoveCount(), 0u);
    EXPECT_EQ(mobile->GetPosition().x, 105);
}

TEST_F(MobileMovementTest, FinishMovesLandsTheRunningMoveAndEmptiesTheQueue)
{
    movement->EnqueueMobileMove({106, 100, 0}, 2, 1);
    movement->EnqueueMobileMove({107, 100, 0}, 2, 1);
    movement->Update(0.1f);
    movement->FinishMoves();
    EXPECT_EQ(movement->GetQueuedMoveCount(), 0u);
    EXPECT_EQ(mobile->GetPosition().x, 106); // the second had not begun: it stays at its start
}

TEST_F(MobileMovementTest, AnUpdateMessageWalksAnExistingMobileAndAFarOneJumps)
{
    Update({106, 100, 0}, 2);
    EXPECT_EQ(w.scope.world.manager->FindObject(kMobileSerial), mobile); // not rebuilt
    EXPECT_EQ(movement->GetQueuedMoveCount(), 1u);
    w.Frame(400);
    EXPECT_EQ(mobile->GetPosition().x, 106);

    Update({112, 100, 0}, 0x82); // a run far away
    EXPECT_EQ(w.scope.world.manager->FindObject(kMobileSerial), mobile);
    EXPECT_EQ(mobile->GetPosition().x, 112);
    EXPECT_EQ(movement->GetQueuedMoveCount(), 0u);
}

TEST_F(MobileMovementTest, AMovementComponentIsUpdatedOnlyWhileAttached)
{
    const size_t registered = w.scope.movement->GetMovementComponentCount();
    EXPECT_GE(registered, 2u); // the player's and the mobile's
    w.scope.world.manager->DeleteObject(kMobileSerial);
    mobile.reset();
    EXPECT_EQ(w.scope.movement->GetMovementComponentCount(), registered - 1);
    movement->EnqueueMobileMove({1, 1, 0}, 2, 1); // its owner is gone: nothing happens
    EXPECT_EQ(movement->GetQueuedMoveCount(), 0u);
    EXPECT_FALSE(movement->Update(0.1f));
}
} // namespace
