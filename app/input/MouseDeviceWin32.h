// The mouse (device 2): button names, and the per-frame poll that posts an axis event per
// motion or wheel element and a button event per button change.
#pragma once

#include "app/input/InputDeviceWin32.h"

namespace input
{

class MouseDeviceWin32 : public InputDeviceWin32
{
public:
    static constexpr uint32_t kBufferSize = 64;
    static constexpr uint16_t kButtonCount = 5;

    explicit MouseDeviceWin32(std::unique_ptr<plat::BufferedInputDevice> device);

    std::u16string GetButtonName(uint16_t code) const override;
    // The first button whose name occurs within the text.
    uint16_t GetButtonByName(const std::u16string& name) const override;
    void Poll() override;

    bool IsButtonDown(uint16_t button) const
    {
        return button < kButtonCount && (m_buttonStates[button] & 0x80) != 0;
    }
    bool AreButtonsSwapped() const { return m_buttonsSwapped; }

private:
    uint32_t m_buttonStates[kButtonCount] = {};
    bool m_buttonsSwapped = false;
};

} // namespace input
