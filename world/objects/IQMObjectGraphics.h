// What the world-object model needs of a graphics component (type 0) and of the mobile
// animation, its kind 2. The rendering components implement these.
#pragma once

#include "world/objects/IQMObjectComponent.h"

class IQMObjectGraphics : public IQMObjectComponent
{
public:
    // One of GraphicsKind.
    virtual int32_t GetKind() const = 0;
    // A static sprite remembers the multi its owner belongs to; other kinds ignore it.
    virtual void SetMultiId(uint64_t multiId) = 0;
};

class IQMMobileAnimation : public IQMObjectGraphics
{
public:
    virtual int32_t GetShownDirection() const = 0;
    virtual void SetShownDirection(int32_t direction) = 0;
    // Stance 0 war, 1 peace, 4 war flying, 5 peace flying; false when the animation did not take it.
    virtual bool SetStance(int32_t stance) = 0;
    virtual void Refresh() = 0;
    // The server's frozen pose: the flag, and the animation held at a frame (only when the
    // animation set has it and the frame is below its count).
    virtual void SetHoldPose(bool /*hold*/) {}
    virtual void HoldPose(uint16_t /*animation*/, uint16_t /*frame*/) {}
};
