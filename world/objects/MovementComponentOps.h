// The operations of the mobile and player movement components that the object messages and
// the equipment manager call, so that they need not know the component classes. The mobile and
// player movement components implement them.
#pragma once

#include "world/objects/ObjectTypes.h"

#include <cstdint>

class IMobileMovementOps
{
public:
    virtual ~IMobileMovementOps() = default;
    // Queues a move to the position (speed 1 walk, 2 run); far moves jump.
    virtual void EnqueueMobileMove(const QMCellPosition& position, int32_t direction, int32_t speed) = 0;
};

class IPlayerMovementOps
{
public:
    virtual ~IPlayerMovementOps() = default;
    // Resets the prediction to the server's position and drops the queued moves.
    virtual void SetPlayerPosition(int32_t x, int32_t y, int32_t z, int32_t direction) = 0;
    virtual bool IsActiveQueueEmpty() const = 0;
    // Speed 0 turns without a step.
    virtual bool RequestStep(int32_t direction, int32_t speed) = 0;
    virtual void SetSpeedModeBits(uint8_t bits) = 0;
    // A mount whose movement the server steers: no step is predicted while it is on.
    virtual void SetSpecialMount(bool on) = 0;
};
