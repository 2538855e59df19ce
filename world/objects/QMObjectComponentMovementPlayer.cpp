// The player's prediction: step requests with throttling and the walk check, release of the
// predicted steps within the in-flight limit, acknowledgement, rejection and resynchronisation,
// mouse steering, direction keys and the autorun state machine.
#include "world/objects/QMObjectComponentMovementPlayer.h"

#include "world/data/QMWorldManager.h"
#include "world/movement/QMMovePlayer.h"
#include "world/movement/QMMovePlayerDirection.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
std::atomic<uint32_t> g_maxPending{QMObjectComponentMovementPlayer::kDefaultMaxPending};

// A frame never asks for more steps than this, whatever the durations.
constexpr int kMaxStepRequestsPerFrame = 32;

int64_t ServerTimeNow()
{
    const QMMovementManager* const movement = GetMovementManager();
    return movement != nullptr ? movement->GetServerTimeMs() : GetLocalTimeMs();
}

NiPoint3 CellToPoint(const QMCellPosition& cell)
{
    return NiPoint3(static_cast<float>(cell.x), static_cast<float>(cell.y), static_cast<float>(cell.z));
}

bool IsAlwaysRunOn()
{
    IShellAccess* const shell = ServiceSlot<IShellAccess>::GetInstalled();
    return shell != nullptr && shell->IsAlwaysRunOn();
}

bool IsBatching()
{
    return (GetService<ObjectMessageServices>().GetAccountFlags() &
            QMObjectComponentMovementPlayer::kBatchedMovesFlag) != 0;
}
} // namespace

uint32_t QMObjectComponentMovementPlayer::GetMaxPending()
{
    return g_maxPending.load();
}

void QMObjectComponentMovementPlayer::SetMaxPending(uint32_t value)
{
    g_maxPending.store(value);
}

QMObjectComponentMovementPlayer::QMObjectComponentMovementPlayer() = default;

QMObjectComponentMovementPlayer::~QMObjectComponentMovementPlayer() = default;

bool QMObjectComponentMovementPlayer::AnyUnfinished() const
{
    return HasUnfinished(m_moves) || HasUnfinished(m_pending);
}

int32_t QMObjectComponentMovementPlayer::SpeedIndexOf(const QMMove& move) const
{
    return GetPlayerSpeedIndex(m_speedMode, move.m_speed);
}

void QMObjectComponentMovementPlayer::AddCellOffset(int32_t dx, int32_t dy, int32_t dz)
{
    QMObjectComponentMovement::AddCellOffset(dx, dy, dz);
    for (const std::unique_ptr<QMMove>& move : m_pending)
    {
        move->m_cellOffset.x += dx;
        move->m_cellOffset.y += dy;
        move->m_cellOffset.z += dz;
    }
}

void QMObjectComponentMovementPlayer::AddWorldOffset(float fx, float fy, float fz)
{
    QMObjectComponentMovement::AddWorldOffset(fx, fy, fz);
    if (fx == 0.0f && fy == 0.0f && fz == 0.0f)
    {
        return;
    }
    for (const std::unique_ptr<QMMove>& move : m_pending)
    {
        move->m_worldOffset = move->m_worldOffset + m_worldOffset;
    }
}

void QMObjectComponentMovementPlayer::SetCarrier(uint64_t carrierId, int32_t x, int32_t y, int32_t z)
{
    QMObjectComponentMovement::SetCarrier(carrierId, x, y, z);
    if (carrierId != 0)
    {
        SetMaxPending(1);
        if (m_pending.size() > 1)
        {
            RequestResync();
        }
    }
    else
    {
        SetMaxPending(kDefaultMaxPending);
    }
}

QMObjectComponentMovementPlayer::StepResult
QMObjectComponentMovementPlayer::CheckStep(int32_t direction, int32_t referenceDirection,
                                           const NiPoint3& from) const
{
    StepResult result;
    result.direction = direction;
    IPlayerStepCheck& check = GetService<IPlayerStepCheck>();
    const int32_t x = static_cast<int32_t>(from.x);
    const int32_t y = static_cast<int32_t>(from.y);
    const int32_t z = static_cast<int32_t>(from.z);
    const auto diagonal = [&](int32_t d)
    {
        int32_t taken = d;
        NiPoint3 end;
        if (check.CheckDiagonal(d, from.x, from.y, from.z, taken, end))
        {
            result = StepResult{true, taken, end};
            return true;
        }
        return false;
    };
    bool doorNear = false;
    const auto cardinal = [&](int32_t d)
    {
        const DirectionStep step = GetDirectionStep(d);
        const int32_t tx = x + step.dx;
        const int32_t ty = y + step.dy;
        int32_t newZ = 0;
        if (tx >= 0 && ty >= 0 && check.GetNewZ(x, y, z, tx, ty, newZ, doorNear))
        {
            result = StepResult{
                true, d, NiPoint3(static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(newZ))};
            return true;
        }
        return false;
    };
    if ((direction & 1) != 0)
    {
        diagonal(direction);
        return result;
    }
    if (cardinal(direction))
    {
        return result;
    }
    IShellAccess* const shell = ServiceSlot<IShellAccess>::GetInstalled();
    const bool pathfinding = shell == nullptr || shell->IsPathfindingEnabled();
    if (!pathfinding || doorNear)
    {
        return result;
    }
    if (referenceDirection != direction && referenceDirection >= 0 && referenceDirection < 8)
    {
        if ((referenceDirection & 1) != 0 ? diagonal(referenceDirection) : cardinal(referenceDirection))
        {
            return result;
        }
    }
    if (!diagonal((direction + 7) % 8))
    {
        diagonal((direction + 1) % 8);
    }
    return result;
}

bool QMObjectComponentMovementPlayer::RequestStep(int32_t direction, int32_t speed)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (m_blocked != 0 || m_serverSteered != 0 || owner == nullptr || (owner->GetStatusFlags() & 0x01) != 0)
    {
        return false;
    }
    const size_t pending = m_pending.size();
    const uint32_t maxPending = GetMaxPending();
    if (m_throttled != 0)
    {
        if (pending >= 2 || pending > maxPending)
        {
            return false;
        }
        m_throttled = 0;
    }
    else if (pending > maxPending)
    {
        m_throttled = 1;
        return false;
    }
    const QMCellPosition ownerCell = owner->GetPosition();
    if (m_lastRequestCell.has_value() && *m_lastRequestCell == ownerCell &&
        owner->GetDirection() == m_lastRequestDirection && AnyUnfinished())
    {
        return false;
    }
    m_lastRequestCell = ownerCell;
    m_lastRequestDirection = owner->GetDirection();
    if (direction < 0 || direction >= kDirectionNone)
    {
        return false;
    }

    QMCellPosition referenceCell = ownerCell;
    int32_t referenceDirection = owner->GetDirection();
    int64_t referenceTime = std::max(ServerTimeNow(), m_lastDueTime);
    const QMMove* last =
        !m_pending.empty() ? m_pending.back().get() : (!m_moves.empty() ? m_moves.back().get() : nullptr);
    if (last != nullptr)
    {
        referenceCell = last->GetFinalCell();
        referenceDirection = last->m_direction;
        referenceTime = last->m_dueTime;
    }
    const NiPoint3 from = CellToPoint(referenceCell);

    StepResult step;
    step.direction = direction;
    if (speed != 0)
    {
        step = CheckStep(direction, referenceDirection, from);
    }
    const std::shared_ptr<QMObjectComponentMovement> self = weak_from_this().lock();
    if (step.direction != referenceDirection)
    {
        // A turn is its own move, even when the step itself is blocked; the step is asked for again.
        auto turn = std::make_unique<QMMovePlayerDirection>();
        turn->m_targetCell = referenceCell;
        turn->m_start = from;
        turn->m_end = from;
        turn->m_direction = step.direction;
        turn->m_speed = speed;
        turn->m_remaining = 0.0f;
        turn->m_dueTime = referenceTime;
        turn->Bind(owner, self);
        m_turnQueued = 1;
        m_pending.push_back(std::move(turn));
        return true;
    }
    if (!step.ok || speed == 0)
    {
        return false;
    }
    auto move = std::make_unique<QMMovePlayer>();
    move->m_start = from;
    move->m_end = step.end;
    move->m_targetCell = QMCellPosition{static_cast<int32_t>(step.end.x), static_cast<int32_t>(step.end.y),
                                        static_cast<int32_t>(step.end.z)};
    move->m_direction = step.direction;
    move->m_speed = speed;
    move->Bind(owner, self);
    const float duration = move->GetDuration();
    move->m_remaining = duration;
    move->m_dueTime = referenceTime + static_cast<int64_t>(duration * 1000.0f);
    move->m_worldOffset = move->m_worldOffset + m_worldOffset;
    m_pending.push_back(std::move(move));
    return true;
}

void QMObjectComponentMovementPlayer::ReleasePendingMoves()
{
    PopFinishedMoves();
    const size_t limit = IsBatching() ? kBatchedInFlightLimit : kInFlightLimit;
    while (m_moves.size() < limit && !m_pending.empty())
    {
        if (m_pending.front()->m_dueTime >= ServerTimeNow() + kReleaseWindowMs)
        {
            break;
        }
        std::unique_ptr<QMMove> move = std::move(m_pending.front());
        m_pending.pop_front();
        SendMove(*move);
        m_moves.push_back(std::move(move));
    }
    FlushMoveBatch();
}

void QMObjectComponentMovementPlayer::SendMove(QMMove& move)
{
    ObjectMessageServices& services = GetService<ObjectMessageServices>();
    if (!services.IsInWorld())
    {
        move.m_acknowledged = 1;
        return;
    }
    move.m_sequence = m_nextSequence;
    m_nextSequence = m_nextSequence == 255 ? 1 : static_cast<uint8_t>(m_nextSequence + 1);
    move.m_acknowledged = 0;
    const int32_t speedIndex = SpeedIndexOf(move);
    const uint8_t direction = static_cast<uint8_t>(move.m_direction);
    if (IsBatching())
    {
        const QMCellPosition cell = move.GetFinalCell();
        m_batch.push_back(TimedMoveRecord{ServerTimeNow(), move.m_dueTime, move.m_sequence, direction,
                                          speedIndex, cell.x, cell.y, cell.z});
        return;
    }
    if (QMMovementManager* const movement = GetMovementManager())
    {
        movement->SendMoveRequest(static_cast<uint8_t>(direction | (speedIndex == 2 ? 0x80 : 0)),
                                  move.m_sequence);
    }
}

void QMObjectComponentMovementPlayer::FlushMoveBatch()
{
    if (m_batch.empty() || !IsBatching())
    {
        return;
    }
    if (QMMovementManager* const movement = GetMovementManager())
    {
        movement->SendTimedMoves(m_batch);
    }
    m_batch.clear();
}

void QMObjectComponentMovementPlayer::OnMoveAcknowledged(uint8_t sequence)
{
    for (const std::unique_ptr<QMMove>& move : m_moves)
    {
        if (move->m_sequence == sequence)
        {
            if (QMObjectManager* const objects = GetObjectManager())
            {
                const QMCellPosition cell = move->GetFinalCell();
                objects->SetGridCenter(cell.x, cell.y);
            }
            move->m_acknowledged = 1;
            return;
        }
    }
    RequestResync();
}

void QMObjectComponentMovementPlayer::OnMoveRejected(uint8_t sequence, int32_t x, int32_t y, int32_t z,
                                                     int32_t direction)
{
    bool othersOutstanding = false;
    for (const std::unique_ptr<QMMove>& move : m_moves)
    {
        if (move->m_sequence == sequence || move->m_isPlayerMove == 0 || move->m_acknowledged != 0)
        {
            continue;
        }
        othersOutstanding = true;
        break;
    }
    if (!m_moves.empty() && !othersOutstanding)
    {
        SetPlayerPosition(x, y, z, direction);
        return;
    }
    RequestResync();
}

void QMObjectComponentMovementPlayer::RequestResync()
{
    m_lastRequestCell.reset();
    if (m_resyncRequested == 0)
    {
        if (QMMovementManager* const movement = GetMovementManager())
        {
            movement->SendResyncRequest();
        }
        m_resyncRequested = 1;
    }
    m_blocked = 1;
    ClearAllMoves();
}

void QMObjectComponentMovementPlayer::ClearAllMoves()
{
    ClearMoves();
    m_pending.clear();
}

void QMObjectComponentMovementPlayer::SetPlayerPosition(int32_t x, int32_t y, int32_t z, int32_t direction)
{
    m_nextSequence = 0;
    ClearAllMoves();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    m_lastRequestCell.reset();
    m_resyncRequested = 0;
    m_blocked = 0;
    const QMCellPosition cell{x, y, z};
    owner->SetPosition(cell);
    owner->SetWorldPosition(CellToWorld(CellToPoint(cell)));
    QMObjectManager* const objects = GetObjectManager();
    if (objects != nullptr)
    {
        objects->MoveInGrid(owner);
    }
    if (QMWorldManager* const world = GetWorldManager())
    {
        world->SetCenter(x, y);
    }
    GetService<ObjectMessageServices>().RedrawRadar();
    if (objects != nullptr)
    {
        objects->SetGridCenter(x, y);
    }
    if (direction != kDirectionNone)
    {
        owner->SetDirection(direction);
    }
}

bool QMObjectComponentMovementPlayer::AskForStep()
{
    return ContinueMouseSteer() || (m_serverSteered == 0 && ContinueKeyWalk());
}

bool QMObjectComponentMovementPlayer::Update(float dt)
{
    const std::shared_ptr<QMObjectComponentMovement> self = weak_from_this().lock();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return false;
    }
    if (m_turnQueued == 0)
    {
        AskForStep();
    }
    ReleasePendingMoves();
    const std::shared_ptr<IQMMobileAnimation> animation = owner->GetMobileAnimation();
    if (AnyUnfinished())
    {
        for (int requests = 0; dt > 0.0f && requests < kMaxStepRequestsPerFrame; ++requests)
        {
            bool stopped = false;
            for (MoveQueue* queue : {&m_moves, &m_pending})
            {
                for (size_t i = 0; i < queue->size() && !stopped; ++i)
                {
                    QMMove& move = *(*queue)[i];
                    if (move.IsDone())
                    {
                        continue;
                    }
                    m_currentSpeed = SpeedIndexOf(move);
                    if (animation != nullptr && m_currentSpeed != 0)
                    {
                        animation->PlayMoveAnimation(m_currentSpeed == 1);
                    }
                    if (move.Update(dt))
                    {
                        m_lastDueTime = move.m_dueTime;
                    }
                    else
                    {
                        dt = 0.0f;
                        stopped = true;
                    }
                }
            }
            if (stopped || dt <= 0.0f || m_turnQueued != 0 || !AskForStep())
            {
                break;
            }
        }
    }
    else if (animation != nullptr && animation->ReturnToStand())
    {
        m_currentSpeed = 0;
    }
    m_turnQueued = 0;
    ReleasePendingMoves();
    return true;
}

bool QMObjectComponentMovementPlayer::MouseSteer(int32_t x, int32_t y, int32_t skipFrames)
{
    IShellAccess* const shell = ServiceSlot<IShellAccess>::GetInstalled();
    if ((m_serverSteered == 0 && AnyUnfinished()) || (shell != nullptr && shell->IsCursorHidden()))
    {
        return false;
    }
    float left = 0.0f;
    float right = 1.0f;
    float top = 1.0f;
    float bottom = 0.0f;
    if (const IWorldViewerAccess* const viewer = ServiceSlot<IWorldViewerAccess>::GetInstalled())
    {
        viewer->GetViewportFractions(left, right, top, bottom);
    }
    int16_t width = 0;
    int16_t height = 0;
    if (shell != nullptr)
    {
        shell->GetClientSize(width, height);
    }
    const float cx = ((right - left) * 0.5f + left) * static_cast<float>(width);
    const float cy = ((top - bottom) * 0.5f + (1.0f - top)) * static_cast<float>(height);
    const float dx = static_cast<float>(x) - cx;
    const float dy = static_cast<float>(y) - cy;
    float radians = std::atan2(dx, dy);
    if (radians < 0.0f)
    {
        radians += 6.2831855f;
    }
    const int32_t direction = DirectionFromAngle(radians * 57.2957763671875f + 45.0f);

    // A viewport of no width has no run distance: steering walks.
    const float viewportWidth = right - left;
    const bool farOut = viewportWidth != 0.0f && std::sqrt(dx * dx + dy * dy) / viewportWidth >
                                                     0.33333334f * std::sqrt(cx * cx + cy * cy);
    int32_t speed = farOut || IsAlwaysRunOn() ? 2 : 1;
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (skipFrames > 0 && owner != nullptr && owner->GetMobileAnimation() != nullptr)
    {
        speed = 0;
    }
    m_previousMouseSpeed = m_mouseSpeed;
    m_mouseSpeed = speed;
    m_previousMouseDirection = m_mouseDirection;
    m_mouseDirection = direction;
    bool result = false;
    if (m_serverSteered != 0)
    {
        if (direction != m_previousMouseDirection ||
            (speed != m_previousMouseSpeed && direction != kDirectionNone))
        {
            if (QMMovementManager* const movement = GetMovementManager())
            {
                const auto d = static_cast<uint8_t>(direction);
                movement->SendSteeringNotice(d, d, speed == 2 ? 2 : 1);
            }
            result = true;
        }
    }
    else
    {
        result = RequestStep(direction, speed);
    }
    m_mouseSkipFrames = skipFrames;
    return result;
}

bool QMObjectComponentMovementPlayer::ContinueMouseSteer()
{
    if (m_mouseDirection == kDirectionNone)
    {
        return false;
    }
    if (m_mouseSkipFrames >= 1)
    {
        --m_mouseSkipFrames;
        return false;
    }
    IShellAccess* const shell = ServiceSlot<IShellAccess>::GetInstalled();
    int32_t x = 0;
    int32_t y = 0;
    if (shell == nullptr || !shell->GetCursorPosition(x, y))
    {
        return false;
    }
    return MouseSteer(x, y, 0);
}

bool QMObjectComponentMovementPlayer::StopMouseSteer()
{
    if (IsAutorunning())
    {
        return false;
    }
    if (m_serverSteered != 0 && m_mouseDirection != kDirectionNone)
    {
        if (QMMovementManager* const movement = GetMovementManager())
        {
            const auto d = static_cast<uint8_t>(m_mouseDirection);
            movement->SendSteeringNotice(d, d, 0);
        }
    }
    bool result = false;
    if (m_mouseDirection != kDirectionNone)
    {
        m_previousMouseDirection = m_mouseDirection;
        m_mouseDirection = kDirectionNone;
        result = true;
    }
    if (m_mouseSpeed != 0)
    {
        m_previousMouseSpeed = m_mouseSpeed;
        m_mouseSpeed = 0;
        result = true;
    }
    return result;
}

void QMObjectComponentMovementPlayer::UpdateAutorunState(int32_t event)
{
    switch (m_autorunState)
    {
    case 0:
    case 4:
        if (event == 0)
        {
            m_autorunState = 1;
        }
        break;
    case 1:
        if (event == 1)
        {
            m_autorunState = 0;
        }
        else if (event == 2)
        {
            m_autorunState = 2;
        }
        break;
    case 2:
        if (event == 1)
        {
            m_autorunState = 0;
        }
        else if (event == 3)
        {
            m_autorunState = 3;
        }
        break;
    case 3:
        if (event == 1)
        {
            m_autorunState = 4;
        }
        break;
    default:
        break;
    }
}

bool QMObjectComponentMovementPlayer::IsAutorunning() const
{
    IShellAccess* const shell = ServiceSlot<IShellAccess>::GetInstalled();
    const bool enabled = shell == nullptr || shell->IsAutorunEnabled();
    return enabled && m_autorunState > 2;
}

void QMObjectComponentMovementPlayer::PressDirectionKey(int32_t direction)
{
    const DirectionStep step = GetDirectionStep(direction);
    m_keyVectorX += static_cast<float>(step.dx);
    m_keyVectorY += static_cast<float>(step.dy);
    m_keyDirection = DirectionFromVector(m_keyVectorX, m_keyVectorY);
}

void QMObjectComponentMovementPlayer::ReleaseDirectionKey(int32_t direction)
{
    if (m_keyDirection == kDirectionNone)
    {
        return;
    }
    const DirectionStep step = GetDirectionStep(direction);
    m_keyVectorX -= static_cast<float>(step.dx);
    m_keyVectorY -= static_cast<float>(step.dy);
    m_keyDirection = DirectionFromVector(m_keyVectorX, m_keyVectorY);
}

bool QMObjectComponentMovementPlayer::TapDirectionKey(int32_t direction)
{
    if (m_serverSteered != 0)
    {
        return false;
    }
    const DirectionStep step = GetDirectionStep(direction);
    m_keyVectorX += static_cast<float>(step.dx);
    m_keyVectorY += static_cast<float>(step.dy);
    m_keyDirection = DirectionFromVector(m_keyVectorX, m_keyVectorY);
    bool result = false;
    if (m_keyDirection != kDirectionNone)
    {
        result = RequestStep(m_keyDirection, 0);
    }
    // A tap leaves the held keys as they were, also when it cancelled them out.
    m_keyVectorX -= static_cast<float>(step.dx);
    m_keyVectorY -= static_cast<float>(step.dy);
    m_keyDirection = DirectionFromVector(m_keyVectorX, m_keyVectorY);
    return result;
}

bool QMObjectComponentMovementPlayer::ContinueKeyWalk()
{
    if (AnyUnfinished() || m_keyDirection == kDirectionNone)
    {
        return false;
    }
    return RequestStep(m_keyDirection, IsAlwaysRunOn() ? 2 : 1);
}
