// How the game makes instances of effect definitions and plays them on objects: the leaf kinds
// make their instance class, the collection kinds choose a child list (round robin, random, level
// of detail, property flag, wait, user preference) and fill a container with their children's
// instances. Only a top-level creation enters the active-effect list: a collection's container is
// held by whoever created it (the list, or an outer container), so each instance is updated once
// a frame. Main thread only.
#pragma once

#include "world/definitions/EffectPlayback.h"

class QMEffectPlayback final : public IQMEffectPlayback
{
public:
    bool CreateInstance(IQMEffectDefinition& definition, IQMObject* object,
                        std::shared_ptr<IQMEffect>& effect) override;
    // The object must have an effects component; the instance is registered, linked to the
    // component (which places it at the object) and started. True with no instance made.
    bool Apply(IQMEffectDefinition& definition, IQMObject* object) override;
};

// Installs the game's playback for every definition (ServiceSlot); Remove uninstalls it when it
// is still the one installed.
void InstallEffectPlayback();
void RemoveEffectPlayback();
