// Text widget definitions: hyperlink windows, edit boxes, log displays and labels.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class HyperLinkWindowDef : public DefClass<HyperLinkWindowDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 28;
    static constexpr const char* kElementName = "HyperLinkWindow";
    HyperLinkWindowDef() { InitOwnFields(*this); }
    static FieldTable<HyperLinkWindowDef> Fields();

    OptionalBool ignoreFormattingTags;
    DefPtr<ColorDef> linkColor;
    DefPtr<ColorDef> linkHighlightColor;
};

class EditBoxDef : public DefClass<EditBoxDef, HyperLinkWindowDef>
{
public:
    static constexpr int32_t kTag = 29;
    static constexpr const char* kElementName = "EditBox";
    EditBoxDef() { InitOwnFields(*this); }
    static FieldTable<EditBoxDef> Fields();

    std::string font;
    std::string scrollbar;
    std::string background;
    OptionalInt maxchars;
    OptionalInt linespacing;
    OptionalBool password;
    std::string scrolling;
    std::string input;
    OptionalInt history;
    OptionalInt wordwrapwidth;
    DefPtr<AbsPointDef> backgroundTexturePoint; // `Background` of `TexCoords`
    DefPtr<AbsPointDef> textOffset;
    DefPtr<ColorDef> textColor;
};

class LogDisplayDef : public DefClass<LogDisplayDef, HyperLinkWindowDef>
{
public:
    static constexpr int32_t kTag = 30;
    static constexpr const char* kElementName = "LogDisplay";
    LogDisplayDef() { InitOwnFields(*this); }
    static FieldTable<LogDisplayDef> Fields();

    std::string font;
    std::string scrollbar;
    std::string background;
    OptionalInt maxchars;
    OptionalInt maxentries;
    OptionalInt linespacing;
    OptionalFloat textFadeTime;
    std::string scrollbarPosition;
    OptionalBool autoHideScrollBar;
    DefPtr<AbsPointDef> backgroundTexturePoint; // `Background` of `TexCoords`
    DefPtr<AbsPointDef> textOffset;
    DefPtr<ColorDef> textColor;
    OptionalInt scrollbarOffsetX; // `x` and `y` of `ScrollbarOffset`
    OptionalInt scrollbarOffsetY;
};

class LabelDef : public DefClass<LabelDef, HyperLinkWindowDef>
{
public:
    static constexpr int32_t kTag = 31;
    static constexpr const char* kElementName = "Label";
    LabelDef() { InitOwnFields(*this); }
    static FieldTable<LabelDef> Fields();

    std::string font;
    OptionalFloat textAutoFitMinScale;
    OptionalInt maxchars;
    std::string textalign;
    OptionalBool wordwrap;
    OptionalBool autoresize;
    OptionalBool autoresizewidth;
    OptionalInt linespacing;
    OptionalBool warnOnTextCropped;
    DefPtr<ColorDef> color;
};

class FixedFontLabelDef : public DefClass<FixedFontLabelDef, LabelDef>
{
public:
    static constexpr int32_t kTag = 32;
    static constexpr const char* kElementName = "FixedFontLabel";
    FixedFontLabelDef() { InitOwnFields(*this); }
    static FieldTable<FixedFontLabelDef> Fields();
};
} // namespace CorvUi
