// The module's copy of the animation settings. Each value is atomic: the main thread writes
// them while job threads may be reading sequences.
#include "world/definitions/AnimationSettings.h"

#include <atomic>

namespace
{

std::atomic<bool> s_idleAnimation{true};
std::atomic<uint32_t> s_frameSetRestriction{0};
std::atomic<bool> s_flyingAnimations{true};

} // namespace

AnimationSettings GetAnimationSettings()
{
    AnimationSettings settings;
    settings.idleAnimation = s_idleAnimation.load(std::memory_order_relaxed);
    settings.frameSetRestriction = s_frameSetRestriction.load(std::memory_order_relaxed);
    settings.flyingAnimations = s_flyingAnimations.load(std::memory_order_relaxed);
    return settings;
}

void SetAnimationSettings(const AnimationSettings& settings)
{
    s_idleAnimation.store(settings.idleAnimation, std::memory_order_relaxed);
    s_frameSetRestriction.store(settings.frameSetRestriction, std::memory_order_relaxed);
    s_flyingAnimations.store(settings.flyingAnimations, std::memory_order_relaxed);
}
