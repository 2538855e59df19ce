// Layout of a window from its anchors: dirty marks, the per-frame pass, the resolution of one
// window against its parent and its relative windows, and the cycle check that ends a loop of
// anchors instead of following it.
#include "ui/core/Window.h"

#include "ui/core/WindowRegistry.h"
#include "ui/definitions/UiLogSink.h"

#include <algorithm>
#include <unordered_set>

namespace CorvUi
{
namespace
{
constexpr std::string_view kRelativeParentToken = "$parent";
// Anchors beyond the first two are kept but do not take part in the layout.
constexpr size_t kLayoutAnchors = 2;

// The first anchor places an axis; with the second on the opposite side of that axis the window
// spans between the two.
void PlaceAxis(float firstTarget, float firstFraction, bool hasSecond, float secondTarget,
               float secondFraction, float minimum, float& position, float& size, bool& spanned)
{
    spanned = false;
    if (hasSecond && ((firstFraction == 0.0f && secondFraction == 1.0f) ||
                      (firstFraction == 1.0f && secondFraction == 0.0f)))
    {
        const float low = firstFraction == 0.0f ? firstTarget : secondTarget;
        const float high = firstFraction == 0.0f ? secondTarget : firstTarget;
        position = low;
        size = std::max(high - low, minimum);
        spanned = true;
        return;
    }
    position = firstTarget - firstFraction * size;
}
} // namespace

void Window::ClearAnchors()
{
    DetachAnchorsFromRelatives();
    m_anchors.clear();
    m_offsetX = 0.0f;
    m_offsetY = 0.0f;
    MarkLayoutDirty();
}

void Window::AddAnchor(const WindowAnchor& anchor)
{
    m_anchors.push_back(anchor);
    WindowAnchor& added = m_anchors.back();
    added.m_relativeWindow = nullptr;
    added.m_reportedMissing = false;
    added.m_reportedCycle = false;
    added.m_cycleBroken = false;
    added.m_resolved = false;
    MarkLayoutDirty();
}

void Window::MarkLayoutDirty()
{
    if (!m_layoutDirty)
    {
        m_layoutDirty = true;
        for (const auto& child : m_children)
            child->MarkLayoutDirty();
        for (Window* dependent : m_dependents)
            dependent->MarkLayoutDirty();
    }
    if (m_parent)
        m_parent->MarkChildNeedsLayout();
}

void Window::MarkChildNeedsLayout()
{
    for (Window* at = this; at && !at->m_childNeedsLayout; at = at->m_parent)
        at->m_childNeedsLayout = true;
}

void Window::ProcessLayout()
{
    if (m_layoutDirty)
        Resolve();
    if (!m_childNeedsLayout)
        return;
    m_childNeedsLayout = false;
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->ProcessLayout();
}

void Window::ProcessAnchors()
{
    if (m_resolving)
        return;
    Resolve();
    for (const auto& child : m_children)
        child->MarkLayoutDirty();
    for (Window* dependent : m_dependents)
        dependent->MarkLayoutDirty();
}

void Window::ForceProcessAnchors()
{
    if (m_resolving)
        return;
    Resolve();
    for (Window* dependent : m_dependents)
    {
        if (!IsAncestorOf(*dependent))
            dependent->MarkLayoutDirty();
    }
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->ForceProcessAnchors();
}

void Window::Resolve()
{
    if (m_resolving)
        return;
    m_resolving = true;
    if (m_parent && m_parent->m_layoutDirty)
        m_parent->Resolve();

    const float scale = GetScale();
    float width = m_width * scale;
    float height = m_height * scale;
    const UiRect parentRect = m_parent ? m_parent->GetScreenRect() : UiRect{};
    float x = parentRect.left + m_offsetX;
    float y = parentRect.top + m_offsetY;

    if (!m_anchors.empty())
    {
        float targetX[kLayoutAnchors] = {};
        float targetY[kLayoutAnchors] = {};
        float pointX[kLayoutAnchors] = {};
        float pointY[kLayoutAnchors] = {};
        const size_t used = std::min(m_anchors.size(), kLayoutAnchors);
        for (size_t i = 0; i < used; ++i)
        {
            WindowAnchor& anchor = m_anchors[i];
            const Window* const relative = ResolveRelativeWindow(anchor);
            const UiRect rect = relative ? relative->GetScreenRect() : parentRect;
            float fx = 0.0f;
            float fy = 0.0f;
            AnchorPointFractions(anchor.m_relativePoint, fx, fy);
            targetX[i] = rect.left + fx * rect.Width() + anchor.m_x * scale;
            targetY[i] = rect.top + fy * rect.Height() + anchor.m_y * scale;
            AnchorPointFractions(anchor.m_point, pointX[i], pointY[i]);
        }
        const bool hasSecond = used > 1;
        bool spannedX = false;
        bool spannedY = false;
        PlaceAxis(targetX[0], pointX[0], hasSecond, targetX[1], pointX[1], m_minWidth * scale, x, width,
                  spannedX);
        PlaceAxis(targetY[0], pointY[0], hasSecond, targetY[1], pointY[1], m_minHeight * scale, y, height,
                  spannedY);
        // A spanned axis sets the window's size; its children were marked with it.
        if (spannedX)
            m_width = width / scale;
        if (spannedY)
            m_height = height / scale;
    }
    if (m_parent)
        m_parent->ShiftChildPlacement(*this, x, y);
    m_screenX = x;
    m_screenY = y;
    m_layoutDirty = false;
    m_resolving = false;
    OnLayoutResolved();
}

std::string Window::RelativeName(const WindowAnchor& anchor) const
{
    const std::string& name = anchor.m_relativeTo;
    if (!m_parent || name.find(kRelativeParentToken) == std::string::npos)
        return name;
    std::string result;
    size_t at = 0;
    while (true)
    {
        const size_t found = name.find(kRelativeParentToken, at);
        if (found == std::string::npos)
            break;
        result.append(name, at, found - at);
        result.append(m_parent->m_name);
        at = found + kRelativeParentToken.size();
    }
    result.append(name, at, std::string::npos);
    return result;
}

Window* Window::LookUpWindow(std::string_view name) const
{
    if (m_info.interfaceHost)
        return m_info.interfaceHost->GetWindowRegistry().FindWindow(name);
    // Without a host (a tree built on its own) search the tree this window is in.
    const Window* top = this;
    while (top->m_parent)
        top = top->m_parent;
    std::vector<const Window*> pending{top};
    while (!pending.empty())
    {
        const Window* const at = pending.back();
        pending.pop_back();
        if (at->m_name == name)
            return const_cast<Window*>(at);
        for (const auto& child : at->m_children)
            pending.push_back(child.get());
    }
    return nullptr;
}

Window* Window::DeclaredRelative(const WindowAnchor& anchor) const
{
    // Once resolved, the anchor knows its relative window (null: the parent); windows that go
    // away clear it.
    if (anchor.m_cycleBroken)
        return m_parent;
    if (anchor.m_resolved)
        return anchor.m_relativeWindow ? anchor.m_relativeWindow : m_parent;
    const std::string name = RelativeName(anchor);
    if (name.empty())
        return m_parent;
    Window* const found = LookUpWindow(name);
    return found ? found : m_parent;
}

bool Window::DependsOn(const Window& other) const
{
    // Every window depends on its parent and on the relative windows of its anchors.
    std::vector<const Window*> pending{this};
    std::unordered_set<const Window*> seen;
    while (!pending.empty())
    {
        const Window* const at = pending.back();
        pending.pop_back();
        if (at == &other)
            return true;
        if (!seen.insert(at).second)
            continue;
        if (at->m_parent)
            pending.push_back(at->m_parent);
        const size_t used = std::min(at->m_anchors.size(), kLayoutAnchors);
        for (size_t i = 0; i < used; ++i)
        {
            if (const Window* const relative = at->DeclaredRelative(at->m_anchors[i]))
                pending.push_back(relative);
        }
    }
    return false;
}

Window* Window::ResolveRelativeWindow(WindowAnchor& anchor)
{
    const std::string name = RelativeName(anchor);
    Window* relative = m_parent;
    anchor.m_cycleBroken = false;
    if (!name.empty())
    {
        Window* const named = LookUpWindow(name);
        if (!named)
        {
            if (!anchor.m_reportedMissing)
            {
                anchor.m_reportedMissing = true;
                WriteUiLog(
                    LogSink(), kUiLogFilterError,
                    "CorvUi::Window::ProcessAnchors: window %s is anchored to %s, which does not exist; "
                    "it is anchored to its parent",
                    m_name.c_str(), name.c_str());
            }
        }
        else if (named != m_parent && (named == this || named->m_resolving || named->DependsOn(*this)))
        {
            anchor.m_cycleBroken = true;
            if (!anchor.m_reportedCycle)
            {
                anchor.m_reportedCycle = true;
                WriteUiLog(
                    LogSink(), kUiLogFilterError,
                    "CorvUi::Window::ProcessAnchors: window %s is anchored to %s, which depends on it; "
                    "it is anchored to its parent",
                    m_name.c_str(), named->m_name.c_str());
            }
        }
        else
        {
            relative = named;
        }
    }
    SetAnchorRelative(anchor, relative == m_parent ? nullptr : relative);
    anchor.m_resolved = true;
    if (relative && relative->m_layoutDirty)
        relative->Resolve();
    return relative;
}

void Window::SetAnchorRelative(WindowAnchor& anchor, Window* relative)
{
    Window* const previous = anchor.m_relativeWindow;
    if (previous == relative)
        return;
    anchor.m_relativeWindow = relative;
    if (previous)
    {
        const bool stillUsed =
            std::any_of(m_anchors.begin(), m_anchors.end(),
                        [previous](const WindowAnchor& a) { return a.m_relativeWindow == previous; });
        if (!stillUsed)
            std::erase(previous->m_dependents, this);
    }
    if (relative && std::find(relative->m_dependents.begin(), relative->m_dependents.end(), this) ==
                        relative->m_dependents.end())
        relative->m_dependents.push_back(this);
}

void Window::DetachAnchorsFromRelatives()
{
    for (WindowAnchor& anchor : m_anchors)
        SetAnchorRelative(anchor, nullptr);
}
} // namespace CorvUi
