// Base of the controllers that drive one modifier of their particle system. The system asks each
// of them to drop state tied to its particles when it resets.
#pragma once

#include "engine/animation/NiInterpController.h"

class NiPSysModifierCtlr : public NiSingleInterpController
{
    NiDeclareRTTI;

public:
    virtual void OnSystemReset() {}

protected:
    NiPSysModifierCtlr() = default;
};
