// The vertical and horizontal scrollbars: two arrow buttons, a gutter (the track) and a thumb,
// each built from the template its definition names. The bar holds a position from 0 to a
// maximum (content - view, never below 0). The thumb's length is view / content of the free
// track, never shorter than the thumb template; its place is position / maximum of what is left.
// An arrow steps one line, a press on the gutter beside the thumb moves one view toward the
// press, and dragging the thumb moves the position continuously. A bar that drives a scroll
// window tells it of the user's changes; a bar on its own raises OnScrollPosChanged(position).
#pragma once

#include "ui/core/Window.h"

#include <string>

namespace CorvUi
{
class Button;
class HorizontalScrollbarDef;
class VerticalScrollbarDef;

class Scrollbar : public Window
{
public:
    // The offsets of the definition (layout units).
    struct Offsets
    {
        float upX = 0.0f, upY = 0.0f;
        float downX = 0.0f, downY = 0.0f;
        float thumbX = 0.0f, thumbY = 0.0f;
        float zoneX = 0.0f, zoneY = 0.0f;
    };

    bool IsVertical() const { return m_vertical; }

    // The visible and the whole extent of what the bar scrolls (any one unit); the position is
    // clamped to the new maximum without an event.
    void SetRange(float view, float content);
    float GetView() const { return m_view; }
    float GetContent() const { return m_content; }
    float GetMaxPosition() const { return m_maxPosition; }
    // One arrow step (at least 1).
    void SetLineStep(float step);
    float GetLineStep() const { return m_lineStep; }

    float GetPosition() const { return m_position; }
    // Clamped to 0 .. maximum; a change raises OnScrollPosChanged unless a scroll window is driven.
    void SetPosition(float position);
    // Used by the scroll window the bar drives: moves the thumb only.
    void SyncPosition(float position);

    // A widget built around the bar (a list box, a combo box's menu) hears every change of the
    // position after it is made; the handler finds its widget through the bar (its parent).
    using PositionHandler = void (*)(Scrollbar& bar);
    void SetPositionHandler(PositionHandler handler) { m_positionHandler = handler; }

    // The scroll window (by name) that hears the user's changes; empty for none.
    void SetScrollWindowName(std::string name) { m_scrollWindowName = std::move(name); }
    const std::string& GetScrollWindowName() const { return m_scrollWindowName; }

    // The parts; null when the template was missing or of another class, or a script took them.
    Button* GetUpButton() const;
    Button* GetDownButton() const;
    Window* GetThumb() const;
    Window* GetGutter() const;
    // The thumb's length along the bar and its start from the track's start (layout units).
    float GetThumbLength() const { return m_thumbLength; }
    float GetThumbStart() const { return m_thumbStart; }
    // The free track (layout units along the bar, from the bar's start).
    float GetTrackStart() const { return m_trackStart; }
    float GetTrackLength() const { return m_trackLength; }

    // The user's moves: a step of `lines` arrow steps, a page of `views` views.
    void StepLines(float lines);
    void StepViews(float views);

    void OnLeftPress(float screenX, float screenY) override;
    void OnLeftRelease(bool over) override;
    void OnCapturedDrag(float screenX, float screenY) override;
    bool DragsOnPress() const override { return true; }
    bool IsDraggingThumb() const { return m_dragging; }

protected:
    template <class D> Scrollbar(const D& def, const WindowCreationInfo& info, bool vertical);
    void OnLayoutResolved() override;

private:
    static void ArrowPressed(Button& button, float screenX, float screenY);
    void LayoutParts();
    void ChangeByUser(float position);
    // Screen pixel -> layout units along the bar from its start.
    float AlongOf(float screenX, float screenY) const;

    bool m_vertical = true;
    Offsets m_offsets;
    Button* m_up = nullptr;
    Button* m_down = nullptr;
    Window* m_thumb = nullptr;
    Window* m_gutter = nullptr;
    float m_thumbTemplateLength = 0.0f;
    float m_thumbTemplateThickness = 0.0f;

    float m_view = 0.0f;
    float m_content = 0.0f;
    float m_maxPosition = 0.0f;
    float m_position = 0.0f;
    float m_lineStep = 1.0f;
    std::string m_scrollWindowName;
    PositionHandler m_positionHandler = nullptr;

    float m_trackStart = 0.0f;
    float m_trackLength = 0.0f;
    float m_thumbLength = 0.0f;
    float m_thumbStart = 0.0f;
    bool m_dragging = false;
    float m_grab = 0.0f;
};

class VerticalScrollbar : public Scrollbar
{
public:
    VerticalScrollbar(const VerticalScrollbarDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kVerticalScrollbar; }
};

class HorizontalScrollbar : public Scrollbar
{
public:
    HorizontalScrollbar(const HorizontalScrollbarDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kHorizontalScrollbar; }
};

// The scrollbar a window is, or null.
Scrollbar* AsScrollbar(Window* window);
} // namespace CorvUi
