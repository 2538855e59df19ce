// The keyboard (device 1): key states, key names, the per-frame poll that posts one button
// event per buffered key change, and the resynchronisation of the key states on acquiring.
#pragma once

#include "app/input/InputDeviceWin32.h"

#include <array>
#include <map>

namespace input
{

class KeyboardDeviceWin32 : public InputDeviceWin32
{
public:
    static constexpr uint32_t kBufferSize = 32;

    explicit KeyboardDeviceWin32(std::unique_ptr<plat::BufferedInputDevice> device);

    std::u16string GetButtonName(uint16_t code) const override;
    uint16_t GetButtonByName(const std::u16string& name) const override;
    void Poll() override;
    // Also reads all key states: the first time they are copied, later every difference is
    // posted as a press or release, delivering what happened while input was away.
    bool Acquire() override;

    bool IsKeyDown(uint8_t code) const { return (m_keyStates[code] & 0x80) != 0; }

private:
    std::array<uint8_t, 256> m_keyStates{};
    bool m_firstAcquire = true;
    std::map<uint16_t, std::u16string> m_keyNames;
};

} // namespace input
