// The movement manager: binds the object and movement messages of the game connection, keeps
// the registered movement components and advances them once per frame, and keeps the offset
// between the local clock and the server's clock through the time-sync exchange. One
// process-wide instance, created at start-up.
#pragma once

#include "core/threads/CriticalSection.h"
#include "net/core/QMNetMessage.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <vector>

class QMObjectComponentMovement;
struct TimedMoveRecord;

// The values a creation or update message passes to CreateOrUpdateObject.
struct ObjectUpdateArgs
{
    uint64_t id = 0;
    uint32_t graphic = 0;
    uint32_t graphicIncrement = 0;
    uint32_t amount = 0;
    QMCellPosition position;
    uint8_t direction = 0;
    uint32_t hue = 0;
    uint8_t statusFlags = 0;
    uint8_t kind = 0;
    int16_t createMarker = 0;
    uint16_t corpseBody = 0;
};

// Updates the object with the id from the values, or builds and places it.
void CreateOrUpdateObject(const ObjectUpdateArgs& args);

// Local wall-clock milliseconds since 1970 and the seconds and microseconds they come from.
int64_t GetLocalTimeMs();
void GetTimeOfDay(int64_t& seconds, int64_t& microseconds);

// 64-bit sums and differences that wrap instead of overflowing.
int64_t WrapAdd(int64_t a, int64_t b);
int64_t WrapSub(int64_t a, int64_t b);

// The eight-way direction of a vector (0 north, clockwise); 8 for a zero vector.
int32_t DirectionFromVectorAngle(int32_t dx, int32_t dy);

// The speed-up flag of message 0x32, read by the player's move timing.
void SetMovementSpeedUp(bool on);
bool GetMovementSpeedUp();

class QMMovementManager
{
public:
    static constexpr int64_t kTimeSyncPeriodMs = 60000;
    static constexpr int64_t kMaxSyncDelayMs = 1000;
    // Rejected answers resent at once before waiting for the next period.
    static constexpr int32_t kMaxImmediateSyncRetries = 3;
    static constexpr uint32_t kTimeSyncAccountFlag = 0x4000;

    QMMovementManager() = default;
    QMMovementManager(const QMMovementManager&) = delete;
    QMMovementManager& operator=(const QMMovementManager&) = delete;

    void RegisterHandlers();
    bool Update(float seconds);

    bool RegisterMovementComponent(QMObjectComponentMovement* component);
    bool UnregisterMovementComponent(QMObjectComponentMovement* component);
    void ClearMoveList();
    size_t GetMovementComponentCount();

    int64_t GetServerTimeMs() const { return WrapAdd(GetLocalTimeMs(), m_clockOffset); }
    int64_t GetClockOffset() const { return m_clockOffset; }
    int64_t GetServerNow() const { return m_serverNow; }
    int64_t GetLastSyncRequest() const { return m_lastSyncRequest; }
    uint32_t GetSyncRequestsSent() const { return m_syncRequestsSent; }
    void SendTimeSyncRequest();

    // The player's move messages, sent on the game connection at once.
    void SendMoveRequest(uint8_t direction, uint8_t sequence);
    void SendTimedMoves(const std::vector<TimedMoveRecord>& batch);
    void SendResyncRequest();
    void SendSteeringNotice(uint8_t firstDirection, uint8_t secondDirection, uint8_t speed);

    // Handlers.
    void Receive_PLAYER_UPDATE(QMNetMessageReceivePtr message);
    void Receive_ITEM(QMNetMessageReceivePtr message);
    void Receive_WORLD_OBJ(QMNetMessageReceivePtr message);
    void Receive_MOBILE_UPDATE(QMNetMessageReceivePtr message);
    void Receive_DELETE_OBJ(QMNetMessageReceivePtr message);
    void Receive_MOBILE(QMNetMessageReceivePtr message);
    void Receive_SPEED_FLAG(QMNetMessageReceivePtr message);
    void Receive_COMBATANTS(QMNetMessageReceivePtr message);
    void Receive_TIME_SYNC(QMNetMessageReceivePtr message);
    void Receive_WORLD_OBJ_LIST(QMNetMessageReceivePtr message);
    void Receive_SET_FACET(QMNetMessageReceivePtr message);
    void Receive_MOVE_MODE(QMNetMessageReceivePtr message);
    void Receive_MOVE_OK(QMNetMessageReceivePtr message);
    void Receive_BLOCKED_MOVE(QMNetMessageReceivePtr message);
    void Receive_MULTI_MOVE(QMNetMessageReceivePtr message);

private:
    int64_t m_clockOffset = 0;
    int64_t m_serverNow = 0;
    int64_t m_lastSyncRequest = 0;
    int32_t m_immediateRetries = 0;
    uint32_t m_syncRequestsSent = 0;

    std::vector<QMObjectComponentMovement*> m_components;
    CriticalSection m_registryLock;
};

// The 0xF1 request carrying the local milliseconds.
QMNetMessageSendPtr BuildTimeSyncRequest(int64_t localMs);
// The player's move messages: 0x02 step, 0xF0 timed batch, 0x22 resynchronisation request and
// 0xBF sub-command 0x33 steering notice (serial 0 without a player).
QMNetMessageSendPtr BuildMoveRequest(uint8_t direction, uint8_t sequence);
QMNetMessageSendPtr BuildTimedMoves(const std::vector<TimedMoveRecord>& batch);
QMNetMessageSendPtr BuildResyncRequest();
QMNetMessageSendPtr BuildSteeringNotice(uint32_t serial, uint8_t firstDirection, uint8_t secondDirection,
                                        uint8_t speed);

// The process-wide manager.
QMMovementManager* CreateMovementManager();
QMMovementManager* GetMovementManager();
void DestroyMovementManager();
