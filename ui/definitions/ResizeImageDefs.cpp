// Field tables of the resize image definitions.
#include "ui/definitions/ResizeImageDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<FullResizeImageDef> FullResizeImageDef::Fields()
{
    return {};
}

FieldTable<VerticalResizeImageDef> VerticalResizeImageDef::Fields()
{
    return {};
}

FieldTable<HorizontalResizeImageDef> HorizontalResizeImageDef::Fields()
{
    return {};
}
} // namespace CorvUi
