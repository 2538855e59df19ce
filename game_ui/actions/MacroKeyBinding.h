// The key binding a macro carries: a device kind and up to five key codes, with its text form
// ("Left Control+R", "Mouse 3") supplied by the input layer through IMacroKeyBindingText.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm_actions
{
struct MacroKeyBinding
{
    static constexpr int kMaxKeys = 5;
    uint32_t device = 0;
    uint8_t keyCount = 0;
    uint16_t keys[kMaxKeys] = {};
};

// Same device kind, same key count and the same first keyCount codes.
bool SameMacroKeyBinding(const MacroKeyBinding& a, const MacroKeyBinding& b);

// The input layer's key names, installed by the shell (app/shell/AppSettingsUserActions). Before
// that, no text makes a binding and every binding reads as the empty text.
class IMacroKeyBindingText
{
public:
    virtual ~IMacroKeyBindingText() = default;
    virtual std::u16string BindingToText(const MacroKeyBinding& /*binding*/) { return {}; }
    virtual MacroKeyBinding TextToBinding(std::string_view /*text*/) { return {}; }
};
} // namespace qm_actions
