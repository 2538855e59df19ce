// The player's movement component: turns keys and the steering mouse into step requests,
// predicts each step with the walk check, sends the steps with sequence numbers (one by one, or
// in timed batches where the account allows), plays them at once, and reconciles with the
// server's acknowledgements, rejections and positions.
#pragma once

#include "core/static/ServiceSlot.h"
#include "world/objects/MovementComponentOps.h"
#include "world/objects/QMObjectComponentMovement.h"

#include <optional>
#include <vector>

// One released step kept for the next timed batch.
struct TimedMoveRecord
{
    int64_t sendTime = 0;
    int64_t dueTime = 0;
    uint8_t sequence = 0;
    uint8_t direction = 0;
    int32_t speedIndex = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

// The walk check as the prediction sees it; installed by the movement code, replaceable in tests.
class IPlayerStepCheck
{
public:
    virtual ~IPlayerStepCheck() = default;
    // Whether one can step from (x, y, z) to the neighbouring cell (tx, ty), at which height, and
    // whether a door lies near the current height there.
    virtual bool GetNewZ(int32_t x, int32_t y, int32_t z, int32_t tx, int32_t ty, int32_t& newZ,
                         bool& doorNear) = 0;
    // A diagonal step from the cell, or the cardinal it slides along: the direction taken and
    // the end point.
    virtual bool CheckDiagonal(int32_t direction, float fx, float fy, float fz, int32_t& taken,
                               NiPoint3& end) = 0;
};

// The step check is `GetService<IPlayerStepCheck>()`: the walk check over the world data and the
// objects of the cells (world/movement) unless a test installed another.
template <> IPlayerStepCheck& DefaultService<IPlayerStepCheck>();

class QMObjectComponentMovementPlayer final : public QMObjectComponentMovement, public IPlayerMovementOps
{
public:
    static constexpr uint32_t kBatchedMovesFlag = 0x4000;
    static constexpr size_t kInFlightLimit = 4;
    static constexpr size_t kBatchedInFlightLimit = 10;
    // Steps further ahead than this on the server clock are not released yet.
    static constexpr int64_t kReleaseWindowMs = 1600;
    static constexpr uint32_t kDefaultMaxPending = 5;

    QMObjectComponentMovementPlayer();
    ~QMObjectComponentMovementPlayer() override;

    int32_t GetMovementKind() const override { return 1; }
    bool Update(float dt) override;
    void AddCellOffset(int32_t dx, int32_t dy, int32_t dz) override;
    void AddWorldOffset(float fx, float fy, float fz) override;
    void SetCarrier(uint64_t carrierId, int32_t x, int32_t y, int32_t z) override;

    // Speed 0 asks for a turn only.
    bool RequestStep(int32_t direction, int32_t speed) override;
    bool MouseSteer(int32_t x, int32_t y, int32_t skipFrames);
    bool ContinueMouseSteer();
    bool StopMouseSteer();
    void PressDirectionKey(int32_t direction);
    void ReleaseDirectionKey(int32_t direction);
    bool TapDirectionKey(int32_t direction);
    bool ContinueKeyWalk();
    // Events 0..3 of the steering button's mouse handling.
    void UpdateAutorunState(int32_t event);
    bool IsAutorunning() const;

    void SetPlayerPosition(int32_t x, int32_t y, int32_t z, int32_t direction) override;
    void OnMoveAcknowledged(uint8_t sequence);
    void OnMoveRejected(uint8_t sequence, int32_t x, int32_t y, int32_t z, int32_t direction);
    void RequestResync();
    void ClearAllMoves();
    // Sends what may be sent: acknowledged done moves leave, pending moves go out within the
    // in-flight limit, and the batch is flushed.
    void ReleasePendingMoves();

    bool IsActiveQueueEmpty() const override { return m_moves.empty(); }
    void SetSpeedModeBits(uint8_t bits) override { m_speedMode = bits; }
    void SetSpecialMount(bool on) override { m_serverSteered = on ? 1 : 0; }

    uint8_t GetSpeedMode() const { return m_speedMode; }
    uint8_t GetNextSequence() const { return m_nextSequence; }
    const MoveQueue& GetPendingMoves() const { return m_pending; }
    bool IsBlocked() const { return m_blocked != 0; }
    bool IsThrottled() const { return m_throttled != 0; }
    bool IsResyncRequested() const { return m_resyncRequested != 0; }
    int32_t GetKeyDirection() const { return m_keyDirection; }
    int32_t GetMouseDirection() const { return m_mouseDirection; }
    int32_t GetMouseSpeed() const { return m_mouseSpeed; }
    int32_t GetAutorunState() const { return m_autorunState; }
    int64_t GetLastDueTime() const { return m_lastDueTime; }

    // Process-wide: 5, or 1 while the player rides a carrier.
    static uint32_t GetMaxPending();
    static void SetMaxPending(uint32_t value);

private:
    struct StepResult
    {
        bool ok = false;
        int32_t direction = kDirectionNone;
        NiPoint3 end{0.0f, 0.0f, 0.0f};
    };

    bool AnyUnfinished() const;
    StepResult CheckStep(int32_t direction, int32_t referenceDirection, const NiPoint3& from) const;
    void SendMove(QMMove& move);
    void FlushMoveBatch();
    int32_t SpeedIndexOf(const QMMove& move) const;
    bool AskForStep();

    uint8_t m_nextSequence = 0;
    int32_t m_mouseDirection = kDirectionNone;
    int32_t m_previousMouseDirection = kDirectionNone;
    int32_t m_keyDirection = kDirectionNone;
    float m_keyVectorX = 0.0f;
    float m_keyVectorY = 0.0f;
    int32_t m_mouseSpeed = 0;
    int32_t m_previousMouseSpeed = 0;
    uint8_t m_resyncRequested = 0;
    uint8_t m_blocked = 0;
    uint8_t m_serverSteered = 0;
    uint8_t m_turnQueued = 0;
    int32_t m_autorunState = 0;
    int32_t m_mouseSkipFrames = 0;
    uint8_t m_speedMode = 0;
    MoveQueue m_pending;
    uint8_t m_throttled = 0;
    std::optional<QMCellPosition> m_lastRequestCell;
    int32_t m_lastRequestDirection = kDirectionNone;
    int64_t m_lastDueTime = 0;
    std::vector<TimedMoveRecord> m_batch;
};
