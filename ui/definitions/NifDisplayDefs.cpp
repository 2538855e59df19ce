// Field tables of the model display definition and its translation, rotation and light sub-definitions.
#include "ui/definitions/NifDisplayDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<NifDisplayDef> NifDisplayDef::Fields()
{
    return {};
}

FieldTable<TranslationDef> TranslationDef::Fields()
{
    return {};
}

FieldTable<RotationDef> RotationDef::Fields()
{
    return {};
}

FieldTable<LightDef> LightDef::Fields()
{
    return {};
}
} // namespace CorvUi
