// Image definitions: animated, dynamic, circle and rendered images.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class AnimatedImageDef : public DefClass<AnimatedImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 42;
    static constexpr const char* kElementName = "AnimatedImage";
    static constexpr const char* kCheckedTextures[] = {"texture"};
    AnimatedImageDef() { InitOwnFields(*this); }
    static FieldTable<AnimatedImageDef> Fields();

    OptionalBool filtering;
    OptionalBool mirrorTexCoords;
    std::string texture;
    OptionalFloat textureScale;
    OptionalFloat fps;
    DefPtr<AnimFramesDef> animFrames;
    DefPtr<AbsPointDef> texDims;
};

class DynamicImageDef : public DefClass<DynamicImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 43;
    static constexpr const char* kElementName = "DynamicImage";
    static constexpr const char* kCheckedTextures[] = {"texture"};
    DynamicImageDef() { InitOwnFields(*this); }
    static FieldTable<DynamicImageDef> Fields();

    OptionalBool filtering;
    OptionalBool mirrorTexCoords;
    std::string texture;
    OptionalFloat textureScale;
    std::string slice;
    std::string scaleAnchor;
    OptionalBool oneToOnePixels;
    DefPtr<AbsPointDef> texCoords;
    DefPtr<AbsPointDef> texDims;
};

class CircleImageDef : public DefClass<CircleImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 47;
    static constexpr const char* kElementName = "CircleImage";
    static constexpr const char* kCheckedTextures[] = {"texture"};
    CircleImageDef() { InitOwnFields(*this); }
    static FieldTable<CircleImageDef> Fields();

    std::string texture;
    std::string slice;
    OptionalBool filtering;
    OptionalInt numsegments;
    OptionalFloat startangle;
    OptionalFloat fillangle;
    OptionalBool mirrorTexCoords;
    OptionalFloat textureScale;
    DefPtr<AbsPointDef> texCoords;
};

class RenderedImageDef : public DefClass<RenderedImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 48;
    static constexpr const char* kElementName = "RenderedImage";
    RenderedImageDef() { InitOwnFields(*this); }
    static FieldTable<RenderedImageDef> Fields();

    std::string updatemode;
    DefPtr<ColorDef> backgroundColor;
    DefPtr<AbsPointDef> textureResolution;
};
} // namespace CorvUi
