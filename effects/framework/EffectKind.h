// The kinds of framework effects, passed as plain integers to the effects manager's by-kind
// operations. Post-process as a whole is a kind only for the visibility operations: no effect is
// made of it.
#pragma once

#include <cstdint>

enum EffectKind : int32_t
{
    kEmitterEffect = 0,
    kPostProcessEffects = 1,
    kWeaponTrailEffect = 2,
    kBloomEffect = 3,
    kHDRBloomEffect = 4,
    kColorEffect = 5,
    kMotionBlurEffect = 6
};
