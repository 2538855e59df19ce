// Scrollbar, slider bar and status bar definitions.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class VerticalScrollbarDef : public DefClass<VerticalScrollbarDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 40;
    static constexpr const char* kElementName = "VerticalScrollbar";
    VerticalScrollbarDef() { InitOwnFields(*this); }
    static FieldTable<VerticalScrollbarDef> Fields();

    std::string up;
    std::string down;
    std::string thumb;
    std::string gutter;
    DefPtr<AbsPointDef> upOffset;
    DefPtr<AbsPointDef> downOffset;
    DefPtr<AbsPointDef> thumbOffset;
    DefPtr<AbsPointDef> activeZoneOffset;
};

class HorizontalScrollbarDef : public DefClass<HorizontalScrollbarDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 41;
    static constexpr const char* kElementName = "HorizontalScrollbar";
    HorizontalScrollbarDef() { InitOwnFields(*this); }
    static FieldTable<HorizontalScrollbarDef> Fields();

    std::string up;
    std::string down;
    std::string thumb;
    std::string gutter;
    DefPtr<AbsPointDef> upOffset;
    DefPtr<AbsPointDef> downOffset;
    DefPtr<AbsPointDef> thumbOffset;
    DefPtr<AbsPointDef> activeZoneOffset;
};

class SliderBarDef : public DefClass<SliderBarDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 54;
    static constexpr const char* kElementName = "SliderBar";
    SliderBarDef() { InitOwnFields(*this); }
    static FieldTable<SliderBarDef> Fields();

    std::string background;
    std::string tickmark;
    std::string sliderbutton;
    OptionalInt numticks;
    std::string orientation;
    // Kept as text: only the exact text "true" locks the slider to its ticks.
    std::string locktoticks;
};

class StatusBarDef : public DefClass<StatusBarDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 55;
    static constexpr const char* kElementName = "StatusBar";
    StatusBarDef() { InitOwnFields(*this); }
    static FieldTable<StatusBarDef> Fields();

    std::string background;
    std::string foreground;
    OptionalBool reverseFill;
    OptionalBool interpolate;
    OptionalFloat interpolaterate;
    DefPtr<AbsPointDef> foregroundOffset;
};
} // namespace CorvUi
