// The scroll windows: a window whose child (`childscrollwindow`) is moved up (or left) by the
// offset and clipped to the window, driven by the wheel, by a scrollbar window (`scrollbar`) and
// by scripts. In both names "$parent" stands for the scroll window's name. The offset runs from 0
// to content - view (never below 0), in layout units; the content's extent is measured from the
// child's descendants (UpdateScrollRect). With `autoHideScrollBar` the bar shows only while the
// content is larger than the view. Every change of the offset raises OnScrollPosChanged(offset)
// once.
#pragma once

#include "ui/core/Window.h"

#include <string>

namespace CorvUi
{
class HorizontalScrollWindowDef;
class Scrollbar;
class ScrollWindowDef;

class ScrollWindow : public Window
{
public:
    ScrollWindow(const ScrollWindowDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kScrollWindow; }

    bool IsHorizontal() const { return m_horizontal; }
    const std::string& GetScrollChildName() const { return m_childName; }
    const std::string& GetScrollbarName() const { return m_scrollbarName; }
    // Null while no window of that name exists.
    Window* GetScrollChild() const;
    Scrollbar* GetScrollbar() const;

    // One wheel notch (at least 1).
    float GetLineStep() const { return m_lineStep; }
    bool AutoHidesScrollbar() const { return m_autoHide; }

    float GetOffset() const { return m_offset; }
    float GetMaxOffset() const;
    float GetViewSize() const;
    float GetContentSize() const { return m_content; }
    // Clamped to 0 .. maximum; a change moves the child and the thumb and raises the event once.
    void SetOffset(float offset);
    // Measures the content again from the child's descendants (after scripts changed them).
    void UpdateScrollRect();

    bool ScrollByWheel(int32_t notches) override;
    bool ClipsChildren() const override { return true; }
    void Update(float elapsedSeconds) override;

protected:
    template <class D>
    ScrollWindow(const D& def, const WindowCreationInfo& info, bool horizontal, int32_t line);
    void OnLayoutResolved() override;
    void ShiftChildPlacement(const Window& child, float& x, float& y) const override;

private:
    // The view or the content changed: the bar's range and showing state, the offset clamped.
    void ApplyRange();

    bool m_horizontal = false;
    std::string m_childName;
    std::string m_scrollbarName;
    float m_lineStep = 1.0f;
    bool m_autoHide = true;
    float m_offset = 0.0f;
    float m_content = 0.0f;
    float m_lastView = -1.0f;
    bool m_measured = false;
};

class HorizontalScrollWindow : public ScrollWindow
{
public:
    HorizontalScrollWindow(const HorizontalScrollWindowDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kHorizontalScrollWindow; }
};

// The scroll window (vertical or horizontal) a window is, or null.
ScrollWindow* AsScrollWindow(Window* window);
} // namespace CorvUi
