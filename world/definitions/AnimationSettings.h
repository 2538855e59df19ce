// The three user settings that tune how animation sequences choose and play actions; copied in
// when the world-object manager registers its message handlers and read wherever sequences are.
#pragma once

#include <cstdint>

struct AnimationSettings
{
    // Off: stand actions play on one frame.
    bool idleAnimation = true;
    // 0: variants and picks ignored; 1: picks ignored; above 2: no stance lookups.
    uint32_t frameSetRestriction = 0;
    // Off: action 19 plays as 0 and actions 61..63 take the rates of 1..3.
    bool flyingAnimations = true;
};

AnimationSettings GetAnimationSettings();
void SetAnimationSettings(const AnimationSettings& settings);
