// What a running effect instance is to the code that starts, updates, stops and places it: the
// active-effect list, effect containers, the effects component of an object and the world
// viewer's player effects. The visual effects implement it; instances are held by shared pointers.
#pragma once

#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiAVObject;
struct QMCellPosition;

class IQMEffect
{
public:
    // What GetType answers for every instance that does not say otherwise.
    static constexpr int32_t kDefaultType = 19;

    virtual ~IQMEffect() = default;

    // Begins or restarts playing; false when it cannot run.
    virtual bool Start() = 0;
    // Stops playing; the effect may still need time to end.
    virtual bool Stop() = 0;
    // True hides the effect's scene node, false shows it again.
    virtual void SetHidden(bool hidden) = 0;
    virtual bool IsHidden() const = 0;
    // The owner of the effect shuts it down and lets it go once this is true.
    virtual bool IsFinished() const = 0;
    // The frame's update, elapsed time in seconds.
    virtual bool Update(float elapsedSeconds) = 0;
    // The final stop: the effect's nodes leave the scene and are released.
    virtual bool Shutdown() = 0;
    virtual NiPoint3 GetPosition() const = 0;
    // A world (render-space) point.
    virtual void SetPosition(const NiPoint3& point) = 0;
    // The cell the effect belongs to, for culling.
    virtual void SetCellPosition(const QMCellPosition& /*cell*/) {}
    // The tie-break among objects of one cell for an effect drawn as a world object.
    virtual void SetDrawSequence(int32_t /*sequence*/) {}
    virtual int32_t GetType() const { return kDefaultType; }
    // The effect counts as finished after this many further updates.
    virtual void SetUpdateLimit(int32_t /*updates*/) {}
    // The node the pick scene holds for the effect (the circle of transparency has one).
    virtual NiAVObject* GetPickNode() const { return nullptr; }
};
