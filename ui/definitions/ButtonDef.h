// The button definition.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

#include <array>

namespace CorvUi
{
// The order in which every per-state set of the button definition is stored.
enum class ButtonDefState : uint8_t
{
    kNormal,
    kNormalHighlit,
    kPressed,
    kPressedHighlit,
    kDisabled,
    kDisabledPressed,
};
constexpr size_t kButtonDefStateCount = 6;
inline constexpr const char* kButtonDefStateNames[kButtonDefStateCount] = {
    "Normal", "NormalHighlit", "Pressed", "PressedHighlit", "Disabled", "DisabledPressed"};

template <class D> using PerButtonState = std::array<DefPtr<D>, kButtonDefStateCount>;

class ButtonDef : public DefClass<ButtonDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 49;
    static constexpr const char* kElementName = "Button";
    static constexpr const char* kCheckedTextures[] = {"backgroundtexture", "highlighttexture",
                                                       "overlaytexture"};
    ButtonDef() { InitOwnFields(*this); }
    static FieldTable<ButtonDef> Fields();

    OptionalBool mirrorTexCoords;
    std::string backgroundtexture;
    std::string highlighttexture;
    std::string overlaytexture;
    std::string overlayhighlighttexture;
    std::string font;
    OptionalFloat textAutoFitMinScale;
    std::string textalign;
    OptionalFloat texturescale;
    OptionalInt linespacing;
    OptionalBool drawchildrenfirst;
    OptionalBool autoresize;
    OptionalBool autoresizewidth;
    OptionalBool warnOnTextCropped;
    OptionalBool drawHighlightOverBackground;
    PerButtonState<ColorDef> textColors;
    PerButtonState<TexturePointDef> texCoords;
    PerButtonState<TexturePointDef> overlayTexCoords;
    PerButtonState<TextureSliceIDDef> texSlices;
    PerButtonState<TextureSliceIDDef> overlayTexSlices;
    PerButtonState<WindowDefDef> animatedImages;
    DefPtr<AbsPointDef> textOffset;
    DefPtr<AbsPointDef> overlayOffset;
    DefPtr<AbsPointDef> overlaySize;
    PerButtonState<WindowDefDef> resizeImages;
};
} // namespace CorvUi
