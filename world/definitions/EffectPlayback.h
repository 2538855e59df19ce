// The visual effects' side of playing a definition: making an instance of it for an object, and
// playing it on an object's effects component. The effects install their implementation
// (ServiceSlot); until then nothing is made and nothing plays.
#pragma once

#include "core/static/ServiceSlot.h"

#include <memory>

class IQMEffect;
class IQMEffectDefinition;
class IQMObject;

class IQMEffectPlayback
{
public:
    virtual ~IQMEffectPlayback() = default;
    // The instance of the definition for the object (which may be null); false when none could
    // be made. The effect may be empty on success.
    virtual bool CreateInstance(IQMEffectDefinition& /*definition*/, IQMObject* /*object*/,
                                std::shared_ptr<IQMEffect>& effect)
    {
        effect.reset();
        return false;
    }
    // Makes and registers an instance, links it to the object's effects component and starts it.
    virtual bool Apply(IQMEffectDefinition& /*definition*/, IQMObject* /*object*/) { return false; }
};
