// Field tables of the image definitions.
#include "ui/definitions/ImageDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<AnimatedImageDef> AnimatedImageDef::Fields()
{
    static constexpr FieldRow<AnimatedImageDef> kFields[] = {
        BoolField<&AnimatedImageDef::filtering>("filtering", false),
        BoolField<&AnimatedImageDef::mirrorTexCoords>("mirrorTexCoords", false),
        TextField<&AnimatedImageDef::texture>("texture"),
        FloatField<&AnimatedImageDef::textureScale>("textureScale", 1.0f),
        FloatField<&AnimatedImageDef::fps>("fps", 1.0f),
        ChildField<&AnimatedImageDef::animFrames>("AnimFrames"),
        ChildField<&AnimatedImageDef::texDims>("TexDims"),
    };
    return kFields;
}

FieldTable<DynamicImageDef> DynamicImageDef::Fields()
{
    static constexpr FieldRow<DynamicImageDef> kFields[] = {
        BoolField<&DynamicImageDef::filtering>("filtering", true),
        BoolField<&DynamicImageDef::mirrorTexCoords>("mirrorTexCoords", false),
        TextField<&DynamicImageDef::texture>("texture"),
        FloatField<&DynamicImageDef::textureScale>("textureScale", 1.0f),
        TextField<&DynamicImageDef::slice>("slice"),
        TextField<&DynamicImageDef::scaleAnchor>("scaleAnchor"),
        BoolField<&DynamicImageDef::oneToOnePixels>("oneToOnePixels", false),
        ChildField<&DynamicImageDef::texCoords>("TexCoords"),
        ChildField<&DynamicImageDef::texDims>("TexDims"),
    };
    return kFields;
}

FieldTable<CircleImageDef> CircleImageDef::Fields()
{
    static constexpr FieldRow<CircleImageDef> kFields[] = {
        TextField<&CircleImageDef::texture>("texture"),
        TextField<&CircleImageDef::slice>("slice"),
        BoolField<&CircleImageDef::filtering>("filtering", false),
        IntField<&CircleImageDef::numsegments>("numsegments", 16),
        FloatField<&CircleImageDef::startangle>("startangle", 0.0f),
        FloatField<&CircleImageDef::fillangle>("fillangle", 360.0f),
        BoolField<&CircleImageDef::mirrorTexCoords>("mirrorTexCoords", false),
        FloatField<&CircleImageDef::textureScale>("textureScale", 1.0f),
        ChildField<&CircleImageDef::texCoords>("TexCoords"),
    };
    return kFields;
}

FieldTable<RenderedImageDef> RenderedImageDef::Fields()
{
    static constexpr FieldRow<RenderedImageDef> kFields[] = {
        TextField<&RenderedImageDef::updatemode>("updatemode"),
        ChildField<&RenderedImageDef::backgroundColor>("BackgroundColor"),
        ChildField<&RenderedImageDef::textureResolution>("TextureResolution"),
    };
    return kFields;
}
} // namespace CorvUi
