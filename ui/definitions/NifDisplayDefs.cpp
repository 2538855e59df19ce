// Field tables of the model display definition and its translation, rotation and light sub-definitions.
#include "ui/definitions/NifDisplayDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<NifDisplayDef> NifDisplayDef::Fields()
{
    static constexpr FieldRow<NifDisplayDef> kFields[] = {
        FloatField<&NifDisplayDef::scale>("scale", 1.0f),
        TextField<&NifDisplayDef::nif>("nif"),
        BoolField<&NifDisplayDef::ortho>("ortho", false),
        FloatField<&NifDisplayDef::fov>("fov", 0.0f),
        BoolField<&NifDisplayDef::autoprops>("autoprops", false),
        IntField<&NifDisplayDef::rotateaxis>("rotateaxis", 0),
        ChildField<&NifDisplayDef::texCoords>("TexCoords"),
        ChildField<&NifDisplayDef::translation>("translation"),
        ChildField<&NifDisplayDef::rotation>("rotation"),
        ChildField<&NifDisplayDef::ambient>("ambient"),
    };
    return kFields;
}

FieldTable<TranslationDef> TranslationDef::Fields()
{
    static constexpr FieldRow<TranslationDef> kFields[] = {
        FloatField<&TranslationDef::x>("x", 0.0f),
        FloatField<&TranslationDef::y>("y", 0.0f),
        FloatField<&TranslationDef::z>("z", 0.0f),
    };
    return kFields;
}

FieldTable<RotationDef> RotationDef::Fields()
{
    static constexpr FieldRow<RotationDef> kFields[] = {
        IntField<&RotationDef::x>("x", 0),
        IntField<&RotationDef::y>("y", 0),
        IntField<&RotationDef::z>("z", 0),
    };
    return kFields;
}

FieldTable<LightDef> LightDef::Fields()
{
    static constexpr FieldRow<LightDef> kFields[] = {
        FloatField<&LightDef::dimmer>("dimmer", 0.0f),
        BoolField<&LightDef::active>("active", false),
        ChildField<&LightDef::ambientColor>("ambientColor"),
        ChildField<&LightDef::diffuseColor>("diffuseColor"),
        ChildField<&LightDef::specularColor>("specularColor"),
    };
    return kFields;
}
} // namespace CorvUi
