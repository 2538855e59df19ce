// The slider bar: its track, ticks and knob and the position the knob gives.
#include "ui/widgets/SliderBar.h"

#include "script/LuaData.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace CorvUi
{
SliderBar::SliderBar(const SliderBarDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    m_vertical = def.orientation == "vertical";
    m_lockToTicks = def.locktoticks == "true";
    m_ticks = std::max(def.numticks.value, 1);
    m_track = BuildTemplatePart(*this, def.background, GetName() + "Background",
                                {VerticalResizeImageDef::kTag, HorizontalResizeImageDef::kTag});
    const int32_t tickWindows = std::min(m_ticks, kMaxTickWindows);
    for (int32_t i = 0; i < tickWindows; ++i)
    {
        Window* const tick = BuildTemplatePart(
            *this, def.tickmark, GetName() + "Tick" + std::to_string(i + 1), {DynamicImageDef::kTag});
        if (tick == nullptr)
            break;
        m_tickWindows.push_back(tick);
    }
    Window* const knob =
        BuildTemplatePart(*this, def.sliderbutton, GetName() + "SliderButton", {ButtonDef::kTag}, true);
    if (knob != nullptr && knob->GetTypeId() == WindowType::kButton)
    {
        m_knob = static_cast<Button*>(knob);
        m_knob->SetPressHandler(&SliderBar::KnobPressed);
        m_knob->SetDragHandler(&SliderBar::KnobDragged);
    }
    LayoutParts();
}

Window* SliderBar::GetTrack() const
{
    return IsChildOf(*this, m_track) ? m_track : nullptr;
}

Button* SliderBar::GetKnob() const
{
    return IsChildOf(*this, m_knob) ? m_knob : nullptr;
}

std::vector<Window*> SliderBar::GetTickWindows() const
{
    std::vector<Window*> ticks;
    for (Window* tick : m_tickWindows)
    {
        if (IsChildOf(*this, tick))
            ticks.push_back(tick);
    }
    return ticks;
}

void SliderBar::SetPosition(float position)
{
    float clamped = std::clamp(std::isfinite(position) ? position : 0.0f, 0.0f, 1.0f);
    if (m_lockToTicks)
    {
        // One tick is a single stop at 0.
        const float steps = static_cast<float>(m_ticks - 1);
        clamped = steps > 0.0f ? std::round(clamped * steps) / steps : 0.0f;
    }
    if (clamped == m_position)
        return;
    m_position = clamped;
    LayoutParts();
    LuaData argument;
    argument.SetNumber(m_position);
    RaiseEvent("OnSlide", std::span<const LuaData>(&argument, 1));
}

float SliderBar::AlongOf(float screenX, float screenY) const
{
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    return m_vertical ? (screenY - GetScreenY()) / scale : (screenX - GetScreenX()) / scale;
}

float SliderBar::KnobLength() const
{
    const Button* const knob = GetKnob();
    if (knob == nullptr)
        return 0.0f;
    return m_vertical ? knob->GetHeight() : knob->GetWidth();
}

float SliderBar::Travel() const
{
    return std::max((m_vertical ? GetHeight() : GetWidth()) - KnobLength(), 0.0f);
}

void SliderBar::DragTo(float knobStart)
{
    // A knob as long as the slider has no travel: the position stays.
    const float travel = Travel();
    if (travel <= 0.0f)
        return;
    SetPosition(knobStart / travel);
}

void SliderBar::KnobPressed(Button& button, float screenX, float screenY)
{
    auto* const slider = dynamic_cast<SliderBar*>(button.GetParent());
    if (slider == nullptr || &button != slider->m_knob)
        return;
    slider->m_grab = slider->AlongOf(screenX, screenY) - slider->m_position * slider->Travel();
}

void SliderBar::KnobDragged(Button& button, float screenX, float screenY)
{
    auto* const slider = dynamic_cast<SliderBar*>(button.GetParent());
    if (slider == nullptr || &button != slider->m_knob)
        return;
    slider->DragTo(slider->AlongOf(screenX, screenY) - slider->m_grab);
}

void SliderBar::OnLeftPress(float screenX, float screenY)
{
    m_dragging = true;
    m_grab = KnobLength() / 2.0f;
    DragTo(AlongOf(screenX, screenY) - m_grab);
}

void SliderBar::OnLeftRelease(bool)
{
    m_dragging = false;
}

void SliderBar::OnCapturedDrag(float screenX, float screenY)
{
    if (m_dragging)
        DragTo(AlongOf(screenX, screenY) - m_grab);
}

void SliderBar::OnLayoutResolved()
{
    LayoutParts();
}

void SliderBar::LayoutParts()
{
    const bool vertical = m_vertical;
    const float length = vertical ? GetHeight() : GetWidth();
    const float thickness = vertical ? GetWidth() : GetHeight();
    // (start along, start across, length along, thickness across)
    const auto place = [this, vertical](Window& part, float a, float c, float partLength, float partThickness)
    {
        if (vertical)
            PlacePart(*this, part, c, a, partThickness, partLength);
        else
            PlacePart(*this, part, a, c, partLength, partThickness);
    };
    if (Window* const track = GetTrack())
        place(*track, 0.0f, 0.0f, length, thickness);
    const float knobLength = KnobLength();
    const float travel = Travel();
    // Ticks at the knob's centre for each stop, centred across the slider.
    const std::vector<Window*> ticks = GetTickWindows();
    const float steps = static_cast<float>(m_ticks - 1);
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        Window& tick = *ticks[i];
        const float tickLength = vertical ? tick.GetHeight() : tick.GetWidth();
        const float tickThickness = vertical ? tick.GetWidth() : tick.GetHeight();
        const float stop = steps > 0.0f ? static_cast<float>(i) / steps : 0.0f;
        place(tick, stop * travel + (knobLength - tickLength) / 2.0f, (thickness - tickThickness) / 2.0f,
              tickLength, tickThickness);
    }
    if (Button* const knob = GetKnob())
    {
        const float knobThickness = vertical ? knob->GetWidth() : knob->GetHeight();
        place(*knob, m_position * travel, (thickness - knobThickness) / 2.0f, knobLength, knobThickness);
    }
}
} // namespace CorvUi
