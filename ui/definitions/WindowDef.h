// The common window definition: what every window element of a template says (name, template,
// layer, flags, size, anchors, handlers, child windows, sounds, tint), the child-window list, and
// the value tables through which a window reads its layer, anchor points and sounds.
#pragma once

#include "ui/definitions/SmallDefs.h"

#include <array>
#include <string_view>

namespace CorvUi
{
class WindowsDef;

// `Window`, and the base of every window kind.
class WindowDef : public DefClass<WindowDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 27;
    static constexpr bool kRegistered = true;
    static constexpr const char* kElementName = "Window";
    WindowDef() { InitOwnFields(*this); }
    static FieldTable<WindowDef> Fields();

    std::string name;
    std::string inherits;
    std::string layer;
    OptionalBool movable;
    OptionalBool popable;
    OptionalInt taborder;
    OptionalInt id;
    OptionalBool handleinput;
    OptionalBool skipinput;
    OptionalBool sticky;
    OptionalBool draganddrop;
    OptionalBool localscriptvars;
    std::string gameactionbutton;
    OptionalFloat alpha;
    std::string savesettings;
    DefPtr<SizeDef> size;
    DefPtr<AnchorsDef> anchors;
    DefPtr<EventHandlersDef> eventHandlers;
    DefPtr<WindowsDef> windows;
    DefPtr<SoundsDef> sounds;
    DefPtr<ColorDef> tint;
};

// `Windows`: the child windows, each of any of the window kinds, in document order.
class WindowsDef : public DefClass<WindowsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 26;
    WindowsDef() { InitOwnFields(*this); }
    static FieldTable<WindowsDef> Fields();

    DefList<WindowDef> windows;
};

// Layers among a parent's children.
constexpr int32_t kLayerBackground = 0;
constexpr int32_t kLayerDefault = 1;
constexpr int32_t kLayerSecondary = 2;
constexpr int32_t kLayerPopup = 3;
constexpr int32_t kLayerOverlay = 4;

// Compared exactly: "background" 0, "secondary" 2, "popup" 3, "overlay" 4, any other text 1.
int32_t LayerFromName(std::string_view layer);

// Anchor points 1-9 ("top" ... "bottomright"), any letter case; any other text is 0.
int32_t AnchorPointFromName(const std::string& point);

// The window events a `Sound` may name, compared exactly; index = position here.
constexpr std::array<std::string_view, 12> kSoundEventNames = {
    "OnLButtonDown", "OnLButtonUp",    "OnLButtonDblClk", "OnRButtonDown", "OnRButtonUp", "OnRButtonDblClk",
    "OnMouseOver",   "OnMouseOverEnd", "OnMouseDrag",     "OnMouseWheel",  "OnShown",     "OnHidden",
};

// The index of the event in kSoundEventNames, or -1.
int SoundEventFromName(std::string_view event);

// The sound script of each event: entries with an empty script or an unknown event are passed
// over, and a later entry for an event replaces an earlier one. All empty for a null list.
std::array<std::string, kSoundEventNames.size()> SoundScriptsByEvent(const SoundsDef* sounds);
} // namespace CorvUi
