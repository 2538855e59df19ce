// The vertical and horizontal scroll windows: the offset of their child, the content's extent and the
// scrollbar.
#include "ui/widgets/ScrollWindow.h"

#include "script/LuaData.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/widgets/Scrollbar.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CorvUi
{
template <class D>
ScrollWindow::ScrollWindow(const D& def, const WindowCreationInfo& info, bool horizontal, int32_t line)
    : Window(def, info), m_horizontal(horizontal)
{
    m_childName = ReplaceParentToken(def.childscrollwindow, GetName());
    m_scrollbarName = ReplaceParentToken(def.scrollbar, GetName());
    m_lineStep = static_cast<float>(std::max(line, 1));
    m_autoHide = def.autoHideScrollBar.value;
}

ScrollWindow::ScrollWindow(const ScrollWindowDef& def, const WindowCreationInfo& info)
    : ScrollWindow(def, info, false, def.lineheight.value)
{
}

HorizontalScrollWindow::HorizontalScrollWindow(const HorizontalScrollWindowDef& def,
                                               const WindowCreationInfo& info)
    : ScrollWindow(def, info, true, def.linewidth.value)
{
}

ScrollWindow* AsScrollWindow(Window* window)
{
    if (window == nullptr)
        return nullptr;
    const WindowType type = window->GetTypeId();
    if (type != WindowType::kScrollWindow && type != WindowType::kHorizontalScrollWindow)
        return nullptr;
    return static_cast<ScrollWindow*>(window);
}

Window* ScrollWindow::GetScrollChild() const
{
    return FindWindowNear(*this, m_childName);
}

Scrollbar* ScrollWindow::GetScrollbar() const
{
    return AsScrollbar(FindWindowNear(*this, m_scrollbarName));
}

float ScrollWindow::GetViewSize() const
{
    return m_horizontal ? GetWidth() : GetHeight();
}

float ScrollWindow::GetMaxOffset() const
{
    return std::max(m_content - GetViewSize(), 0.0f);
}

void ScrollWindow::SetOffset(float offset)
{
    const float clamped = std::clamp(std::isfinite(offset) ? offset : 0.0f, 0.0f, GetMaxOffset());
    Scrollbar* const bar = GetScrollbar();
    if (clamped == m_offset)
    {
        if (bar != nullptr)
            bar->SyncPosition(m_offset);
        return;
    }
    m_offset = clamped;
    if (Window* const child = GetScrollChild())
        child->ForceProcessAnchors();
    if (bar != nullptr)
        bar->SyncPosition(m_offset);
    LuaData argument;
    argument.SetNumber(m_offset);
    RaiseEvent("OnScrollPosChanged", std::span<const LuaData>(&argument, 1));
}

void ScrollWindow::UpdateScrollRect()
{
    m_measured = true;
    Window* const child = GetScrollChild();
    float content = 0.0f;
    if (child != nullptr)
    {
        child->ForceProcessAnchors();
        const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
        const float origin = m_horizontal ? child->GetScreenX() : child->GetScreenY();
        content = m_horizontal ? child->GetWidth() : child->GetHeight();
        // The farthest edge of any showing descendant, from the child's start.
        std::vector<const Window*> pending{child};
        while (!pending.empty())
        {
            const Window* const at = pending.back();
            pending.pop_back();
            for (const auto& below : at->GetChildren())
            {
                if (!below->IsShowing())
                    continue;
                const float end = m_horizontal ? below->GetScreenX() + below->GetScaledWidth()
                                               : below->GetScreenY() + below->GetScaledHeight();
                content = std::max(content, (end - origin) / scale);
                pending.push_back(below.get());
            }
        }
    }
    m_content = std::isfinite(content) ? std::max(content, 0.0f) : 0.0f;
    ApplyRange();
}

void ScrollWindow::ApplyRange()
{
    const float view = GetViewSize();
    m_lastView = view;
    if (Scrollbar* const bar = GetScrollbar())
    {
        bar->SetScrollWindowName(GetName());
        bar->SetLineStep(m_lineStep);
        bar->SetRange(view, m_content);
        if (m_autoHide)
            bar->SetShowing(m_content > view);
    }
    // Content that shrank takes the offset back with it.
    SetOffset(m_offset);
}

bool ScrollWindow::ScrollByWheel(int32_t notches)
{
    // A notch away from the user scrolls toward the start.
    SetOffset(m_offset - static_cast<float>(notches) * m_lineStep);
    return true;
}

void ScrollWindow::Update(float elapsedSeconds)
{
    // The first update measures what the templates built; a new size of the view applies its
    // range here rather than inside the layout pass, since the bar's show and hide run scripts.
    if (!m_measured)
        UpdateScrollRect();
    else if (GetViewSize() != m_lastView)
        ApplyRange();
    Window::Update(elapsedSeconds);
}

void ScrollWindow::OnLayoutResolved()
{
    if (Scrollbar* const bar = GetScrollbar(); bar != nullptr && m_measured)
        bar->SetRange(GetViewSize(), m_content);
}

void ScrollWindow::ShiftChildPlacement(const Window& child, float& x, float& y) const
{
    if (child.GetName() != m_childName)
        return;
    // The offset as far as the present view allows (a view that grew since the last update).
    const float shift = std::min(m_offset, GetMaxOffset()) * GetScale();
    if (m_horizontal)
        x -= shift;
    else
        y -= shift;
}
} // namespace CorvUi
