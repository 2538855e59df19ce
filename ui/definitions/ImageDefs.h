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
    AnimatedImageDef() { InitOwnFields(*this); }
    static FieldTable<AnimatedImageDef> Fields();
};

class DynamicImageDef : public DefClass<DynamicImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 43;
    static constexpr const char* kElementName = "DynamicImage";
    DynamicImageDef() { InitOwnFields(*this); }
    static FieldTable<DynamicImageDef> Fields();
};

class CircleImageDef : public DefClass<CircleImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 47;
    static constexpr const char* kElementName = "CircleImage";
    CircleImageDef() { InitOwnFields(*this); }
    static FieldTable<CircleImageDef> Fields();
};

class RenderedImageDef : public DefClass<RenderedImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 48;
    static constexpr const char* kElementName = "RenderedImage";
    RenderedImageDef() { InitOwnFields(*this); }
    static FieldTable<RenderedImageDef> Fields();
};
} // namespace CorvUi
