// Field tables of the resize image definitions.
#include "ui/definitions/ResizeImageDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{
namespace
{
inline constexpr const char* kVerticalSizeNames[3] = {"top", "middle", "bottom"};
inline constexpr const char* kHorizontalSizeNames[3] = {"left", "middle", "right"};

// `Sizes` of the three-piece images: only the element's attributes count, each with its flag.
template <class D, const auto& Names> constexpr FieldRow<D> ThreeSizesField()
{
    return {FieldKind::kChild,
            "Sizes",
            0.0,
            [](D& def, double)
            {
                for (OptionalInt& size : def.sizes)
                    size = {};
            },
            nullptr,
            [](D& def, const TiXmlElement& element, TemplateReadContext&)
            {
                for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute;
                     attribute = attribute->Next())
                {
                    for (size_t i = 0; i < 3; ++i)
                    {
                        if (StrIEquals(attribute->Name(), Names[i]))
                        {
                            def.sizes[i].Set(ParseInteger(attribute->Value()));
                            break;
                        }
                    }
                }
            },
            [](D& def, const D& from)
            {
                for (size_t i = 0; i < 3; ++i)
                {
                    if (!def.sizes[i].isSet && from.sizes[i].isSet)
                        def.sizes[i] = from.sizes[i];
                }
            }};
}
} // namespace

FieldTable<FullResizeImageDef> FullResizeImageDef::Fields()
{
    static constexpr FieldRow<FullResizeImageDef> kFields[] = {
        TextField<&FullResizeImageDef::texture>("texture"),
        TextField<&FullResizeImageDef::frameonly>("frameonly"),
        NamedGroupField<&FullResizeImageDef::sizes, kFullResizeSizeNames>("Sizes"),
        NamedGroupField<&FullResizeImageDef::texCoords, kFullResizePieceNames>("TexCoords"),
        NamedGroupField<&FullResizeImageDef::texSlices, kFullResizePieceNames>("TexSlices"),
    };
    return kFields;
}

FieldTable<VerticalResizeImageDef> VerticalResizeImageDef::Fields()
{
    static constexpr FieldRow<VerticalResizeImageDef> kFields[] = {
        TextField<&VerticalResizeImageDef::texture>("texture"),
        FloatField<&VerticalResizeImageDef::textureScale>("textureScale", 1.0f),
        BoolField<&VerticalResizeImageDef::reverseFill>("reverseFill", false),
        ThreeSizesField<VerticalResizeImageDef, kVerticalSizeNames>(),
        NamedGroupField<&VerticalResizeImageDef::texCoords, kVerticalPieceNames>("TexCoords"),
        NamedGroupField<&VerticalResizeImageDef::texSlices, kVerticalPieceNames>("TexSlices"),
    };
    return kFields;
}

FieldTable<HorizontalResizeImageDef> HorizontalResizeImageDef::Fields()
{
    static constexpr FieldRow<HorizontalResizeImageDef> kFields[] = {
        TextField<&HorizontalResizeImageDef::texture>("texture"),
        FloatField<&HorizontalResizeImageDef::textureScale>("textureScale", 1.0f),
        BoolField<&HorizontalResizeImageDef::reverseFill>("reverseFill", false),
        ThreeSizesField<HorizontalResizeImageDef, kHorizontalSizeNames>(),
        NamedGroupField<&HorizontalResizeImageDef::texCoords, kHorizontalPieceNames>("TexCoords"),
        NamedGroupField<&HorizontalResizeImageDef::texSlices, kHorizontalPieceNames>("TexSlices"),
    };
    return kFields;
}
} // namespace CorvUi
