// The slider bar: a track (`background`, a vertical or horizontal resize image template), tick
// marks (a dynamic image template, one window per tick) and a knob (`sliderbutton`, a button
// template) that slides along the track. The position runs from 0 (left, or top) to 1 (right, or
// bottom). Ticks sit evenly from one end of the knob's travel to the other (one tick: at 0); with
// `locktoticks` exactly "true" the position snaps to the nearest tick. `orientation` exactly
// "vertical" makes a vertical slider, any other text a horizontal one. Dragging the knob, or a
// press on the track (which centres the knob there and drags on), moves the position; every
// change raises OnSlide(position).
#pragma once

#include "ui/core/Window.h"

#include <vector>

namespace CorvUi
{
class Button;
class SliderBarDef;

class SliderBar : public Window
{
public:
    // Tick windows beyond this many are not built (the ticks still count for snapping).
    static constexpr int32_t kMaxTickWindows = 256;

    SliderBar(const SliderBarDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kSliderBar; }

    bool IsVertical() const { return m_vertical; }
    bool LocksToTicks() const { return m_lockToTicks; }
    int32_t GetTickCount() const { return m_ticks; }

    float GetPosition() const { return m_position; }
    // Clamped to 0 .. 1 and snapped to the ticks when locked; a change raises OnSlide.
    void SetPosition(float position);

    // Null when the template was missing or of another class, or a script took it.
    Window* GetTrack() const;
    Button* GetKnob() const;
    // The tick windows built, in order.
    std::vector<Window*> GetTickWindows() const;

    void OnLeftPress(float screenX, float screenY) override;
    void OnLeftRelease(bool over) override;
    void OnCapturedDrag(float screenX, float screenY) override;
    bool DragsOnPress() const override { return true; }

protected:
    void OnLayoutResolved() override;

private:
    static void KnobPressed(Button& button, float screenX, float screenY);
    static void KnobDragged(Button& button, float screenX, float screenY);
    void LayoutParts();
    float AlongOf(float screenX, float screenY) const;
    float KnobLength() const;
    // The knob's travel along the slider (layout units).
    float Travel() const;
    void DragTo(float along);

    bool m_vertical = false;
    bool m_lockToTicks = false;
    int32_t m_ticks = 1;
    Window* m_track = nullptr;
    Button* m_knob = nullptr;
    std::vector<Window*> m_tickWindows;
    float m_position = 0.0f;
    bool m_dragging = false;
    float m_grab = 0.0f;
};
} // namespace CorvUi
