// The definitions of a template file's includes, scripts and assets: textures with their slices,
// fonts, texture fonts, icons, map icons and models.
#pragma once

#include "ui/definitions/DefinitionFields.h"

namespace CorvUi
{
class IncludeDef : public DefClass<IncludeDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 2;
    IncludeDef() { InitOwnFields(*this); }
    static FieldTable<IncludeDef> Fields();

    std::string file;
};

class ScriptDef : public DefClass<ScriptDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 4;
    ScriptDef() { InitOwnFields(*this); }
    static FieldTable<ScriptDef> Fields();

    std::string file;
};

class ScriptsDef : public DefClass<ScriptsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 3;
    ScriptsDef() { InitOwnFields(*this); }
    static FieldTable<ScriptsDef> Fields();

    DefList<ScriptDef> scripts;
};

// `TextureFont` and `Nif`, and the base of textures and fonts: a named file.
class AssetDef : public DefClass<AssetDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 6;
    static constexpr bool kRegistered = true;
    AssetDef() { InitOwnFields(*this); }
    static FieldTable<AssetDef> Fields();

    std::string name;
    std::string file;
};

// `Slice`: a named sub-rectangle of a texture, in texels.
class TextureSliceDef : public DefClass<TextureSliceDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 22;
    TextureSliceDef() { InitOwnFields(*this); }
    static FieldTable<TextureSliceDef> Fields();

    std::string id;
    OptionalInt left;
    OptionalInt top;
    OptionalInt width;
    OptionalInt height;
};

class TextureDef : public DefClass<TextureDef, AssetDef>
{
public:
    static constexpr int32_t kTag = 17;
    TextureDef() { InitOwnFields(*this); }
    static FieldTable<TextureDef> Fields();

    DefList<TextureSliceDef> slices;
};

class FontDef : public DefClass<FontDef, AssetDef>
{
public:
    static constexpr int32_t kTag = 16;
    FontDef() { InitOwnFields(*this); }
    static FieldTable<FontDef> Fields();

    std::string face;
    OptionalInt height;
    OptionalInt texsize;
    OptionalBool bold;
    OptionalBool italic;
    OptionalBool outline;
    OptionalBool antialias;
    OptionalBool hinting;
    OptionalBool shadow;
    OptionalBool autohinting;
    OptionalInt shadowsize;
    OptionalInt outlinesize;
};

class IconDef : public DefClass<IconDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 20;
    IconDef() { InitOwnFields(*this); }
    static FieldTable<IconDef> Fields();

    OptionalInt id;
    std::string texture;
    OptionalInt x;
    OptionalInt y;
};

class MapIconDef : public DefClass<MapIconDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 21;
    MapIconDef() { InitOwnFields(*this); }
    static FieldTable<MapIconDef> Fields();

    OptionalInt id;
    std::string texture;
    OptionalInt textureX;
    OptionalInt textureY;
    OptionalInt sizeX;
    OptionalInt sizeY;
    OptionalInt pointX;
    OptionalInt pointY;
    OptionalInt colorR;
    OptionalInt colorG;
    OptionalInt colorB;
};

// `Assets`: six lists, each in document order.
class AssetsDef : public DefClass<AssetsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 5;
    AssetsDef() { InitOwnFields(*this); }
    static FieldTable<AssetsDef> Fields();

    DefList<TextureDef> textures;
    DefList<FontDef> fonts;
    DefList<AssetDef> textureFonts;
    DefList<IconDef> icons;
    DefList<MapIconDef> mapIcons;
    DefList<AssetDef> nifs;
};
} // namespace CorvUi
