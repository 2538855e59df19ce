// The UI host's mouse and keyboard entry points: the window under the mouse or its nearest
// ancestor with a handler gets each event, a press captures its release and the drags until then,
// movable windows follow the mouse, popable windows rise, edit boxes take the focus, Tab walks the
// edit boxes of a top-level window, and the processed-input events follow each entry point.
#include "ui/core/CorvelInterface.h"

#include "script/LuaData.h"
#include "ui/core/Window.h"
#include "ui/core/WindowTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CorvUi
{
namespace
{
// A drag of fewer pixels than this in both directions is a click, not a move.
constexpr float kMoveThreshold = 2.0f;

void LocalPoint(const Window& window, float x, float y, float& localX, float& localY)
{
    const float scale = window.GetScale() > 0.0f ? window.GetScale() : 1.0f;
    localX = (x - window.GetScreenX()) / scale;
    localY = (y - window.GetScreenY()) / scale;
}

// The window itself when it has a handler for the event, else its nearest ancestor with one; the
// root never takes one.
// The window whose script answers the event. The window hit plays its sound for the event also
// when the answer lies with a parent or nowhere (the handler's raise plays the handler's own).
Window* HandlerWindow(Window* window, std::string_view event)
{
    Window* handler = nullptr;
    for (Window* at = window; at != nullptr && !at->IsRoot() && handler == nullptr; at = at->GetParent())
    {
        if (at->FindEventScript(event) != nullptr)
            handler = at;
    }
    if (window != nullptr && window != handler)
        window->PlayEventSound(event);
    return handler;
}

Window* TopLevelOf(Window& window)
{
    Window* at = &window;
    while (at->GetParent() != nullptr && !at->IsTopLevel())
        at = at->GetParent();
    return at;
}

// The showing edit boxes under a window, in attach order.
void CollectEditBoxes(Window& window, std::vector<Window*>& out)
{
    for (const auto& child : window.GetChildren())
    {
        if (!child->IsShowing())
            continue;
        if (child->TakesFocusOnPress())
            out.push_back(child.get());
        CollectEditBoxes(*child, out);
    }
}
} // namespace

Window& CorvelInterface::HitTest(float x, float y)
{
    m_mouseX = x;
    m_mouseY = y;
    m_mouseSeen = true;
    // Hit testing sees the layout of this frame.
    m_root->ProcessLayout();
    return HitTestWindows(*m_root, x, y, m_topLevelPassThrough);
}

void CorvelInterface::SetMouseOver(Window& hit)
{
    Window* const previous = m_mouseOver;
    if (previous != nullptr && previous != &hit)
        previous->OnMousePosition(m_mouseX, m_mouseY);
    hit.OnMousePosition(m_mouseX, m_mouseY);
    if (previous == &hit)
        return;
    m_mouseOver = &hit;
    if (previous != nullptr)
        previous->OnMouseOverChanged(false);
    hit.OnMouseOverChanged(true);
    if (previous != nullptr && !previous->IsRoot())
        previous->RaiseEvent("OnMouseOverEnd");
    // The old window's handler may have destroyed or moved the new one; it still is the window
    // under the mouse unless the destruction already cleared it.
    if (m_mouseOver == &hit && !hit.IsRoot())
        hit.RaiseEvent("OnMouseOver");
}

void CorvelInterface::RefreshMouseOver()
{
    if (m_root)
        SetMouseOver(HitTest(m_mouseX, m_mouseY));
}

bool CorvelInterface::CallMouseHandler(Window* window, std::string_view event, uint32_t flags, float x,
                                       float y)
{
    if (window == nullptr)
        return false;
    float localX = 0.0f;
    float localY = 0.0f;
    LocalPoint(*window, x, y, localX, localY);
    LuaData args[3];
    args[0].SetNumber(flags);
    args[1].SetNumber(localX);
    args[2].SetNumber(localY);
    // Scripts may start actions only in direct answer to a click: a left release or double click.
    const bool click = event == "OnLButtonUp" || event == "OnLButtonDblClk";
    if (click)
        EnterClickHandler();
    const bool ran = window->RaiseEvent(event, args);
    if (click)
        LeaveClickHandler();
    return ran;
}

void CorvelInterface::PressFocus(Window& hit)
{
    if (!hit.IsRoot() && hit.TakesFocusOnPress())
    {
        AssignFocus(hit, true);
        return;
    }
    if (m_focus != nullptr && m_focus != &hit)
        AssignFocus(*m_focus, false);
}

void CorvelInterface::ClosePopupOutside(Window& hit)
{
    Window* const owner = m_openPopup;
    if (owner == nullptr || owner->PopupContains(hit))
        return;
    m_openPopup = nullptr;
    owner->ClosePopup();
}

void CorvelInterface::ArmMove(Window& hit, float x, float y)
{
    m_moveWindow = nullptr;
    m_moveStarted = false;
    for (Window* at = &hit; at != nullptr && !at->IsRoot(); at = at->GetParent())
    {
        if (at->IsMovable())
        {
            m_moveWindow = at;
            break;
        }
        // A window that handles the press itself keeps its movable ancestors still.
        if (at->FindEventScript("OnLButtonDown") != nullptr || at->DragsOnPress())
            break;
    }
    if (m_moveWindow == nullptr)
        return;
    m_movePressX = x;
    m_movePressY = y;
    m_moveStartX = m_moveWindow->GetScreenX();
    m_moveStartY = m_moveWindow->GetScreenY();
}

void CorvelInterface::FollowMove(float x, float y)
{
    if (m_moveWindow == nullptr)
        return;
    if (!m_moveStarted)
    {
        if (std::fabs(x - m_movePressX) < kMoveThreshold && std::fabs(y - m_movePressY) < kMoveThreshold)
            return;
        m_moveStarted = true;
        m_moveWindow->SetMoving(true);
    }
    Window& window = *m_moveWindow;
    const Window* parent = window.GetParent();
    const float parentX = parent != nullptr ? parent->GetScreenX() : 0.0f;
    const float parentY = parent != nullptr ? parent->GetScreenY() : 0.0f;
    window.ClearAnchors();
    window.SetOffsetFromParent(m_moveStartX + (x - m_movePressX) - parentX,
                               m_moveStartY + (y - m_movePressY) - parentY);
    window.ForceProcessAnchors();
}

void CorvelInterface::EndMove()
{
    Window* const window = m_moveWindow;
    const bool started = m_moveStarted;
    m_moveWindow = nullptr;
    m_moveStarted = false;
    if (window == nullptr || !started)
        return;
    window->SetMoving(false);
    // The new place is kept as one anchor to the root, in layout units.
    const float scale = window->GetScale() > 0.0f ? window->GetScale() : 1.0f;
    const float x = window->GetScreenX() / scale;
    const float y = window->GetScreenY() / scale;
    window->ClearAnchors();
    window->AddAnchor(WindowAnchor("topleft", kRootName, "topleft", x, y));
    window->ForceProcessAnchors();
}

bool CorvelInterface::LButtonDown(uint32_t flags, float x, float y)
{
    if (!m_root)
        return false;
    m_lastFlags = flags;
    Window& hit = HitTest(x, y);
    ClosePopupOutside(hit);
    SetMouseOver(hit);
    PressFocus(hit);
    RaisePopable(hit);
    m_capture = hit.IsRoot() ? nullptr : &hit;
    ArmMove(hit, x, y);
    const bool consumed = !hit.IsRoot();
    hit.OnLeftPress(x, y);
    // What the press changed (a scrollbar's offset) may have run scripts that destroyed the window.
    if (consumed && m_capture != &hit)
    {
        DispatchInterfaceEvent(kEventLButtonDownProcessed);
        return consumed;
    }
    if (hit.AcceptsClicks() && !hit.OnLinkClick(flags, x, y))
        CallMouseHandler(HandlerWindow(&hit, "OnLButtonDown"), "OnLButtonDown", flags, x, y);
    DispatchInterfaceEvent(kEventLButtonDownProcessed);
    return consumed;
}

bool CorvelInterface::LButtonUp(uint32_t flags, float x, float y)
{
    if (!m_root)
        return false;
    m_lastFlags = flags;
    FollowMove(x, y);
    EndMove();
    Window& hit = HitTest(x, y);
    Window* const captured = m_capture;
    m_capture = nullptr;
    const bool consumed = !hit.IsRoot();
    Window* target = captured != nullptr ? captured : &hit;
    // A button counts a release only over itself: released elsewhere it clicks nothing.
    const bool overTarget = &hit == target || target->IsAncestorOf(hit);
    target->OnLeftRelease(overTarget);
    if ((target->GetTypeId() != WindowType::kButton || overTarget) && target->AcceptsClicks())
        CallMouseHandler(HandlerWindow(target, "OnLButtonUp"), "OnLButtonUp", flags, x, y);
    SetMouseOver(HitTest(x, y));
    DispatchInterfaceEvent(kEventLButtonUpProcessed);
    return consumed;
}

bool CorvelInterface::LButtonDblClk(uint32_t flags, float x, float y)
{
    if (!m_root)
        return false;
    m_lastFlags = flags;
    Window& hit = HitTest(x, y);
    if (hit.AcceptsClicks())
        CallMouseHandler(HandlerWindow(&hit, "OnLButtonDblClk"), "OnLButtonDblClk", flags, x, y);
    return !hit.IsRoot();
}

bool CorvelInterface::RButtonDown(uint32_t flags, float x, float y)
{
    if (!m_root)
        return false;
    m_lastFlags = flags;
    Window& hit = HitTest(x, y);
    ClosePopupOutside(hit);
    SetMouseOver(hit);
    PressFocus(hit);
    RaisePopable(hit);
    m_capture = hit.IsRoot() ? nullptr : &hit;
    const bool consumed = !hit.IsRoot();
    if (hit.AcceptsClicks())
        CallMouseHandler(HandlerWindow(&hit, "OnRButtonDown"), "OnRButtonDown", flags, x, y);
    DispatchInterfaceEvent(kEventRButtonDownProcessed);
    return consumed;
}

bool CorvelInterface::RButtonUp(uint32_t flags, float x, float y)
{
    if (!m_root)
        return false;
    m_lastFlags = flags;
    Window& hit = HitTest(x, y);
    Window* const captured = m_capture;
    m_capture = nullptr;
    const bool consumed = !hit.IsRoot();
    Window* target = captured != nullptr ? captured : &hit;
    const bool overTarget = &hit == target || target->IsAncestorOf(hit);
    if ((target->GetTypeId() != WindowType::kButton || overTarget) && target->AcceptsClicks())
        CallMouseHandler(HandlerWindow(target, "OnRButtonUp"), "OnRButtonUp", flags, x, y);
    DispatchInterfaceEvent(kEventRButtonUpProcessed);
    return consumed;
}

bool CorvelInterface::MouseMove(float x, float y)
{
    if (!m_root)
        return false;
    FollowMove(x, y);
    Window& hit = HitTest(x, y);
    SetMouseOver(hit);
    const bool consumed = !hit.IsRoot();
    if (m_capture != nullptr)
    {
        Window* const captured = m_capture;
        captured->OnCapturedDrag(x, y);
        // The drag may have destroyed the window (a handler of the change it made).
        if (m_capture == captured)
            CallMouseHandler(captured, "OnMouseDrag", m_lastFlags, x, y);
    }
    return consumed;
}

bool CorvelInterface::MouseWheel(uint32_t flags, int32_t notches, float x, float y)
{
    if (!m_root)
        return false;
    m_lastFlags = flags;
    Window& hit = HitTest(x, y);
    for (Window* at = &hit; at != nullptr && !at->IsRoot(); at = at->GetParent())
    {
        if (at->FindEventScript("OnMouseWheel") != nullptr)
        {
            float localX = 0.0f;
            float localY = 0.0f;
            LocalPoint(*at, x, y, localX, localY);
            LuaData args[4];
            args[0].SetNumber(localX);
            args[1].SetNumber(localY);
            args[2].SetNumber(notches);
            args[3].SetNumber(flags);
            at->RaiseEvent("OnMouseWheel", args);
            break;
        }
        if (at->ScrollByWheel(notches))
            break;
    }
    return !hit.IsRoot();
}

void CorvelInterface::MoveFocusByTab(bool backward)
{
    Window* const focused = m_focus;
    if (focused == nullptr)
        return;
    std::vector<Window*> boxes;
    CollectEditBoxes(*TopLevelOf(*focused), boxes);
    if (boxes.empty())
        return;
    // Ascending tab order; equal orders keep their attach order.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Window* a, const Window* b) { return a->GetTabOrder() < b->GetTabOrder(); });
    const auto at = std::find(boxes.begin(), boxes.end(), focused);
    size_t index = 0;
    if (at != boxes.end())
    {
        const size_t current = static_cast<size_t>(at - boxes.begin());
        index = backward ? (current + boxes.size() - 1) % boxes.size() : (current + 1) % boxes.size();
    }
    else if (backward)
    {
        index = boxes.size() - 1;
    }
    if (boxes[index] != focused)
        AssignFocus(*boxes[index], true);
}

bool CorvelInterface::KeyDown(uint32_t key, uint32_t flags, int32_t kind)
{
    m_lastFlags = flags;
    Window* const focused = m_focus;
    const bool consumed = focused != nullptr;
    if (key == kKeyEnter)
    {
        if (focused != nullptr && !focused->OnKey(key, flags, kind))
            focused->RaiseEvent("OnKeyEnter");
        DispatchInterfaceEvent(kEventEnterKeyProcessed);
        return consumed;
    }
    if (key == kKeyEscape)
    {
        if (Window* const owner = m_openPopup)
        {
            m_openPopup = nullptr;
            owner->ClosePopup();
            DispatchInterfaceEvent(kEventEscapeKeyProcessed);
            return true;
        }
        if (focused != nullptr && !focused->OnKey(key, flags, kind))
            focused->RaiseEvent("OnKeyEscape");
        DispatchInterfaceEvent(kEventEscapeKeyProcessed);
        return consumed;
    }
    if (focused == nullptr)
        return false;
    if (key == kKeyTab && focused->TakesFocusOnPress())
    {
        focused->RaiseEvent("OnKeyTab");
        // The handler may have moved or dropped the focus itself.
        if (m_focus == focused)
            MoveFocusByTab((flags & kInputShift) != 0);
        return true;
    }
    focused->OnKey(key, flags, kind);
    return true;
}
} // namespace CorvUi
