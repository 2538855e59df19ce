// The movement component of a mobile other than the player: it turns the positions the server
// sends into moves, or into a jump when the mobile is too far from where its walk would start.
#pragma once

#include "world/objects/MovementComponentOps.h"
#include "world/objects/QMObjectComponentMovement.h"

class QMObjectComponentMovementMobile final : public QMObjectComponentMovement, public IMobileMovementOps
{
public:
    // Two-dimensional distance in whole cells from which a mobile jumps instead of walking.
    static constexpr uint32_t kJumpDistance = 3;

    int32_t GetMovementKind() const override { return 0; }
    void EnqueueMobileMove(const QMCellPosition& position, int32_t direction, int32_t speed) override;
    // Every queued move ends at once on its target cell (a move not yet begun stays at its start).
    void FinishMoves();
};
