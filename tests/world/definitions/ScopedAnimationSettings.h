// Sets the animation settings for one test and puts the previous ones back at its end.
#pragma once

#include "world/definitions/AnimationSettings.h"

class ScopedAnimationSettings
{
public:
    explicit ScopedAnimationSettings(const AnimationSettings& settings) : m_previous(GetAnimationSettings())
    {
        SetAnimationSettings(settings);
    }
    ~ScopedAnimationSettings() { SetAnimationSettings(m_previous); }
    ScopedAnimationSettings(const ScopedAnimationSettings&) = delete;
    ScopedAnimationSettings& operator=(const ScopedAnimationSettings&) = delete;

private:
    AnimationSettings m_previous;
};

inline AnimationSettings WithRestriction(uint32_t restriction)
{
    AnimationSettings settings;
    settings.frameSetRestriction = restriction;
    return settings;
}
