// The particle library's draws from the calling thread's 15-bit generator.
#pragma once

#include "core/threads/Rand15.h"

// In [0, 1], both ends reachable.
inline float NiPSysUnitRandom()
{
    return static_cast<float>(Rand15()) * 3.0518509e-5f;
}

// In [-1, 1], both ends reachable.
inline float NiPSysSignedRandom()
{
    return static_cast<float>(Rand15()) * 6.1037019e-5f - 1.0f;
}
