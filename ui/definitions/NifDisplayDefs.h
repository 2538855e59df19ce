// The model display definition and its translation, rotation and light sub-definitions.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class TranslationDef;
class RotationDef;
class LightDef;

class NifDisplayDef : public DefClass<NifDisplayDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 59;
    static constexpr const char* kElementName = "NifDisplay";
    NifDisplayDef() { InitOwnFields(*this); }
    static FieldTable<NifDisplayDef> Fields();

    OptionalFloat scale;
    std::string nif;
    OptionalBool ortho;
    OptionalFloat fov;
    OptionalBool autoprops;
    OptionalInt rotateaxis;
    DefPtr<AbsPointDef> texCoords;
    DefPtr<TranslationDef> translation;
    DefPtr<RotationDef> rotation;
    DefPtr<LightDef> ambient;
};

class TranslationDef : public DefClass<TranslationDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 61;
    TranslationDef() { InitOwnFields(*this); }
    static FieldTable<TranslationDef> Fields();

    OptionalFloat x;
    OptionalFloat y;
    OptionalFloat z;
};

class RotationDef : public DefClass<RotationDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 62;
    RotationDef() { InitOwnFields(*this); }
    static FieldTable<RotationDef> Fields();

    // Whole degrees.
    OptionalInt x;
    OptionalInt y;
    OptionalInt z;
};

class LightDef : public DefClass<LightDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 63;
    LightDef() { InitOwnFields(*this); }
    static FieldTable<LightDef> Fields();

    OptionalFloat dimmer;
    OptionalBool active;
    DefPtr<ColorDef> ambientColor;
    DefPtr<ColorDef> diffuseColor;
    DefPtr<ColorDef> specularColor;
};
} // namespace CorvUi
