// Field tables of the include, script and asset definitions.
#include "ui/definitions/AssetDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{
FieldTable<IncludeDef> IncludeDef::Fields()
{
    static constexpr FieldRow<IncludeDef> kFields[] = {
        TextField<&IncludeDef::file>("file"),
    };
    return kFields;
}

FieldTable<ScriptDef> ScriptDef::Fields()
{
    static constexpr FieldRow<ScriptDef> kFields[] = {
        TextField<&ScriptDef::file>("file"),
    };
    return kFields;
}

FieldTable<ScriptsDef> ScriptsDef::Fields()
{
    static constexpr FieldRow<ScriptsDef> kFields[] = {
        ListField<&ScriptsDef::scripts>("Script"),
    };
    return kFields;
}

FieldTable<AssetDef> AssetDef::Fields()
{
    static constexpr FieldRow<AssetDef> kFields[] = {
        TextField<&AssetDef::name>("name"),
        TextField<&AssetDef::file>("file"),
    };
    return kFields;
}

FieldTable<TextureSliceDef> TextureSliceDef::Fields()
{
    static constexpr FieldRow<TextureSliceDef> kFields[] = {
        TextField<&TextureSliceDef::id>("id"),           IntField<&TextureSliceDef::left>("left", 0),
        IntField<&TextureSliceDef::top>("top", 0),       IntField<&TextureSliceDef::width>("width", 0),
        IntField<&TextureSliceDef::height>("height", 0),
    };
    return kFields;
}

FieldTable<TextureDef> TextureDef::Fields()
{
    static constexpr FieldRow<TextureDef> kFields[] = {
        ListField<&TextureDef::slices>("Slice"),
    };
    return kFields;
}

FieldTable<FontDef> FontDef::Fields()
{
    static constexpr FieldRow<FontDef> kFields[] = {
        TextField<&FontDef::face>("face"),
        IntField<&FontDef::height>("height", 0),
        IntField<&FontDef::texsize>("texsize", 0),
        BoolField<&FontDef::bold>("bold", false),
        BoolField<&FontDef::italic>("italic", false),
        BoolField<&FontDef::outline>("outline", false),
        BoolField<&FontDef::antialias>("antialias", false),
        BoolField<&FontDef::hinting>("hinting", false),
        BoolField<&FontDef::shadow>("shadow", false),
        BoolField<&FontDef::autohinting>("autohinting", false),
        IntField<&FontDef::shadowsize>("shadowsize", 0),
        IntField<&FontDef::outlinesize>("outlinesize", 0),
    };
    return kFields;
}

FieldTable<IconDef> IconDef::Fields()
{
    static constexpr FieldRow<IconDef> kFields[] = {
        IntField<&IconDef::id>("id", 0),
        TextField<&IconDef::texture>("texture"),
        IntField<&IconDef::x>("x", 0),
        IntField<&IconDef::y>("y", 0),
    };
    return kFields;
}

FieldTable<MapIconDef> MapIconDef::Fields()
{
    static constexpr FieldRow<MapIconDef> kFields[] = {
        IntField<&MapIconDef::id>("id", 0),
        TextField<&MapIconDef::texture>("texture"),
        IntField<&MapIconDef::textureX>("textureX", 0),
        IntField<&MapIconDef::textureY>("textureY", 0),
        IntField<&MapIconDef::sizeX>("sizeX", 0),
        IntField<&MapIconDef::sizeY>("sizeY", 0),
        IntField<&MapIconDef::pointX>("pointX", 0),
        IntField<&MapIconDef::pointY>("pointY", 0),
        IntField<&MapIconDef::colorR>("colorR", 255),
        IntField<&MapIconDef::colorG>("colorG", 255),
        IntField<&MapIconDef::colorB>("colorB", 255),
    };
    return kFields;
}

FieldTable<AssetsDef> AssetsDef::Fields()
{
    static constexpr FieldRow<AssetsDef> kFields[] = {
        ListField<&AssetsDef::textures>("Texture"),         ListField<&AssetsDef::fonts>("Font"),
        ListField<&AssetsDef::textureFonts>("TextureFont"), ListField<&AssetsDef::icons>("Icon"),
        ListField<&AssetsDef::mapIcons>("MapIcon"),         ListField<&AssetsDef::nifs>("Nif"),
    };
    return kFields;
}
} // namespace CorvUi
