// Field table of the button definition.
#include "ui/definitions/ButtonDef.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<ButtonDef> ButtonDef::Fields()
{
    static constexpr FieldRow<ButtonDef> kFields[] = {
        BoolField<&ButtonDef::mirrorTexCoords>("mirrorTexCoords", false),
        TextField<&ButtonDef::backgroundtexture>("backgroundtexture"),
        TextField<&ButtonDef::highlighttexture>("highlighttexture"),
        TextField<&ButtonDef::overlaytexture>("overlaytexture"),
        TextField<&ButtonDef::overlayhighlighttexture>("overlayhighlighttexture"),
        TextField<&ButtonDef::font>("font"),
        FloatField<&ButtonDef::textAutoFitMinScale>("textAutoFitMinScale", 1.0f),
        TextField<&ButtonDef::textalign>("textalign"),
        FloatField<&ButtonDef::texturescale>("texturescale", 1.0f),
        IntField<&ButtonDef::linespacing>("linespacing", 0),
        BoolField<&ButtonDef::drawchildrenfirst>("drawchildrenfirst", false),
        BoolField<&ButtonDef::autoresize>("autoresize", false),
        BoolField<&ButtonDef::autoresizewidth>("autoresizewidth", false),
        BoolField<&ButtonDef::warnOnTextCropped>("warnOnTextCropped", true),
        BoolField<&ButtonDef::drawHighlightOverBackground>("drawHighlightOverBackground", true),
        NamedGroupField<&ButtonDef::textColors, kButtonDefStateNames>("TextColors"),
        NamedGroupField<&ButtonDef::texCoords, kButtonDefStateNames>("TexCoords"),
        NamedGroupField<&ButtonDef::overlayTexCoords, kButtonDefStateNames>("OverlayTexCoords"),
        NamedGroupField<&ButtonDef::texSlices, kButtonDefStateNames>("TexSlices"),
        NamedGroupField<&ButtonDef::overlayTexSlices, kButtonDefStateNames>("OverlayTexSlices"),
        NamedGroupField<&ButtonDef::animatedImages, kButtonDefStateNames>("AnimatedImages"),
        ChildField<&ButtonDef::textOffset>("TextOffset"),
        ChildField<&ButtonDef::overlayOffset>("OverlayOffset"),
        ChildField<&ButtonDef::overlaySize>("OverlaySize"),
        NamedGroupField<&ButtonDef::resizeImages, kButtonDefStateNames>("ResizeImages"),
    };
    return kFields;
}
} // namespace CorvUi
