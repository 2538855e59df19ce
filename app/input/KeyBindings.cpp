// Rebuilding the action mapper from the settings' key bindings, and their script and file forms.
#include "app/input/KeyBindings.h"

#include "app/input/ActionMapper.h"
#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"
#include "app/input/KeyBindingSlots.h"
#include "app/input/KeyBindingText.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsServices.h"

#include <tinyxml.h>

#include <string>

namespace
{
constexpr size_t kMaxKeyTextChars = 255;

void PushSlotTexts(const char* table, const input::KeyBindingSlots& slots)
{
    const auto info = input::GetKeyBindingSlotTable();
    LuaVariablePath path;
    if (!ScriptVarPathFromName(path, table))
    {
        return;
    }
    for (size_t i = 0; i < info.size(); ++i)
    {
        const std::u16string text = input::KeyBindingToText(slots[i]);
        const LuaVariablePath saved = path;
        if (ScriptVarPathAppend(path, info[i].actionName))
        {
            ScriptVarSetWString(path, text.c_str());
        }
        path = saved;
    }
}
} // namespace

void AddKeyBindingToMapper(uint16_t actionId, const KeyBinding& binding, int32_t mode)
{
    input::ActionMapper* mapper = GetActionMapper();
    if (mapper == nullptr || binding.keyCount == 0)
    {
        return;
    }
    input::ButtonBinding chord;
    chord.actionId = actionId;
    chord.count = binding.keyCount <= KeyBinding::kMaxKeys ? binding.keyCount : KeyBinding::kMaxKeys;
    for (uint8_t i = 0; i < chord.count; ++i)
    {
        chord.deviceIds[i] = static_cast<int32_t>(binding.device);
        chord.codes[i] = binding.keys[i];
    }
    chord.mode = mode;
    chord.ordered = 1;
    mapper->AddButtonBinding(chord);
}

void ApplyKeyBindings()
{
    UserSettings& settings = GetUserSettings();
    input::ActionMapper* mapper = GetActionMapper();
    if (mapper != nullptr)
    {
        mapper->RemoveAllBindings();
    }

    for (const PendingKeyBinding& pending : settings.pendingKeyBindings)
    {
        const int slot = input::FindKeyBindingSlot(pending.action.c_str());
        if (slot >= 0)
        {
            KeyBinding& binding = settings.keyBindings[static_cast<size_t>(slot)];
            binding.keyCount = 0;
            input::ParseKeyBindingText(pending.key, binding);
        }
    }
    settings.pendingKeyBindings.clear();

    const auto info = input::GetKeyBindingSlotTable();
    for (const uint8_t slot : input::GetKeyBindingApplyOrder())
    {
        AddKeyBindingToMapper(info[slot].actionId, settings.keyBindings[slot], info[slot].mode);
    }

    GetService<ISettingsWorldViewer>().RegisterGlobalActions();
    if (GetService<ISettingsShell>().IsInPlayState())
    {
        GetService<ISettingsWorldViewer>().RegisterInGameActionHandlers();
    }
}

void ApplyKeyBindingsFromScript()
{
    UserSettings& settings = GetUserSettings();
    const auto info = input::GetKeyBindingSlotTable();
    for (size_t i = 0; i < info.size(); ++i)
    {
        const std::string name = std::string("SystemData.Settings.Keybindings.") + info[i].actionName;
        std::u16string text;
        ScriptVarGetWStringByName(name.c_str(), text);
        KeyBinding& binding = settings.keyBindings[i];
        binding.keyCount = 0;
        input::ParseKeyBindingText(input::NarrowToLowBytes(text, kMaxKeyTextChars), binding);
    }
    ApplyKeyBindings();
}

void PushDefaultKeyBindings(bool legacy)
{
    input::KeyBindingSlots defaults{};
    input::CopyDefaultKeyBindings(legacy, defaults);
    PushSlotTexts("SystemData.Settings.DefaultKeybindings", defaults);
}

void PushKeyBindingsToScript()
{
    PushSlotTexts("SystemData.Settings.Keybindings", GetUserSettings().keyBindings);
}

bool FindKeyBindingOwner(const KeyBinding& binding, bool hotbarsOnly, int32_t& hotbarId, int32_t& itemIndex,
                         int32_t& kind)
{
    if (binding.keyCount == 0)
    {
        return false;
    }
    bool found = false;
    if (!hotbarsOnly)
    {
        const auto& slots = GetUserSettings().keyBindings;
        for (size_t i = 0; i < slots.size(); ++i)
        {
            if (input::KeyBindingsEqual(slots[i], binding))
            {
                hotbarId = 0;
                itemIndex = static_cast<int32_t>(i);
                kind = input::kOwnerKeyBindingSlot;
                found = true;
            }
        }
    }
    int32_t hotbar = 0;
    int32_t item = 0;
    if (GetService<ISettingsUserActions>().FindHotbarKeyBinding(binding, hotbar, item))
    {
        hotbarId = hotbar;
        itemIndex = item;
        kind = input::kOwnerHotbar;
        found = true;
    }
    int32_t macro = 0;
    if (GetService<ISettingsUserActions>().FindMacroKeyBinding(binding, macro))
    {
        hotbarId = input::kMacroHotbarId;
        itemIndex = macro;
        kind = input::kOwnerMacro;
        found = true;
    }
    return found;
}

void ReadKeyBindingsSection(const TiXmlElement& section)
{
    auto& pending = GetUserSettings().pendingKeyBindings;
    for (const TiXmlElement* child = section.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        const char* action = child->Attribute("action");
        const char* key = child->Attribute("key");
        if (action != nullptr && key != nullptr)
        {
            pending.push_back(PendingKeyBinding{action, key});
        }
    }
}

void WriteKeyBindingsSection(TiXmlElement& section)
{
    const auto info = input::GetKeyBindingSlotTable();
    const auto& slots = GetUserSettings().keyBindings;
    for (size_t i = 0; i < info.size(); ++i)
    {
        TiXmlElement element("KeyBinding");
        element.SetAttribute("action", info[i].actionName);
        element.SetAttribute("key",
                             input::NarrowToLowBytes(input::KeyBindingToText(slots[i]), kMaxKeyTextChars));
        section.InsertEndChild(element);
    }
}
