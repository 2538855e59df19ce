// Field tables of the small element forms.
#include "ui/definitions/SmallDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{
FieldTable<ColorDef> ColorDef::Fields()
{
    static constexpr FieldRow<ColorDef> kFields[] = {
        IntField<&ColorDef::r>("r", 255),
        IntField<&ColorDef::g>("g", 255),
        IntField<&ColorDef::b>("b", 255),
    };
    return kFields;
}

FieldTable<EventHandlerDef> EventHandlerDef::Fields()
{
    static constexpr FieldRow<EventHandlerDef> kFields[] = {
        TextField<&EventHandlerDef::event>("event"),
        TextField<&EventHandlerDef::function>("function"),
    };
    return kFields;
}

FieldTable<EventHandlersDef> EventHandlersDef::Fields()
{
    static constexpr FieldRow<EventHandlersDef> kFields[] = {
        ListField<&EventHandlersDef::handlers>("EventHandler"),
    };
    return kFields;
}

FieldTable<AbsPointDef> AbsPointDef::Fields()
{
    static constexpr FieldRow<AbsPointDef> kFields[] = {
        IntField<&AbsPointDef::x>("x", 0),
        IntField<&AbsPointDef::y>("y", 0),
    };
    return kFields;
}

FieldTable<TexturePointDef> TexturePointDef::Fields()
{
    static constexpr FieldRow<TexturePointDef> kFields[] = {
        TextField<&TexturePointDef::texture>("texture"),
        IntField<&TexturePointDef::x>("x", 0),
        IntField<&TexturePointDef::y>("y", 0),
    };
    return kFields;
}

FieldTable<WindowDefDef> WindowDefDef::Fields()
{
    static constexpr FieldRow<WindowDefDef> kFields[] = {
        TextField<&WindowDefDef::def>("def"),
    };
    return kFields;
}

FieldTable<AnimFrameDef> AnimFrameDef::Fields()
{
    static constexpr FieldRow<AnimFrameDef> kFields[] = {
        IntField<&AnimFrameDef::id>("id", 0),
        IntField<&AnimFrameDef::x>("x", 0),
        IntField<&AnimFrameDef::y>("y", 0),
    };
    return kFields;
}

FieldTable<AnimFramesDef> AnimFramesDef::Fields()
{
    static constexpr FieldRow<AnimFramesDef> kFields[] = {
        ListField<&AnimFramesDef::frames>("AnimFrame"),
    };
    return kFields;
}

FieldTable<RelPointDef> RelPointDef::Fields()
{
    static constexpr FieldRow<RelPointDef> kFields[] = {
        FloatField<&RelPointDef::x>("x", 0.0f),
        FloatField<&RelPointDef::y>("y", 0.0f),
    };
    return kFields;
}

FieldTable<SizeDef> SizeDef::Fields()
{
    static constexpr FieldRow<SizeDef> kFields[] = {
        ChildField<&SizeDef::absPoint>("AbsPoint"),
        ChildField<&SizeDef::relPoint>("RelPoint"),
    };
    return kFields;
}

FieldTable<AnchorDef> AnchorDef::Fields()
{
    static constexpr FieldRow<AnchorDef> kFields[] = {
        TextField<&AnchorDef::point>("point"),
        TextField<&AnchorDef::relativeTo>("relativeTo"),
        TextField<&AnchorDef::relativePoint>("relativePoint"),
        ChildField<&AnchorDef::offset>("AbsPoint"),
        ChildField<&AnchorDef::relPoint>("RelPoint"),
    };
    return kFields;
}

FieldTable<AnchorsDef> AnchorsDef::Fields()
{
    static constexpr FieldRow<AnchorsDef> kFields[] = {
        ListField<&AnchorsDef::anchors>("Anchor"),
    };
    return kFields;
}

FieldTable<TextureSliceIDDef> TextureSliceIDDef::Fields()
{
    static constexpr FieldRow<TextureSliceIDDef> kFields[] = {
        TextField<&TextureSliceIDDef::id>("id"),
    };
    return kFields;
}

FieldTable<SoundDef> SoundDef::Fields()
{
    static constexpr FieldRow<SoundDef> kFields[] = {
        TextField<&SoundDef::event>("event"),
        TextField<&SoundDef::script>("script"),
    };
    return kFields;
}

FieldTable<SoundsDef> SoundsDef::Fields()
{
    static constexpr FieldRow<SoundsDef> kFields[] = {
        ListField<&SoundsDef::sounds>("Sound"),
    };
    return kFields;
}
} // namespace CorvUi
