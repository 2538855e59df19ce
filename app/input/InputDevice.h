// The base of the input devices: an id (1 keyboard, 2 mouse), its button and axis counts,
// display names of its controls, and the per-frame poll that posts its events.
#pragma once

#include <cstdint>
#include <string>

namespace input
{

class InputDevice
{
public:
    InputDevice(int32_t deviceId, uint16_t buttonCount, uint16_t axisCount)
        : m_deviceId(deviceId), m_buttonCount(buttonCount), m_axisCount(axisCount)
    {
    }
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // The display name of a control; empty when it has none.
    virtual std::u16string GetButtonName(uint16_t /*code*/) const { return {}; }
    // The control with that name; 0 when none.
    virtual uint16_t GetButtonByName(const std::u16string& /*name*/) const { return 0; }
    // Reads the device's buffered data and posts its events.
    virtual void Poll() {}

    int32_t GetDeviceId() const { return m_deviceId; }
    uint16_t GetButtonCount() const { return m_buttonCount; }
    uint16_t GetAxisCount() const { return m_axisCount; }

protected:
    int32_t m_deviceId;
    uint16_t m_buttonCount;
    uint16_t m_axisCount;
};

} // namespace input
