// The status bar: an empty bar (`background`) with a filled bar (`foreground`) over it, both
// built from horizontal resize image templates. The filled bar sits `ForegroundOffset` (times the
// window's scale) inside the empty one on every side and shows current / maximum of its length
// (nothing while the maximum is 0), from its left end or, with `reverseFill`, from its right.
// With `interpolate` the shown value moves toward the current one at `interpolaterate` units per
// second of UI update time; without it the bar shows each value at once.
#pragma once

#include "ui/core/Window.h"

namespace CorvUi
{
class StatusBarDef;
class ThreePieceImage;

class StatusBar : public Window
{
public:
    StatusBar(const StatusBarDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kStatusBar; }

    // At least 0; the current and the shown value are clamped to it.
    void SetMaximumValue(float maximum);
    float GetMaximumValue() const { return m_maximum; }
    // Clamped to 0 .. maximum.
    void SetCurrentValue(float value);
    float GetCurrentValue() const { return m_current; }
    // The value the bar shows now (behind the current one while it interpolates).
    float GetShownValue() const { return m_shown; }
    // The part of the filled bar drawn, 0 to 1.
    float GetFillFraction() const;
    // Channels 0 to 255.
    void SetForegroundTint(int32_t r, int32_t g, int32_t b);

    bool IsReverseFill() const { return m_reverseFill; }
    bool Interpolates() const { return m_interpolate; }
    float GetInterpolationRate() const { return m_rate; }

    // Null when the template was missing or of another class, or a script took it.
    ThreePieceImage* GetBackground() const;
    ThreePieceImage* GetForeground() const;

    void Update(float elapsedSeconds) override;

protected:
    void OnLayoutResolved() override;

private:
    void LayoutParts();
    void ShowFill();

    ThreePieceImage* m_background = nullptr;
    ThreePieceImage* m_foreground = nullptr;
    bool m_reverseFill = false;
    bool m_interpolate = false;
    float m_rate = 150.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_maximum = 0.0f;
    float m_current = 0.0f;
    float m_shown = 0.0f;
};
} // namespace CorvUi
