// The code-driven effect base: an active flag and nothing else to run.
#include "effects/framework/DynamicEffect.h"

NiImplementRTTI(DynamicEffect, Effect);

bool DynamicEffect::Start(float, bool)
{
    SetActive(true);
    return false;
}

bool DynamicEffect::Stop()
{
    SetActive(false);
    return false;
}
