// Field tables of the scrollbar, slider bar and status bar definitions.
#include "ui/definitions/ScrollbarDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<VerticalScrollbarDef> VerticalScrollbarDef::Fields()
{
    return {};
}

FieldTable<HorizontalScrollbarDef> HorizontalScrollbarDef::Fields()
{
    return {};
}

FieldTable<SliderBarDef> SliderBarDef::Fields()
{
    return {};
}

FieldTable<StatusBarDef> StatusBarDef::Fields()
{
    return {};
}
} // namespace CorvUi
