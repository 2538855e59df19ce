// A device over the platform's buffered input: acquisition with the window's focus, the
// cooperative level, flushing, and the loss report that a poll makes once.
#pragma once

#include "app/input/InputDevice.h"

#include <memory>
#include <string>

class Event;

namespace plat
{
class BufferedInputDevice;
struct InputElement;
} // namespace plat

namespace input
{

class InputDeviceWin32 : public InputDevice
{
public:
    // The device may be null when its creation failed; it then does nothing and reports false.
    InputDeviceWin32(int32_t deviceId, std::unique_ptr<plat::BufferedInputDevice> device);
    ~InputDeviceWin32() override;

    // Acquires the device; posts DeviceAcquiredEvent whenever it is acquired afterwards.
    virtual bool Acquire();
    virtual bool Unacquire();
    // Reads and discards up to 32 buffered elements.
    virtual void Flush();
    // 1: exclusive and foreground; otherwise non-exclusive and foreground. Needs the main window.
    virtual bool SetCooperativeLevel(int mode);

    bool HasDevice() const { return m_device != nullptr; }
    bool IsAcquired() const { return m_acquired; }
    const std::string& GetGuidText() const { return m_guidText; }
    bool IsLostReported() const { return m_lostReported; }
    plat::BufferedInputDevice* GetPlatformDevice() const { return m_device.get(); }

protected:
    // Reads up to count elements, re-acquiring once when the device was lost while the main
    // window is in the foreground; reports a loss once. False when nothing could be read.
    bool ReadData(plat::InputElement* elements, uint32_t& count);
    // Posts on the input event processor, when it exists.
    static void Post(Event& event);

    std::unique_ptr<plat::BufferedInputDevice> m_device;
    std::string m_guidText;
    bool m_acquired = false;
    bool m_lostReported = false;
};

} // namespace input
