// The window fields' table and the value tables of layers, anchor points and sound events.
#include "ui/definitions/WindowDef.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{
FieldTable<WindowDef> WindowDef::Fields()
{
    static constexpr FieldRow<WindowDef> kFields[] = {
        TextField<&WindowDef::name>("name"),
        TextField<&WindowDef::inherits>("inherits"),
        TextField<&WindowDef::layer>("layer"),
        BoolField<&WindowDef::movable>("movable", false),
        BoolField<&WindowDef::popable>("popable", true),
        IntField<&WindowDef::taborder>("taborder", 0),
        IntField<&WindowDef::id>("id", 0),
        BoolField<&WindowDef::handleinput>("handleinput", true),
        BoolField<&WindowDef::skipinput>("skipinput", false),
        BoolField<&WindowDef::sticky>("sticky", false),
        BoolField<&WindowDef::draganddrop>("draganddrop", false),
        BoolField<&WindowDef::localscriptvars>("localscriptvars", false),
        TextField<&WindowDef::gameactionbutton>("gameactionbutton"),
        FloatField<&WindowDef::alpha>("alpha", 1.0f),
        TextField<&WindowDef::savesettings>("savesettings"),
        ChildField<&WindowDef::size>("Size"),
        ChildField<&WindowDef::anchors>("Anchors"),
        ChildField<&WindowDef::eventHandlers>("EventHandlers"),
        ChildField<&WindowDef::windows>("Windows"),
        ChildField<&WindowDef::sounds>("Sounds"),
        ChildField<&WindowDef::tint>("TintColor"),
    };
    return kFields;
}

int32_t LayerFromName(std::string_view layer)
{
    if (layer == "background")
        return kLayerBackground;
    if (layer == "secondary")
        return kLayerSecondary;
    if (layer == "popup")
        return kLayerPopup;
    if (layer == "overlay")
        return kLayerOverlay;
    return kLayerDefault;
}

int32_t AnchorPointFromName(const std::string& point)
{
    static constexpr const char* kPointNames[] = {"top",     "bottom",   "left",       "right",      "center",
                                                  "topleft", "topright", "bottomleft", "bottomright"};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPointNames)); ++i)
    {
        if (StrIEquals(point.c_str(), kPointNames[i]))
            return i + 1;
    }
    return 0;
}

int SoundEventFromName(std::string_view event)
{
    for (size_t i = 0; i < kSoundEventNames.size(); ++i)
    {
        if (event == kSoundEventNames[i])
            return static_cast<int>(i);
    }
    return -1;
}

std::array<std::string, kSoundEventNames.size()> SoundScriptsByEvent(const SoundsDef* sounds)
{
    std::array<std::string, kSoundEventNames.size()> scripts;
    if (!sounds)
        return scripts;
    for (const DefPtr<SoundDef>& sound : sounds->sounds)
    {
        const int event = SoundEventFromName(sound->event);
        if (event >= 0 && !sound->script.empty())
            scripts[static_cast<size_t>(event)] = sound->script;
    }
    return scripts;
}
} // namespace CorvUi
