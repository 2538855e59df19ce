// Field tables of the map display, colour picker and cooldown display definitions.
#include "ui/definitions/MapDisplayDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<MapDisplayDef> MapDisplayDef::Fields()
{
    return {};
}

FieldTable<ColorPickerDef> ColorPickerDef::Fields()
{
    return {};
}

FieldTable<CooldownDef> CooldownDef::Fields()
{
    return {};
}
} // namespace CorvUi
