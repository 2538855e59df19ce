// Field tables of the list box and action button group definitions, with their sub-definitions.
#include "ui/definitions/ListDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<ListColumnDef> ListColumnDef::Fields()
{
    return {};
}

FieldTable<ListColumnsDef> ListColumnsDef::Fields()
{
    return {};
}

FieldTable<ListDataDef> ListDataDef::Fields()
{
    return {};
}

FieldTable<ListBoxDef> ListBoxDef::Fields()
{
    return {};
}

FieldTable<WindowDefNameDef> WindowDefNameDef::Fields()
{
    return {};
}

FieldTable<ActionButtonDefsDef> ActionButtonDefsDef::Fields()
{
    return {};
}

FieldTable<ActionButtonGroupDef> ActionButtonGroupDef::Fields()
{
    return {};
}
} // namespace CorvUi
