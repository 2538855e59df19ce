// Map display, colour picker and cooldown display definitions.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class MapDisplayDef : public DefClass<MapDisplayDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 44;
    static constexpr const char* kElementName = "MapDisplay";
    MapDisplayDef() { InitOwnFields(*this); }
    static FieldTable<MapDisplayDef> Fields();

    OptionalFloat iconScale;
    std::string shape;
    std::string loadingAnim;
    std::string pinTexture;
    DefPtr<AbsPointDef> texCoords;
};

class ColorPickerDef : public DefClass<ColorPickerDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 45;
    static constexpr const char* kElementName = "ColorPicker";
    ColorPickerDef() { InitOwnFields(*this); }
    static FieldTable<ColorPickerDef> Fields();

    std::string texture;
    OptionalInt columnsPerRow;
    DefPtr<AbsPointDef> colorTexCoords;
    DefPtr<AbsPointDef> colorSpacing;
    DefPtr<AbsPointDef> colorTexDims;
    DefPtr<AbsPointDef> colorSize;
};

class CooldownDef : public DefClass<CooldownDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 46;
    static constexpr const char* kElementName = "CooldownDisplay";
    CooldownDef() { InitOwnFields(*this); }
    static FieldTable<CooldownDef> Fields();

    std::string cooldownshape;
    OptionalInt segments;
};
} // namespace CorvUi
