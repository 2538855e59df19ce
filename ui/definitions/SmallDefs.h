// The small element forms that the window definitions and the widget definitions reuse: points,
// colours, texture points, slice and template references, animation frames, anchors, event
// handlers and sounds. None is registered by name.
#pragma once

#include "ui/definitions/DefinitionFields.h"

namespace CorvUi
{
// Colour elements (`TintColor`, `Color`, `LinkColor`, `TextColor` and the others): 0 to 255.
class ColorDef : public DefClass<ColorDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 1;
    ColorDef() { InitOwnFields(*this); }
    static FieldTable<ColorDef> Fields();

    OptionalInt r;
    OptionalInt g;
    OptionalInt b;
};

class EventHandlerDef : public DefClass<EventHandlerDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 8;
    EventHandlerDef() { InitOwnFields(*this); }
    static FieldTable<EventHandlerDef> Fields();

    std::string event;
    std::string function;
};

class EventHandlersDef : public DefClass<EventHandlersDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 7;
    EventHandlersDef() { InitOwnFields(*this); }
    static FieldTable<EventHandlersDef> Fields();

    DefList<EventHandlerDef> handlers;
};

// `AbsPoint` and every point-form element of the widget definitions.
class AbsPointDef : public DefClass<AbsPointDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 9;
    AbsPointDef() { InitOwnFields(*this); }
    static FieldTable<AbsPointDef> Fields();

    OptionalInt x;
    OptionalInt y;
};

class TexturePointDef : public DefClass<TexturePointDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 10;
    TexturePointDef() { InitOwnFields(*this); }
    static FieldTable<TexturePointDef> Fields();

    std::string texture;
    OptionalInt x;
    OptionalInt y;
};

// A template reference: the name of a window definition used to build part of a widget.
class WindowDefDef : public DefClass<WindowDefDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 11;
    WindowDefDef() { InitOwnFields(*this); }
    static FieldTable<WindowDefDef> Fields();

    std::string def;
};

class AnimFrameDef : public DefClass<AnimFrameDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 13;
    AnimFrameDef() { InitOwnFields(*this); }
    static FieldTable<AnimFrameDef> Fields();

    OptionalInt id;
    OptionalInt x;
    OptionalInt y;
};

class AnimFramesDef : public DefClass<AnimFramesDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 12;
    AnimFramesDef() { InitOwnFields(*this); }
    static FieldTable<AnimFramesDef> Fields();

    DefList<AnimFrameDef> frames;
};

class RelPointDef : public DefClass<RelPointDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 14;
    RelPointDef() { InitOwnFields(*this); }
    static FieldTable<RelPointDef> Fields();

    OptionalFloat x;
    OptionalFloat y;
};

// `Size`: the `AbsPoint` gives a window's width and height; the `RelPoint` is kept, unused.
class SizeDef : public DefClass<SizeDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 15;
    SizeDef() { InitOwnFields(*this); }
    static FieldTable<SizeDef> Fields();

    DefPtr<AbsPointDef> absPoint;
    DefPtr<RelPointDef> relPoint;
};

class AnchorDef : public DefClass<AnchorDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 19;
    AnchorDef() { InitOwnFields(*this); }
    static FieldTable<AnchorDef> Fields();

    std::string point;
    std::string relativeTo;
    std::string relativePoint;
    DefPtr<AbsPointDef> offset;
    DefPtr<RelPointDef> relPoint;
};

class AnchorsDef : public DefClass<AnchorsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 18;
    AnchorsDef() { InitOwnFields(*this); }
    static FieldTable<AnchorsDef> Fields();

    DefList<AnchorDef> anchors;
};

// A slice reference: the id of a named sub-rectangle of a texture.
class TextureSliceIDDef : public DefClass<TextureSliceIDDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 23;
    TextureSliceIDDef() { InitOwnFields(*this); }
    static FieldTable<TextureSliceIDDef> Fields();

    std::string id;
};

class SoundDef : public DefClass<SoundDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 24;
    SoundDef() { InitOwnFields(*this); }
    static FieldTable<SoundDef> Fields();

    std::string event;
    std::string script;
};

class SoundsDef : public DefClass<SoundsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 25;
    SoundsDef() { InitOwnFields(*this); }
    static FieldTable<SoundsDef> Fields();

    DefList<SoundDef> sounds;
};
} // namespace CorvUi
