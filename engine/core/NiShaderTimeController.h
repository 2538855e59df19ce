// Base of the controllers that drive shader values over time: active for any time, and
// detachable from a whole scene in one walk that remembers what it took off.
#pragma once

#include "engine/core/NiTPointerList.h"
#include "engine/core/NiTimeController.h"

class NiShaderTimeController : public NiTimeController
{
    NiDeclareRTTI;

public:
    NiShaderTimeController();

    // Takes every shader time controller off the object and everything below it (properties,
    // children, effects); the objects and controllers are kept, newest first.
    static void DetachShaderTimeControllers(NiObjectNET* object);

    static NiTListIterator GetFirstRemovedObject();
    static NiTListIterator GetFirstRemovedController();
    static NiObjectNET* GetNextRemovedObject(NiTListIterator& position);
    static NiTimeController* GetNextRemovedController(NiTListIterator& position);
    // Releases both lists (engine shutdown).
    static void ReleaseRemovedLists();
};
