// What a running effect instance is to the code that starts, stops and places it: the world
// viewer's player effects, the effects component of an object and the effect factory. The
// visual effects implement it.
#pragma once

#include <cstdint>
#include <memory>

class IQMEffectDefinition;
class IQMObject;
class NiAVObject;
class NiPoint3;
struct QMCellPosition;

class IQMEffect
{
public:
    virtual ~IQMEffect() = default;

    // Starts the effect at a time; false when it cannot run.
    virtual bool Start(float time, bool flag) = 0;
    virtual bool Stop() = 0;
    virtual bool IsStopped() const = 0;
    // Gives a new instance its owner and its definition; the owner may be absent.
    virtual void Initialise(const std::shared_ptr<IQMObject>& owner,
                            const std::shared_ptr<IQMEffectDefinition>& definition) = 0;
    // The node the pick scene holds for the effect (the circle of transparency has one).
    virtual NiAVObject* GetPickNode() const { return nullptr; }
    // True hides the effect, false shows it again.
    virtual void SetHidden(bool hidden) = 0;
    // The effect has played out and may be let go.
    virtual bool IsFinished() const = 0;
    // Where an effect that plays on an object stands: a render-space point and the object's cell.
    virtual void SetPosition(const NiPoint3& point) = 0;
    virtual void SetCellPosition(const QMCellPosition& cell) = 0;
};
