// The animated graphics components: animated tiles and the mobile animations derive this. It
// advances with the animated-component list once per world-viewer update and adds the animation
// controls (action, follow-up action, direction, speed column, idle, movement and death) to the
// graphics component.
#pragma once

#include "render/components/QMObjectComponentGraphics.h"
#include "render/world/AnimatedComponentList.h"

#include <cstdint>

class QMObjectComponentAnimation : public QMObjectComponentGraphics, public QMAnimatedComponent
{
public:
    // One frame advance for both the graphics component and the animated-component list.
    void Update(float elapsedSeconds) override = 0;
    void UpdateAnimation(float elapsedSeconds) final { Update(elapsedSeconds); }

    // Clamped to 0..1; anything not above 0 (NaN too) is 0.
    void SetAlpha(float alpha) override;
    // The hue's representative colour becomes the base colour and is applied (hue 0 is white).
    void SetHue(uint16_t hue) override;
    void SetColour(bool useGiven, const NiColorA& colour) override;

    // Which of a frame set's three durations times the animation: 0 the first, 1 the second, any
    // other value the third.
    virtual void SetSpeedVariant(int32_t variant) = 0;
    // The setters answer false and change nothing when the definition has no frame set for the
    // action in the current direction, or for a direction outside 0-7.
    virtual bool SetAction(int32_t action) = 0;
    virtual bool SetDirection(int32_t direction) = 0;
    virtual bool SetNextAction(int32_t action) = 0;
    virtual bool ReturnToIdle() = 0;
    virtual void PlayMovement(bool walk) = 0;
    virtual void PlayDeath(int32_t variant) = 0;
};
