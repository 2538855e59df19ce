// Field tables of the scrollbar, slider bar and status bar definitions.
#include "ui/definitions/ScrollbarDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<VerticalScrollbarDef> VerticalScrollbarDef::Fields()
{
    static constexpr FieldRow<VerticalScrollbarDef> kFields[] = {
        TextField<&VerticalScrollbarDef::up>("up"),
        TextField<&VerticalScrollbarDef::down>("down"),
        TextField<&VerticalScrollbarDef::thumb>("thumb"),
        TextField<&VerticalScrollbarDef::gutter>("gutter"),
        ChildField<&VerticalScrollbarDef::upOffset>("UpOffset"),
        ChildField<&VerticalScrollbarDef::downOffset>("DownOffset"),
        ChildField<&VerticalScrollbarDef::thumbOffset>("ThumbOffset"),
        ChildField<&VerticalScrollbarDef::activeZoneOffset>("ActiveZoneOffset"),
    };
    return kFields;
}

FieldTable<HorizontalScrollbarDef> HorizontalScrollbarDef::Fields()
{
    static constexpr FieldRow<HorizontalScrollbarDef> kFields[] = {
        TextField<&HorizontalScrollbarDef::up>("up"),
        TextField<&HorizontalScrollbarDef::down>("down"),
        TextField<&HorizontalScrollbarDef::thumb>("thumb"),
        TextField<&HorizontalScrollbarDef::gutter>("gutter"),
        ChildField<&HorizontalScrollbarDef::upOffset>("UpOffset"),
        ChildField<&HorizontalScrollbarDef::downOffset>("DownOffset"),
        ChildField<&HorizontalScrollbarDef::thumbOffset>("ThumbOffset"),
        ChildField<&HorizontalScrollbarDef::activeZoneOffset>("ActiveZoneOffset"),
    };
    return kFields;
}

FieldTable<SliderBarDef> SliderBarDef::Fields()
{
    static constexpr FieldRow<SliderBarDef> kFields[] = {
        TextField<&SliderBarDef::background>("background"),
        TextField<&SliderBarDef::tickmark>("tickmark"),
        TextField<&SliderBarDef::sliderbutton>("sliderbutton"),
        IntField<&SliderBarDef::numticks>("numticks", 0),
        TextField<&SliderBarDef::orientation>("orientation"),
        TextField<&SliderBarDef::locktoticks>("locktoticks"),
    };
    return kFields;
}

FieldTable<StatusBarDef> StatusBarDef::Fields()
{
    static constexpr FieldRow<StatusBarDef> kFields[] = {
        TextField<&StatusBarDef::background>("background"),
        TextField<&StatusBarDef::foreground>("foreground"),
        BoolField<&StatusBarDef::reverseFill>("reverseFill", false),
        BoolField<&StatusBarDef::interpolate>("interpolate", false),
        FloatField<&StatusBarDef::interpolaterate>("interpolaterate", 150.0f),
        ChildField<&StatusBarDef::foregroundOffset>("ForegroundOffset"),
    };
    return kFields;
}
} // namespace CorvUi
