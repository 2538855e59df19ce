// The cooldown display: a dark sweep over whatever lies beneath it that shows how much of a
// cooldown remains. The dark part covers the remaining fraction and shrinks clockwise from the
// top as the cooldown runs down with the UI update time: a fan for a circular display
// (`cooldownshape` exactly "circle", `segments` 8 to 360 for the full circle), otherwise the
// same sweep cut to the window's square.
#pragma once

#include "ui/core/Window.h"

namespace CorvUi
{
class CooldownDef;

class CooldownDisplay : public Window
{
public:
    // The colour of the dark part.
    static constexpr UiColor kSweepColor{0.0f, 0.0f, 0.0f, 0.6f};
    // Segments of a full turn of the square sweep's fan, which is cut to the square.
    static constexpr int32_t kSquareSegments = 64;

    CooldownDisplay(const CooldownDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kCooldownDisplay; }

    bool IsCircular() const { return m_circular; }
    int32_t GetSegments() const { return m_segments; }

    // Seconds; a total of 0 or below (or not finite) ends the cooldown; the remaining time is
    // clamped to 0 .. total.
    void SetCooldown(float remaining, float total);
    float GetRemaining() const { return m_remaining; }
    float GetTotal() const { return m_total; }
    // The dark part, 0 (ready) to 1 (just started).
    float GetRemainingFraction() const;
    // Degrees clockwise from the top where the dark part begins; it ends at the top.
    float GetSweepStartAngle() const { return 360.0f * (1.0f - GetRemainingFraction()); }

    void Update(float elapsedSeconds) override;
    void Draw(DrawList& list) override;

private:
    bool m_circular = false;
    int32_t m_segments = 8;
    float m_remaining = 0.0f;
    float m_total = 0.0f;
};
} // namespace CorvUi
