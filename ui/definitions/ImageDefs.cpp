// Field tables of the image definitions.
#include "ui/definitions/ImageDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<AnimatedImageDef> AnimatedImageDef::Fields()
{
    return {};
}

FieldTable<DynamicImageDef> DynamicImageDef::Fields()
{
    return {};
}

FieldTable<CircleImageDef> CircleImageDef::Fields()
{
    return {};
}

FieldTable<RenderedImageDef> RenderedImageDef::Fields()
{
    return {};
}
} // namespace CorvUi
