// Field tables of the text widget definitions.
#include "ui/definitions/TextDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<HyperLinkWindowDef> HyperLinkWindowDef::Fields()
{
    return {};
}

FieldTable<EditBoxDef> EditBoxDef::Fields()
{
    return {};
}

FieldTable<LogDisplayDef> LogDisplayDef::Fields()
{
    return {};
}

FieldTable<LabelDef> LabelDef::Fields()
{
    return {};
}

FieldTable<FixedFontLabelDef> FixedFontLabelDef::Fields()
{
    return {};
}
} // namespace CorvUi
