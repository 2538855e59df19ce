// The key bindings of the settings record and the action mapper: rebuilding the mapper's
// bindings from the 62 slots (and the bindings a character file left pending), reading the UI's
// edited texts back, publishing a default flavour for the UI, finding who owns a chord, and the
// "KeyBindings" element of the character file.
#pragma once

#include "app/settings/UserSettings.h"

#include <cstdint>

class TiXmlElement;

namespace input
{

// Where FindKeyBindingOwner found a binding.
enum KeyBindingOwnerKind : int32_t
{
    kOwnerNone = 0,
    kOwnerKeyBindingSlot = 1,
    kOwnerHotbar = 2,
    kOwnerMacro = 3,
};

// Macros report hotbar id 1001 and their id as the item index.
constexpr int32_t kMacroHotbarId = 1001;

} // namespace input

// Removes the mapper's bindings, applies the pending bindings to their slots, adds the 62 slots,
// routes the global actions and the Left Alt+Enter chord, and in play the in-game handlers.
void ApplyKeyBindings();
// Reads every slot's text from SystemData.Settings.Keybindings, then ApplyKeyBindings.
void ApplyKeyBindingsFromScript();
// Writes the display texts of a default flavour to SystemData.Settings.DefaultKeybindings; the
// live bindings do not change.
void PushDefaultKeyBindings(bool legacy);
// Writes every slot's display text to SystemData.Settings.Keybindings.
void PushKeyBindingsToScript();
// Hands one binding to the action mapper; nothing without a mapper or keys.
void AddKeyBindingToMapper(uint16_t actionId, const KeyBinding& binding, int32_t mode);
// The slots, hotbars and macros that hold the binding; a later finding overwrites an earlier
// one. A binding without keys is never found.
bool FindKeyBindingOwner(const KeyBinding& binding, bool hotbarsOnly, int32_t& hotbarId, int32_t& itemIndex,
                         int32_t& kind);
// "KeyBinding" children with both "action" and "key" go to the pending list.
void ReadKeyBindingsSection(const TiXmlElement& section);
// One "KeyBinding" per slot, in slot order.
void WriteKeyBindingsSection(TiXmlElement& section);
