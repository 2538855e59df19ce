// Field tables of the scroll, page, combo box, dockable and mask window definitions.
#include "ui/definitions/ScrollWindowDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<ScrollWindowDef> ScrollWindowDef::Fields()
{
    return {};
}

FieldTable<HorizontalScrollWindowDef> HorizontalScrollWindowDef::Fields()
{
    return {};
}

FieldTable<PageWindowDef> PageWindowDef::Fields()
{
    return {};
}

FieldTable<ComboBoxDef> ComboBoxDef::Fields()
{
    return {};
}

FieldTable<DockableWindowDef> DockableWindowDef::Fields()
{
    return {};
}

FieldTable<MaskWindowDef> MaskWindowDef::Fields()
{
    return {};
}
} // namespace CorvUi
