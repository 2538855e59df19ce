// Scroll, page, combo box, dockable and mask window definitions.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class ScrollWindowDef : public DefClass<ScrollWindowDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 50;
    static constexpr const char* kElementName = "ScrollWindow";
    ScrollWindowDef() { InitOwnFields(*this); }
    static FieldTable<ScrollWindowDef> Fields();

    std::string childscrollwindow;
    std::string scrollbar;
    OptionalInt lineheight;
    OptionalBool autoHideScrollBar;
};

class HorizontalScrollWindowDef : public DefClass<HorizontalScrollWindowDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 51;
    static constexpr const char* kElementName = "HorizontalScrollWindow";
    HorizontalScrollWindowDef() { InitOwnFields(*this); }
    static FieldTable<HorizontalScrollWindowDef> Fields();

    std::string childscrollwindow;
    std::string scrollbar;
    OptionalInt linewidth;
    OptionalBool autoHideScrollBar;
};

class PageWindowDef : public DefClass<PageWindowDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 52;
    static constexpr const char* kElementName = "PageWindow";
    PageWindowDef() { InitOwnFields(*this); }
    static FieldTable<PageWindowDef> Fields();

    OptionalInt pagesdisplayed;
    OptionalInt guttersize;
    std::string childcontentswindow;
    std::string pagenumbertemplate;
};

class ComboBoxDef : public DefClass<ComboBoxDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 53;
    static constexpr const char* kElementName = "ComboBox";
    ComboBoxDef() { InitOwnFields(*this); }
    static FieldTable<ComboBoxDef> Fields();

    std::string selectedbutton;
    std::string menuitembutton;
    std::string menubackground;
    std::string scrollbar;
    OptionalInt maxvisibleitems;
    DefPtr<AbsPointDef> menuButtonOffset;
};

class DockableWindowDef : public DefClass<DockableWindowDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 64;
    static constexpr const char* kElementName = "DockableWindow";
    DockableWindowDef() { InitOwnFields(*this); }
    static FieldTable<DockableWindowDef> Fields();

    std::string szTabDef;
};

class MaskWindowDef : public DefClass<MaskWindowDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 65;
    static constexpr const char* kElementName = "MaskWindow";
    MaskWindowDef() { InitOwnFields(*this); }
    static FieldTable<MaskWindowDef> Fields();
};
} // namespace CorvUi
