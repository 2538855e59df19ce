// The common part of the movement components (type 1): the owner, the queue of moves it plays
// each frame, the speed of the move now playing, the offsets added to queued moves, and the
// carrier (a moving multi) with the object's offset on it. A component is registered with the
// movement manager from Attach to Detach; only registered components are updated.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/objects/IQMObjectComponent.h"
#include "world/objects/ObjectTypes.h"

#include <deque>
#include <memory>

class QMMove;

class QMObjectComponentMovement : public IQMObjectComponent,
                                  public std::enable_shared_from_this<QMObjectComponentMovement>
{
public:
    using MoveQueue = std::deque<std::unique_ptr<QMMove>>;

    QMObjectComponentMovement();
    ~QMObjectComponentMovement() override;
    QMObjectComponentMovement(const QMObjectComponentMovement&) = delete;
    QMObjectComponentMovement& operator=(const QMObjectComponentMovement&) = delete;

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override;
    int32_t GetType() const override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}

    // 0 mobile, 1 player, 2 projectile.
    virtual int32_t GetMovementKind() const = 0;
    // Plays the queued moves for a frame of dt seconds; false once the owner is gone.
    virtual bool Update(float dt);
    virtual void AddCellOffset(int32_t dx, int32_t dy, int32_t dz);
    virtual void AddWorldOffset(float fx, float fy, float fz);
    virtual void SetCarrier(uint64_t carrierId, int32_t x, int32_t y, int32_t z);
    virtual uint64_t GetCarrierId() const { return m_carrierId; }
    virtual QMCellPosition GetCarrierOffset() const { return m_carrierOffset; }

    int32_t GetCurrentSpeed() const { return m_currentSpeed; }
    QMCellPosition GetCellOffset() const { return m_cellOffset; }
    NiPoint3 GetWorldOffset() const { return m_worldOffset; }
    size_t GetQueuedMoveCount() const { return m_moves.size(); }
    const MoveQueue& GetMoves() const { return m_moves; }
    // Deletes every move of the active queue.
    void ClearMoves();

protected:
    static bool HasUnfinished(const MoveQueue& queue);
    // Pops the done moves at the front (player moves only once acknowledged); true when a pop
    // emptied the queue.
    bool PopFinishedMoves();

    std::weak_ptr<IQMObject> m_owner;
    MoveQueue m_moves;
    int32_t m_currentSpeed = 1;
    QMCellPosition m_cellOffset;
    NiPoint3 m_worldOffset{0.0f, 0.0f, 0.0f};
    uint64_t m_carrierId = 0;
    QMCellPosition m_carrierOffset;

private:
    bool m_registered = false;
};
