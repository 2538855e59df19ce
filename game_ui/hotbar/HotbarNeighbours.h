// What the hotbar needs from around it: the key binding record it stores, the binding texts and
// parser of the input layer (above the interface), the UI action requests of the gump dialogs,
// the target type of a new action, and the UI host's windows and event queue. The shell installs
// the texts, the parser and the requests (app/shell/AppHotbarServices); before that the texts are
// empty, a parsed text binds no key and no request is pending. The target type, the windows and
// the events are the game's own.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm_hotbar
{
// One key combination (device 1 keyboard, 2 mouse): up to five codes, the held keys then the
// last; a mouse binding holds the button counted from 0.
struct HotbarKeyBinding
{
    static constexpr uint32_t kKeyboard = 1;
    static constexpr uint32_t kMouse = 2;
    static constexpr int kMaxKeys = 5;

    // Carried for the input layer; never compared.
    uint32_t index = 0;
    uint32_t device = kKeyboard;
    uint8_t keyCount = 0;
    uint16_t keys[kMaxKeys] = {};
};

// Same device, same count and the same first count codes in order.
bool operator==(const HotbarKeyBinding& a, const HotbarKeyBinding& b);

class IHotbarNeighbours
{
public:
    virtual ~IHotbarNeighbours() = default;
    // The long text ("Left Control+R", "Mouse 3") and the short text ("R", "M3") of a binding.
    virtual std::u16string GetBindingText(const HotbarKeyBinding& /*binding*/) { return {}; }
    virtual std::u16string GetBindingShortText(const HotbarKeyBinding& /*binding*/) { return {}; }
    // The binding a long text names; at most five keys are kept.
    virtual HotbarKeyBinding ParseBindingText(std::string_view /*text*/) { return {}; }
    // The server asked to hear of the next hotbar action; the request sends it and disarms.
    virtual bool IsActionRequestPending() { return false; }
    virtual void SendActionRequest(uint32_t /*actionType*/, uint32_t /*actionValue*/) {}
    // The target type a new action of that type and id starts with: a spell's by its target kind
    // in the abilities table ("Current" 1, "Self" 3), the cursor (2) otherwise.
    virtual int32_t TargetTypeForAction(uint32_t actionType, uint32_t actionId);
    // The UI host's: a window that does not exist is not showing; true only while a window runs
    // its handler of a left click; the event raised to the scripts at the next update.
    virtual bool IsWindowShowing(const std::string& name);
    virtual bool IsInClickHandler();
    virtual void QueueEvent(uint32_t eventId);
};

IHotbarNeighbours& GetHotbarNeighbours();
} // namespace qm_hotbar
