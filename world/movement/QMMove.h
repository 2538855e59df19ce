// One step or turn of one world object, played out over frames: the base of the mobile, player
// and player-turn moves. A move holds only weak references, so it never keeps its object or the
// component whose queue owns it alive.
#pragma once

#include "core/geometry/DirectionSteps.h"
#include "engine/core/math/NiPoint3.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <memory>

class IQMObject;
class QMObjectComponentMovement;

// The direction whose step has the signs of (dx, dy); 8 when both are 0.
int32_t DirectionFromVector(float dx, float dy);
// The eight sectors of 45 degrees: [337.5, 22.5) is 4, [22.5, 67.5) is 3, ... [292.5, 337.5) is 5.
int32_t DirectionFromAngle(float degrees);

// The drawn world point of a point in cell units: the world viewer's conversion, the depth bias
// times -0.001 x (20 + nudge), and the move's world offset.
NiPoint3 CellToWorld(const NiPoint3& cell);
NiPoint3 WorldToCell(const NiPoint3& world);
NiPoint3 MoveWorldPoint(const NiPoint3& cell, float nudge, const NiPoint3& worldOffset);

// Base durations in seconds by speed class: turn, walk, run.
constexpr float kMoveDurations[3] = {0.0f, 0.4f, 0.2f};
float GetMoveBaseDuration(int32_t speedIndex);

enum QMMoveState : int32_t
{
    kMoveNew = 0,
    kMoveRunning = 2,
    kMoveDone = 4,
};

class QMMove
{
public:
    QMMove() = default;
    virtual ~QMMove() = default;
    QMMove(const QMMove&) = delete;
    QMMove& operator=(const QMMove&) = delete;

    // Plays the move for dt seconds and may consume part or all of dt. True when the move is
    // done or cannot go on; false while it is still running.
    virtual bool Update(float& dt) = 0;
    virtual int32_t GetSpeed() const { return m_speed; }

    void Bind(const std::shared_ptr<IQMObject>& object,
              const std::shared_ptr<QMObjectComponentMovement>& component);
    bool IsDone() const { return m_state == kMoveDone; }
    // The cell the object occupies once the move is done.
    QMCellPosition GetFinalCell() const;
    // The drawn point at interpolation factor t.
    NiPoint3 Interpolate(float t) const;

    std::weak_ptr<QMObjectComponentMovement> m_ownerComponent;
    std::weak_ptr<IQMObject> m_object;
    uint8_t m_isPlayerMove = 0;
    uint8_t m_acknowledged = 1;
    uint8_t m_sequence = 0;
    int32_t m_direction = kDirectionNone;
    int32_t m_speed = 0;
    int32_t m_state = kMoveNew;
    float m_remaining = 0.0f;
    NiPoint3 m_start{0.0f, 0.0f, 0.0f};
    NiPoint3 m_end{0.0f, 0.0f, 0.0f};
    QMCellPosition m_targetCell;
    int64_t m_dueTime = 0;
    QMCellPosition m_cellOffset;
    NiPoint3 m_worldOffset{0.0f, 0.0f, 0.0f};
};
