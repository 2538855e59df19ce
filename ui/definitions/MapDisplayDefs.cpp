// Field tables of the map display, colour picker and cooldown display definitions.
#include "ui/definitions/MapDisplayDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<MapDisplayDef> MapDisplayDef::Fields()
{
    static constexpr FieldRow<MapDisplayDef> kFields[] = {
        FloatField<&MapDisplayDef::iconScale>("iconScale", 1.0f),
        TextField<&MapDisplayDef::shape>("shape"),
        TextField<&MapDisplayDef::loadingAnim>("loadingAnim"),
        TextField<&MapDisplayDef::pinTexture>("pinTexture"),
        ChildField<&MapDisplayDef::texCoords>("TexCoords"),
    };
    return kFields;
}

FieldTable<ColorPickerDef> ColorPickerDef::Fields()
{
    static constexpr FieldRow<ColorPickerDef> kFields[] = {
        TextField<&ColorPickerDef::texture>("texture"),
        IntField<&ColorPickerDef::columnsPerRow>("columnsPerRow", 1),
        ChildField<&ColorPickerDef::colorTexCoords>("ColorTexCoords"),
        ChildField<&ColorPickerDef::colorSpacing>("ColorSpacing"),
        ChildField<&ColorPickerDef::colorTexDims>("ColorTexDims"),
        ChildField<&ColorPickerDef::colorSize>("ColorSize"),
    };
    return kFields;
}

FieldTable<CooldownDef> CooldownDef::Fields()
{
    static constexpr FieldRow<CooldownDef> kFields[] = {
        TextField<&CooldownDef::cooldownshape>("cooldownshape"),
        IntField<&CooldownDef::segments>("segments", 8),
    };
    return kFields;
}
} // namespace CorvUi
