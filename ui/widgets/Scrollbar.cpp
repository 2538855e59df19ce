// The vertical and horizontal scrollbars: arrows, gutter and thumb, and the position they drive.
#include "ui/widgets/Scrollbar.h"

#include "script/LuaData.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ScrollWindow.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>

namespace CorvUi
{
namespace
{
void ReadOffset(const DefPtr<AbsPointDef>& point, float& x, float& y)
{
    if (!point)
        return;
    x = static_cast<float>(point->x.value);
    y = static_cast<float>(point->y.value);
}
} // namespace

template <class D>
Scrollbar::Scrollbar(const D& def, const WindowCreationInfo& info, bool vertical)
    : Window(def, info), m_vertical(vertical)
{
    if (IsRefused())
        return;
    ReadOffset(def.upOffset, m_offsets.upX, m_offsets.upY);
    ReadOffset(def.downOffset, m_offsets.downX, m_offsets.downY);
    ReadOffset(def.thumbOffset, m_offsets.thumbX, m_offsets.thumbY);
    ReadOffset(def.activeZoneOffset, m_offsets.zoneX, m_offsets.zoneY);

    // The gutter first, so that the thumb draws above it.
    const int32_t trackTag = vertical ? VerticalResizeImageDef::kTag : HorizontalResizeImageDef::kTag;
    m_gutter = BuildTemplatePart(*this, def.gutter, GetName() + "Gutter", {trackTag});
    m_thumb = BuildTemplatePart(*this, def.thumb, GetName() + "Thumb", {trackTag});
    if (m_thumb != nullptr)
    {
        m_thumbTemplateLength = vertical ? m_thumb->GetHeight() : m_thumb->GetWidth();
        m_thumbTemplateThickness = vertical ? m_thumb->GetWidth() : m_thumb->GetHeight();
    }
    const auto arrow = [this](const std::string& name, const char* suffix) -> Button*
    {
        Window* const part = BuildTemplatePart(*this, name, GetName() + suffix, {ButtonDef::kTag}, true);
        if (part == nullptr || part->GetTypeId() != WindowType::kButton)
            return nullptr;
        auto* const button = static_cast<Button*>(part);
        button->SetPressHandler(&Scrollbar::ArrowPressed);
        return button;
    };
    m_up = arrow(def.up, "UpButton");
    m_down = arrow(def.down, "DownButton");
    LayoutParts();
}

VerticalScrollbar::VerticalScrollbar(const VerticalScrollbarDef& def, const WindowCreationInfo& info)
    : Scrollbar(def, info, true)
{
}

HorizontalScrollbar::HorizontalScrollbar(const HorizontalScrollbarDef& def, const WindowCreationInfo& info)
    : Scrollbar(def, info, false)
{
}

Scrollbar* AsScrollbar(Window* window)
{
    if (window == nullptr)
        return nullptr;
    const WindowType type = window->GetTypeId();
    if (type != WindowType::kVerticalScrollbar && type != WindowType::kHorizontalScrollbar)
        return nullptr;
    return static_cast<Scrollbar*>(window);
}

Button* Scrollbar::GetUpButton() const
{
    return IsChildOf(*this, m_up) ? m_up : nullptr;
}

Button* Scrollbar::GetDownButton() const
{
    return IsChildOf(*this, m_down) ? m_down : nullptr;
}

Window* Scrollbar::GetThumb() const
{
    return IsChildOf(*this, m_thumb) ? m_thumb : nullptr;
}

Window* Scrollbar::GetGutter() const
{
    return IsChildOf(*this, m_gutter) ? m_gutter : nullptr;
}

void Scrollbar::SetRange(float view, float content)
{
    m_view = std::max(FiniteOrZero(view), 0.0f);
    m_content = std::max(FiniteOrZero(content), 0.0f);
    m_maxPosition = std::max(m_content - m_view, 0.0f);
    m_position = std::clamp(m_position, 0.0f, m_maxPosition);
    LayoutParts();
}

void Scrollbar::SetLineStep(float step)
{
    m_lineStep = std::max(FiniteOrZero(step), 1.0f);
}

void Scrollbar::SetPosition(float position)
{
    const float clamped = std::clamp(FiniteOrZero(position), 0.0f, m_maxPosition);
    if (clamped == m_position)
        return;
    m_position = clamped;
    LayoutParts();
    if (m_positionHandler != nullptr)
        m_positionHandler(*this);
    LuaData argument;
    argument.SetNumber(m_position);
    RaiseEvent("OnScrollPosChanged", std::span<const LuaData>(&argument, 1));
}

void Scrollbar::SyncPosition(float position)
{
    const float clamped = std::clamp(FiniteOrZero(position), 0.0f, m_maxPosition);
    if (clamped == m_position)
        return;
    m_position = clamped;
    LayoutParts();
}

void Scrollbar::ChangeByUser(float position)
{
    if (ScrollWindow* const scroll = AsScrollWindow(FindWindowNear(*this, m_scrollWindowName)))
    {
        // The scroll window moves its content, raises its event and moves this thumb.
        scroll->SetOffset(position);
        return;
    }
    SetPosition(position);
}

void Scrollbar::StepLines(float lines)
{
    ChangeByUser(m_position + lines * m_lineStep);
}

void Scrollbar::StepViews(float views)
{
    ChangeByUser(m_position + views * m_view);
}

void Scrollbar::ArrowPressed(Button& button, float, float)
{
    Scrollbar* const bar = AsScrollbar(button.GetParent());
    if (bar == nullptr)
        return;
    if (&button == bar->m_up)
        bar->StepLines(-1.0f);
    else if (&button == bar->m_down)
        bar->StepLines(1.0f);
}

float Scrollbar::AlongOf(float screenX, float screenY) const
{
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    return m_vertical ? (screenY - GetScreenY()) / scale : (screenX - GetScreenX()) / scale;
}

void Scrollbar::OnLeftPress(float screenX, float screenY)
{
    m_dragging = false;
    const float along = AlongOf(screenX, screenY);
    const float thumbStart = m_trackStart + m_thumbStart;
    const float thumbEnd = thumbStart + m_thumbLength;
    if (GetThumb() != nullptr && along >= thumbStart && along < thumbEnd)
    {
        m_dragging = true;
        m_grab = along - thumbStart;
        return;
    }
    if (along < m_trackStart || along >= m_trackStart + m_trackLength)
        return;
    if (along < thumbStart)
        StepViews(-1.0f);
    else if (along >= thumbEnd)
        StepViews(1.0f);
}

void Scrollbar::OnLeftRelease(bool)
{
    m_dragging = false;
}

void Scrollbar::OnCapturedDrag(float screenX, float screenY)
{
    if (!m_dragging)
        return;
    // A thumb that fills its track has nowhere to go.
    const float free = m_trackLength - m_thumbLength;
    if (free <= 0.0f)
        return;
    const float start = std::clamp(AlongOf(screenX, screenY) - m_grab - m_trackStart, 0.0f, free);
    ChangeByUser(start / free * m_maxPosition);
}

void Scrollbar::OnLayoutResolved()
{
    LayoutParts();
}

void Scrollbar::LayoutParts()
{
    const bool vertical = m_vertical;
    const auto along = [vertical](float x, float y) { return vertical ? y : x; };
    const auto across = [vertical](float x, float y) { return vertical ? x : y; };
    // (start along, start across, length along, thickness across)
    const auto place = [this, vertical](Window& part, float a, float c, float length, float thickness)
    {
        if (vertical)
            PlacePart(*this, part, c, a, thickness, length);
        else
            PlacePart(*this, part, a, c, length, thickness);
    };
    const float length = along(GetWidth(), GetHeight());
    const float thickness = across(GetWidth(), GetHeight());
    const float zoneAlong = along(m_offsets.zoneX, m_offsets.zoneY);
    const float zoneAcross = across(m_offsets.zoneX, m_offsets.zoneY);

    float trackStart = zoneAlong;
    float trackEnd = length - zoneAlong;
    if (Button* const up = GetUpButton())
    {
        const float size = along(up->GetWidth(), up->GetHeight());
        const float at = along(m_offsets.upX, m_offsets.upY);
        place(*up, at, across(m_offsets.upX, m_offsets.upY), size, across(up->GetWidth(), up->GetHeight()));
        trackStart = at + size + zoneAlong;
    }
    if (Button* const down = GetDownButton())
    {
        const float size = along(down->GetWidth(), down->GetHeight());
        const float at = length - size + along(m_offsets.downX, m_offsets.downY);
        place(*down, at, across(m_offsets.downX, m_offsets.downY), size,
              across(down->GetWidth(), down->GetHeight()));
        trackEnd = at - zoneAlong;
    }
    m_trackStart = trackStart;
    m_trackLength = std::max(trackEnd - trackStart, 0.0f);
    if (Window* const gutter = GetGutter())
        place(*gutter, m_trackStart, zoneAcross, m_trackLength, thickness - 2.0f * zoneAcross);

    // View / content of the track; content that fits (or none at all) gives the whole track.
    float thumbLength = m_trackLength;
    if (m_content > m_view && m_content > 0.0f)
        thumbLength = m_trackLength * (m_view / m_content);
    m_thumbLength = std::max(thumbLength, m_thumbTemplateLength);
    const float free = std::max(m_trackLength - m_thumbLength, 0.0f);
    m_thumbStart = m_maxPosition > 0.0f ? free * (m_position / m_maxPosition) : 0.0f;
    if (Window* const thumb = GetThumb())
    {
        place(*thumb, m_trackStart + m_thumbStart + along(m_offsets.thumbX, m_offsets.thumbY),
              across(m_offsets.thumbX, m_offsets.thumbY), m_thumbLength, m_thumbTemplateThickness);
    }
}
} // namespace CorvUi
