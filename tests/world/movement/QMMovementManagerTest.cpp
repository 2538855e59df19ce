// The movement manager's clock offset from the time-sync exchange, the periodic request and its
// account flag, the retry limit of rejected answers, and the component registry.
#include "world/movement/QMMovementManager.h"

#include "tests/support/ManualClock.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tools/shardlib/WorldMessages.h"

#include <gtest/gtest.h>

namespace
{
constexpr int64_t kNowMs = 1700000000000;

class MovementManagerTest : public ::testing::Test
{
protected:
    MovementManagerTest() { clock->SetWallStartMs(1050); }

    void Answer(int64_t t1, int64_t t2, int64_t t3)
    {
        scope.movement->Receive_TIME_SYNC(ReceiveBuilt(BuildTimeSyncAnswer(t1, t2, t3), false));
    }

    ScopedManualClock clock;
    ScopedObjectMessageWorld scope;
};

TEST_F(MovementManagerTest, AnAcceptedSyncSetsTheClockOffset)
{
    Answer(1000, 5000, 5010);
    EXPECT_EQ(scope.movement->GetClockOffset(), 3980);
    EXPECT_EQ(scope.movement->GetServerTimeMs(), 1050 + 3980);
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 0u);
}

TEST_F(MovementManagerTest, ADelayOfAThousandIsRejectedAndAskedAgainButNineHundredNinetyNineIsAccepted)
{
    Answer(50, 5000, 5000); // delay (1050 - 50) + 0 = 1000
    EXPECT_EQ(scope.movement->GetClockOffset(), 0);
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 1u);
    Answer(51, 5000, 5000);
    EXPECT_EQ(scope.movement->GetClockOffset(), ((5000 - 51) + (5000 - 1050)) / 2);
}

TEST_F(MovementManagerTest, ExtremeTimesWrapInsteadOfOverflowing)
{
    Answer(INT64_MIN, INT64_MAX, INT64_MIN); // delay wraps to a small value: evaluated, no fault
    EXPECT_EQ(scope.movement->GetServerTimeMs(), WrapAdd(1050, scope.movement->GetClockOffset()));
}

TEST_F(MovementManagerTest, RepeatedRejectedSyncsStopAskingAtOnceAndWaitForThePeriod)
{
    clock->SetWallStartMs(kNowMs);
    scope.services.accountFlags = QMMovementManager::kTimeSyncAccountFlag;
    scope.movement->Update(0.016f); // first frame in the world
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 1u);
    for (int i = 0; i < 10; ++i)
    {
        Answer(0, 0, 5000); // far too slow
    }
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 1u + QMMovementManager::kMaxImmediateSyncRetries);
    clock->AdvanceMs(60001);
    scope.movement->Update(0.016f);
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 2u + QMMovementManager::kMaxImmediateSyncRetries);
    Answer(0, 0, 5000);
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 3u + QMMovementManager::kMaxImmediateSyncRetries);
}

TEST_F(MovementManagerTest, WithoutTheAccountFlagOrOutsideTheWorldNoSyncIsAsked)
{
    scope.movement->Update(0.016f);
    scope.services.accountFlags = QMMovementManager::kTimeSyncAccountFlag;
    scope.services.inWorld = false;
    scope.movement->Update(0.016f);
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 0u);
    EXPECT_EQ(scope.movement->GetClockOffset(), 0);
    EXPECT_EQ(scope.movement->GetServerNow(), 1050);
}

TEST_F(MovementManagerTest, ThePeriodicRequestWaitsSixtySeconds)
{
    clock->SetWallStartMs(kNowMs);
    scope.services.accountFlags = QMMovementManager::kTimeSyncAccountFlag;
    scope.movement->Update(0.016f);
    clock->AdvanceMs(60000);
    scope.movement->Update(0.016f);
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 1u);
    clock->AdvanceMs(1);
    scope.movement->Update(0.016f);
    EXPECT_EQ(scope.movement->GetSyncRequestsSent(), 2u);
}

TEST(TimeSyncRequestTest, CarriesTheLocalMillisecondsBigEndian)
{
    const QMNetMessageSendPtr message = BuildTimeSyncRequest(0x0102030405060708);
    ASSERT_NE(message, nullptr);
    const NetBufferPtr buffer = message->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_GE(buffer->GetSize(), 9u);
    const uint8_t* data = buffer->GetData();
    const std::vector<uint8_t> bytes(data, data + 9);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xF1, 1, 2, 3, 4, 5, 6, 7, 8}));
}

class CountingMovement final : public QMObjectComponentMovement
{
public:
    int32_t GetMovementKind() const override { return 0; }
    bool Update(float dt) override
    {
        elapsed += dt;
        return true;
    }
    float elapsed = 0.0f;
};

TEST_F(MovementManagerTest, RegisteredComponentsAreAdvancedAndRemovedWithEveryEntry)
{
    CountingMovement a;
    EXPECT_FALSE(scope.movement->RegisterMovementComponent(nullptr));
    EXPECT_TRUE(scope.movement->RegisterMovementComponent(&a));
    EXPECT_TRUE(scope.movement->RegisterMovementComponent(&a));
    scope.movement->Update(0.5f);
    EXPECT_FLOAT_EQ(a.elapsed, 1.0f);
    EXPECT_TRUE(scope.movement->UnregisterMovementComponent(&a));
    EXPECT_EQ(scope.movement->GetMovementComponentCount(), 0u);
}

} // namespace
