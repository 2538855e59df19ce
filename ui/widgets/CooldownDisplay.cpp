// The cooldown display's dark sweep, run down with the UI's time.
#include "ui/widgets/CooldownDisplay.h"

#include "ui/core/UiRect.h"
#include "ui/definitions/MapDisplayDefs.h"
#include "ui/render/UiDrawList.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CorvUi
{
CooldownDisplay::CooldownDisplay(const CooldownDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    m_circular = def.cooldownshape == "circle";
    m_segments = m_circular ? std::clamp(def.segments.value, 8, 360) : def.segments.value;
}

void CooldownDisplay::SetCooldown(float remaining, float total)
{
    total = FiniteOrZero(total);
    if (total <= 0.0f)
    {
        m_total = 0.0f;
        m_remaining = 0.0f;
        return;
    }
    m_total = total;
    m_remaining = std::clamp(FiniteOrZero(remaining), 0.0f, total);
}

float CooldownDisplay::GetRemainingFraction() const
{
    if (m_total <= 0.0f)
        return 0.0f;
    return std::clamp(m_remaining / m_total, 0.0f, 1.0f);
}

void CooldownDisplay::Update(float elapsedSeconds)
{
    if (m_remaining > 0.0f && std::isfinite(elapsedSeconds) && elapsedSeconds > 0.0f)
        m_remaining = std::max(m_remaining - elapsedSeconds, 0.0f);
    Window::Update(elapsedSeconds);
}

void CooldownDisplay::Draw(DrawList& list)
{
    const float fraction = GetRemainingFraction();
    if (fraction <= 0.0f)
        return;
    const UiRect rect = GetScreenRect();
    if (rect.Width() <= 0.0f || rect.Height() <= 0.0f)
        return;
    const float centerX = (rect.left + rect.right) * 0.5f;
    const float centerY = (rect.top + rect.bottom) * 0.5f;
    const float fill = 360.0f * fraction;
    const float start = 360.0f - fill;
    if (m_circular)
    {
        const auto segments = static_cast<int32_t>(std::ceil(static_cast<float>(m_segments) * fraction));
        list.AddCircleFan(DrawTexture{}, centerX, centerY, std::min(rect.Width(), rect.Height()) * 0.5f,
                          start, fill, std::max(segments, 1), UiRect{}, kSweepColor);
        return;
    }
    // A fan whose chords all lie outside the rectangle, cut to the rectangle: only its two
    // straight edges show inside.
    const auto segments = static_cast<int32_t>(std::ceil(static_cast<float>(kSquareSegments) * fraction));
    const float halfDiagonal = std::hypot(rect.Width(), rect.Height()) * 0.5f;
    const float radius = halfDiagonal / std::cos(std::numbers::pi_v<float> / kSquareSegments) + 1.0f;
    const DrawState saved = list.GetState();
    DrawState cut = saved;
    cut.clip = saved.clipped ? saved.clip.Intersect(rect) : rect;
    cut.clipped = true;
    list.SetState(cut);
    list.AddCircleFan(DrawTexture{}, centerX, centerY, radius, start, fill, std::max(segments, 1), UiRect{},
                      kSweepColor);
    list.SetState(saved);
}
} // namespace CorvUi
