// Field table of the button definition.
#include "ui/definitions/ButtonDef.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<ButtonDef> ButtonDef::Fields()
{
    return {};
}
} // namespace CorvUi
