// Field tables of the text widget definitions.
#include "ui/definitions/TextDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{
namespace
{
// `TexCoords` is no definition of its own: each `Background` child replaces the stored point;
// its attributes and other children are passed over.
template <class D> constexpr FieldRow<D> BackgroundTexCoordsField()
{
    return {FieldKind::kChild,
            "TexCoords",
            0.0,
            nullptr,
            nullptr,
            [](D& def, const TiXmlElement& element, TemplateReadContext& context)
            {
                const TemplateDepthScope scope(element, context);
                if (!scope.CanReadChildren())
                    return;
                for (const TiXmlElement* child = element.FirstChildElement(); child;
                     child = child->NextSiblingElement())
                {
                    if (StrIEquals(child->Value(), "Background"))
                        def.backgroundTexturePoint = ReadDefinition<AbsPointDef>(*child, context);
                }
            },
            [](D& def, const D& from)
            {
                if (!def.backgroundTexturePoint && from.backgroundTexturePoint)
                    def.backgroundTexturePoint = from.backgroundTexturePoint;
            }};
}

// `ScrollbarOffset`: its `x` and `y` go straight into two fields, each with its own set flag.
constexpr FieldRow<LogDisplayDef> ScrollbarOffsetField()
{
    return {FieldKind::kChild,
            "ScrollbarOffset",
            0.0,
            [](LogDisplayDef& def, double)
            {
                def.scrollbarOffsetX = {};
                def.scrollbarOffsetY = {};
            },
            nullptr,
            [](LogDisplayDef& def, const TiXmlElement& element, TemplateReadContext&)
            {
                for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute;
                     attribute = attribute->Next())
                {
                    if (StrIEquals(attribute->Name(), "x"))
                        def.scrollbarOffsetX.Set(ParseInteger(attribute->Value()));
                    else if (StrIEquals(attribute->Name(), "y"))
                        def.scrollbarOffsetY.Set(ParseInteger(attribute->Value()));
                }
            },
            [](LogDisplayDef& def, const LogDisplayDef& from)
            {
                if (!def.scrollbarOffsetX.isSet && from.scrollbarOffsetX.isSet)
                    def.scrollbarOffsetX = from.scrollbarOffsetX;
                if (!def.scrollbarOffsetY.isSet && from.scrollbarOffsetY.isSet)
                    def.scrollbarOffsetY = from.scrollbarOffsetY;
            }};
}
} // namespace

FieldTable<HyperLinkWindowDef> HyperLinkWindowDef::Fields()
{
    static constexpr FieldRow<HyperLinkWindowDef> kFields[] = {
        BoolField<&HyperLinkWindowDef::ignoreFormattingTags>("ignoreFormattingTags", false),
        ChildField<&HyperLinkWindowDef::linkColor>("LinkColor"),
        ChildField<&HyperLinkWindowDef::linkHighlightColor>("LinkHighlightColor"),
    };
    return kFields;
}

FieldTable<EditBoxDef> EditBoxDef::Fields()
{
    static constexpr FieldRow<EditBoxDef> kFields[] = {
        TextField<&EditBoxDef::font>("font"),
        TextField<&EditBoxDef::scrollbar>("scrollbar"),
        TextField<&EditBoxDef::background>("background"),
        IntField<&EditBoxDef::maxchars>("maxchars", 255),
        IntField<&EditBoxDef::linespacing>("linespacing", 0),
        BoolField<&EditBoxDef::password>("password", false),
        TextField<&EditBoxDef::scrolling>("scrolling"),
        TextField<&EditBoxDef::input>("input"),
        IntField<&EditBoxDef::history>("history", 0),
        IntField<&EditBoxDef::wordwrapwidth>("wordwrapwidth", 0),
        BackgroundTexCoordsField<EditBoxDef>(),
        ChildField<&EditBoxDef::textOffset>("TextOffset"),
        ChildField<&EditBoxDef::textColor>("TextColor"),
    };
    return kFields;
}

FieldTable<LogDisplayDef> LogDisplayDef::Fields()
{
    static constexpr FieldRow<LogDisplayDef> kFields[] = {
        TextField<&LogDisplayDef::font>("font"),
        TextField<&LogDisplayDef::scrollbar>("scrollbar"),
        TextField<&LogDisplayDef::background>("background"),
        IntField<&LogDisplayDef::maxchars>("maxchars", 255),
        IntField<&LogDisplayDef::maxentries>("maxentries", 200),
        IntField<&LogDisplayDef::linespacing>("linespacing", 0),
        FloatField<&LogDisplayDef::textFadeTime>("textFadeTime", 0.0f),
        TextField<&LogDisplayDef::scrollbarPosition>("scrollbarPosition"),
        BoolField<&LogDisplayDef::autoHideScrollBar>("autoHideScrollBar", true),
        BackgroundTexCoordsField<LogDisplayDef>(),
        ChildField<&LogDisplayDef::textOffset>("TextOffset"),
        ChildField<&LogDisplayDef::textColor>("TextColor"),
        ScrollbarOffsetField(),
    };
    return kFields;
}

FieldTable<LabelDef> LabelDef::Fields()
{
    static constexpr FieldRow<LabelDef> kFields[] = {
        TextField<&LabelDef::font>("font"),
        FloatField<&LabelDef::textAutoFitMinScale>("textAutoFitMinScale", 1.0f),
        IntField<&LabelDef::maxchars>("maxchars", 255),
        TextField<&LabelDef::textalign>("textalign"),
        BoolField<&LabelDef::wordwrap>("wordwrap", false),
        BoolField<&LabelDef::autoresize>("autoresize", false),
        BoolField<&LabelDef::autoresizewidth>("autoresizewidth", false),
        IntField<&LabelDef::linespacing>("linespacing", 0),
        BoolField<&LabelDef::warnOnTextCropped>("warnOnTextCropped", true),
        ChildField<&LabelDef::color>("Color"),
    };
    return kFields;
}

FieldTable<FixedFontLabelDef> FixedFontLabelDef::Fields()
{
    return {};
}
} // namespace CorvUi
