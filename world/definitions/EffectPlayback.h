// The visual effects' side of playing a definition: making an instance of it and starting it on
// an object's effects component. The effects subsystem installs its implementation at start-up;
// until then nothing plays.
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
    virtual std::shared_ptr<IQMEffect> CreateInstance(IQMEffectDefinition& definition) = 0;
    // Creates an instance for the object and starts it through the object's effects component.
    virtual bool Apply(IQMEffectDefinition& definition, IQMObject* object) = 0;
};

// The installed playback is `ServiceSlot<IQMEffectPlayback>::GetInstalled()`; null until the
// effects install theirs.
