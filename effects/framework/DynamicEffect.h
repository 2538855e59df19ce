// The base of the effects driven by code rather than by particle scripts (the weapon trails):
// starting and stopping only switch the active flag.
#pragma once

#include "effects/framework/Effect.h"

class DynamicEffect : public Effect
{
    NiDeclareRTTI;

public:
    // True, nothing to prepare.
    bool Initialize() override { return true; }
    // True, nothing to advance.
    bool Update(uint32_t) override { return true; }
    // Marks the effect active; false.
    bool Start(float seconds, bool flag) override;
    // Marks the effect inactive; false.
    bool Stop() override;
};

NiSmartPointer(DynamicEffect);
