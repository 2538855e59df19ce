// Keyboard polling, names and acquire resynchronisation.
#include "app/input/KeyboardDeviceWin32.h"

#include "app/input/InputEvents.h"
#include "app/input/KeyNames.h"
#include "platform/input/BufferedInputDevice.h"

namespace input
{

KeyboardDeviceWin32::KeyboardDeviceWin32(std::unique_ptr<plat::BufferedInputDevice> device)
    : InputDeviceWin32(kKeyboardDeviceId, std::move(device))
{
    m_buttonCount = 256;
    for (const KeyName& entry : GetKeyNameTable())
    {
        m_keyNames.emplace(entry.code, entry.name);
    }
}

std::u16string KeyboardDeviceWin32::GetButtonName(uint16_t code) const
{
    const auto it = m_keyNames.find(code);
    return it != m_keyNames.end() ? it->second : std::u16string();
}

uint16_t KeyboardDeviceWin32::GetButtonByName(const std::u16string& name) const
{
    for (const auto& [code, keyName] : m_keyNames)
    {
        if (keyName == name)
        {
            return code;
        }
    }
    return 0;
}

void KeyboardDeviceWin32::Poll()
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
        const uint8_t code = static_cast<uint8_t>(elements[i].offset);
        const uint8_t state = static_cast<uint8_t>(elements[i].data & 0x80);
        m_keyStates[code] = state;
        ButtonEvent event(m_deviceId, code, state != 0);
        Post(event);
    }
    m_lostReported = false;
}

bool KeyboardDeviceWin32::Acquire()
{
    InputDeviceWin32::Acquire();
    if (!m_acquired)
    {
        return false;
    }
    uint8_t states[256];
    if (plat::Succeeded(m_device->GetDeviceState(states, sizeof(states))))
    {
        for (size_t code = 0; code < 256; ++code)
        {
            const uint8_t now = states[code] & 0x80;
            if (!m_firstAcquire && now != (m_keyStates[code] & 0x80))
            {
                ButtonEvent event(m_deviceId, static_cast<uint16_t>(code), now != 0);
                Post(event);
            }
            m_keyStates[code] = now;
        }
        m_firstAcquire = false;
    }
    return m_acquired;
}

} // namespace input
