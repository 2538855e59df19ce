// The events of the input system's own event processor: raw device events from the devices,
// characters from the window hook, and actions from the action mapper.
#pragma once

#include "app/shell/BaseEvent.h"

#include <cstdint>

namespace input
{

constexpr int32_t kKeyboardDeviceId = 1;
constexpr int32_t kMouseDeviceId = 2;

// A button of a device went down or up.
class ButtonEvent : public BaseEvent<1, 1>
{
public:
    ButtonEvent(int32_t device, uint16_t buttonCode, bool isPressed)
        : deviceId(device), code(buttonCode), pressed(isPressed ? 1 : 0)
    {
    }
    int32_t deviceId;
    uint16_t code;
    uint8_t pressed;
};

// An axis of a device moved; the mouse reports only the relative change.
class AxisEvent : public BaseEvent<1, 2>
{
public:
    AxisEvent(int32_t device, int32_t axisIndex, int32_t relativeChange)
        : deviceId(device), axis(axisIndex), change(relativeChange)
    {
    }
    int32_t deviceId;
    int32_t axis;
    int32_t values[3] = {0, 0, 0};
    int32_t change;
};

// A device stopped delivering data (the window lost the focus).
class DeviceLostEvent : public BaseEvent<1, 3>
{
public:
    explicit DeviceLostEvent(int32_t device) : deviceId(device) {}
    int32_t deviceId;
};

// A device was acquired and delivers data again.
class DeviceAcquiredEvent : public BaseEvent<1, 4>
{
public:
    explicit DeviceAcquiredEvent(int32_t device) : deviceId(device) {}
    int32_t deviceId;
};

// A typed character (navigation 0) or the virtual-key code of a navigation key (navigation 1).
class Character : public BaseEvent<0x6CFB, 2>
{
public:
    Character() = default;
    Character(bool isNavigation, char16_t unit) : navigation(isNavigation ? 1 : 0), character(unit) {}
    uint8_t navigation = 0;
    char16_t character = 0;
};

// The posted form of a character.
class BroadcastCharacter : public BaseEvent<3, 1>
{
public:
    explicit BroadcastCharacter(const Character& value) : character(value) {}
    Character character;
};

// What an action handler receives: the action, whether its chord was pressed (active 1) or
// released (active 0), and the device it came from.
class Action : public BaseEvent<0x6CFB, 1>
{
public:
    uint16_t actionId = 0;
    float value = 0.0f;
    float change = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    uint8_t active = 0;
    int32_t deviceId = 0;
};

constexpr uint16_t kBroadcastActionCategory = 2;

constexpr uint32_t BroadcastActionId(uint16_t actionId)
{
    return MakeEventId(kBroadcastActionCategory, actionId);
}

// The posted form of an action, with the id 0x20000 | action id. A dispatch object clears the
// delivered flag when it withholds the action from its handler.
class BroadcastAction : public Event
{
public:
    explicit BroadcastAction(const Action& value) : Event(BroadcastActionId(value.actionId)), action(value) {}
    Action action;
    uint8_t delivered = 1;
};

} // namespace input
