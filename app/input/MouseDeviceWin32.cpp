// Mouse polling and button names.
#include "app/input/MouseDeviceWin32.h"

#include "app/input/InputEvents.h"
#include "app/input/KeyNames.h"
#include "platform/input/BufferedInputDevice.h"

namespace input
{

MouseDeviceWin32::MouseDeviceWin32(std::unique_ptr<plat::BufferedInputDevice> device)
    : InputDeviceWin32(kMouseDeviceId, std::move(device))
{
    if (m_device)
    {
        m_buttonCount = static_cast<uint16_t>(m_device->GetButtonCount());
        const uint32_t axes = m_device->GetAxisCount();
        m_axisCount = static_cast<uint16_t>(axes < 3 ? axes : 3);
    }
    m_buttonsSwapped = plat::AreMouseButtonsSwapped();
}

std::u16string MouseDeviceWin32::GetButtonName(uint16_t code) const
{
    const auto names = GetMouseButtonNames();
    return code < names.size() ? std::u16string(names[code]) : std::u16string();
}

uint16_t MouseDeviceWin32::GetButtonByName(const std::u16string& name) const
{
    const auto names = GetMouseButtonNames();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (name.find(names[i]) != std::u16string::npos)
        {
            return static_cast<uint16_t>(i);
        }
    }
    return 0;
}

void MouseDeviceWin32::Poll()
{
    if (!m_device)
    {
        return;
    }
    plat::InputElement elements[kBufferSize];
    uint32_t count = kBufferSize;
    if (!ReadData(elements, count))
    {
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const plat::InputElement& element = elements[i];
        const int32_t change = static_cast<int32_t>(element.data);
        switch (element.offset)
        {
        case plat::kMouseOffsetX:
        case plat::kMouseOffsetY:
        case plat::kMouseOffsetWheel:
        {
            AxisEvent event(m_deviceId, static_cast<int32_t>(element.offset / 4), change);
            Post(event);
            break;
        }
        default:
            if (element.offset >= plat::kMouseOffsetButton0 &&
                element.offset < plat::kMouseOffsetButton0 + kButtonCount)
            {
                const uint16_t button = static_cast<uint16_t>(element.offset - plat::kMouseOffsetButton0);
                m_buttonStates[button] = element.data & 0x80;
                ButtonEvent event(m_deviceId, button, (element.data & 0x80) != 0);
                Post(event);
            }
            break;
        }
    }
    m_lostReported = false;
}

} // namespace input
