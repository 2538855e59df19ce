// The 62 bindable game actions: each slot's script and file name, the action it drives in the
// action mapper with its mode, and its modern and legacy default chords.
#pragma once

#include "app/settings/UserSettings.h"

#include <array>
#include <cstdint>
#include <span>

namespace input
{

struct KeyBindingSlotInfo
{
    const char* actionName;
    uint16_t actionId;
    // 2 for movement, turning and zooming (fire on press and release); 0 for all others.
    int32_t mode;
    uint8_t modernCount;
    uint16_t modern[3];
    uint8_t legacyCount;
    uint16_t legacy[3];
};

using KeyBindingSlots = std::array<KeyBinding, UserSettings::kKeyBindingCount>;

// The slots in their fixed order.
std::span<const KeyBindingSlotInfo> GetKeyBindingSlotTable();
// The order in which the slots are handed to the action mapper.
std::span<const uint8_t> GetKeyBindingApplyOrder();
// The slot whose action name matches in any letter case; -1 for none.
int FindKeyBindingSlot(const char* actionName);
// The default bindings of one flavour; every default is a keyboard binding, also those without keys.
void CopyDefaultKeyBindings(bool legacy, KeyBindingSlots& slots);

} // namespace input
