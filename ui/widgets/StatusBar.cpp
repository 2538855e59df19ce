// The status bar: its empty and filled bars and the shown value moving toward the current one.
#include "ui/widgets/StatusBar.h"

#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/widgets/ResizeImage.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>

namespace CorvUi
{
namespace
{
ThreePieceImage* BuildBar(StatusBar& owner, const std::string& templateName, const char* suffix)
{
    Window* const part =
        BuildTemplatePart(owner, templateName, owner.GetName() + suffix, {HorizontalResizeImageDef::kTag});
    if (part == nullptr || part->GetTypeId() != WindowType::kHorizontalResizeImage)
        return nullptr;
    return static_cast<ThreePieceImage*>(part);
}

} // namespace

StatusBar::StatusBar(const StatusBarDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    m_reverseFill = def.reverseFill.value;
    m_interpolate = def.interpolate.value;
    m_rate = std::max(FiniteOrZero(def.interpolaterate.value), 0.0f);
    if (def.foregroundOffset)
    {
        m_offsetX = static_cast<float>(def.foregroundOffset->x.value);
        m_offsetY = static_cast<float>(def.foregroundOffset->y.value);
    }
    m_background = BuildBar(*this, def.background, "Background");
    m_foreground = BuildBar(*this, def.foreground, "Foreground");
    if (m_foreground != nullptr)
        m_foreground->SetReverseFill(m_reverseFill);
    LayoutParts();
    ShowFill();
}

ThreePieceImage* StatusBar::GetBackground() const
{
    return IsChildOf(*this, m_background) ? m_background : nullptr;
}

ThreePieceImage* StatusBar::GetForeground() const
{
    return IsChildOf(*this, m_foreground) ? m_foreground : nullptr;
}

void StatusBar::SetMaximumValue(float maximum)
{
    m_maximum = std::max(FiniteOrZero(maximum), 0.0f);
    m_current = std::min(m_current, m_maximum);
    m_shown = std::min(m_shown, m_maximum);
    ShowFill();
}

void StatusBar::SetCurrentValue(float value)
{
    m_current = std::clamp(FiniteOrZero(value), 0.0f, m_maximum);
    if (!m_interpolate)
        m_shown = m_current;
    ShowFill();
}

float StatusBar::GetFillFraction() const
{
    // An empty maximum shows an empty bar.
    if (m_maximum <= 0.0f)
        return 0.0f;
    return std::clamp(m_shown / m_maximum, 0.0f, 1.0f);
}

void StatusBar::SetForegroundTint(int32_t r, int32_t g, int32_t b)
{
    if (ThreePieceImage* const foreground = GetForeground())
        foreground->SetTintColor(r, g, b, 255);
}

void StatusBar::Update(float elapsedSeconds)
{
    if (m_shown != m_current && std::isfinite(elapsedSeconds) && elapsedSeconds > 0.0f)
    {
        const float step = m_rate * elapsedSeconds;
        m_shown =
            m_shown < m_current ? std::min(m_shown + step, m_current) : std::max(m_shown - step, m_current);
        ShowFill();
    }
    Window::Update(elapsedSeconds);
}

void StatusBar::OnLayoutResolved()
{
    LayoutParts();
}

void StatusBar::LayoutParts()
{
    if (ThreePieceImage* const background = GetBackground())
        PlacePart(*this, *background, 0.0f, 0.0f, GetWidth(), GetHeight());
    if (ThreePieceImage* const foreground = GetForeground())
    {
        PlacePart(*this, *foreground, m_offsetX, m_offsetY, GetWidth() - 2.0f * m_offsetX,
                  GetHeight() - 2.0f * m_offsetY);
    }
}

void StatusBar::ShowFill()
{
    if (ThreePieceImage* const foreground = GetForeground())
        foreground->SetFillFraction(GetFillFraction());
}
} // namespace CorvUi
