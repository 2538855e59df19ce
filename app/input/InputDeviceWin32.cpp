// Acquisition, flushing, cooperative level and the buffered read shared by both devices.
#include "app/input/InputDeviceWin32.h"

#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MainWindow.h"
#include "platform/input/BufferedInputDevice.h"
#include "platform/window/Window.h"

#include <cstdio>

namespace input
{
namespace
{

std::string FormatGuid(const plat::ProductGuid& guid)
{
    char text[64];
    std::snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", guid.data1,
                  guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
                  guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

} // namespace

InputDeviceWin32::InputDeviceWin32(int32_t deviceId, std::unique_ptr<plat::BufferedInputDevice> device)
    : InputDevice(deviceId, 0, 0), m_device(std::move(device))
{
    if (m_device)
    {
        m_guidText = FormatGuid(m_device->GetProductGuid());
    }
}

InputDeviceWin32::~InputDeviceWin32() = default;

void InputDeviceWin32::Post(Event& event)
{
    if (EventProcessor* processor = GetInputEventProcessor())
    {
        processor->Dispatch(event);
    }
}

bool InputDeviceWin32::Acquire()
{
    if (!m_device)
    {
        return false;
    }
    // The flag follows the platform's answer, so that a failed attempt after a loss does not
    // announce an acquisition.
    m_acquired = plat::Succeeded(m_device->Acquire());
    if (m_acquired)
    {
        DeviceAcquiredEvent event(m_deviceId);
        Post(event);
    }
    return m_acquired;
}

bool InputDeviceWin32::Unacquire()
{
    if (!m_device)
    {
        return false;
    }
    if (plat::Succeeded(m_device->Unacquire()))
    {
        m_acquired = false;
    }
    return m_acquired;
}

void InputDeviceWin32::Flush()
{
    if (m_device)
    {
        uint32_t count = 32;
        m_device->GetDeviceData(nullptr, count);
    }
}

bool InputDeviceWin32::SetCooperativeLevel(int mode)
{
    const WindowHandle window = GetMainWindow();
    if (!m_device || window == 0)
    {
        return false;
    }
    Unacquire();
    return plat::Succeeded(m_device->SetCooperativeLevel(window, mode == 1));
}

bool InputDeviceWin32::ReadData(plat::InputElement* elements, uint32_t& count)
{
    const uint32_t capacity = count;
    plat::InputResult result = m_device->GetDeviceData(elements, count);
    const auto isLoss = [](plat::InputResult r)
    { return r == plat::InputResult::NotAcquired || r == plat::InputResult::InputLost; };
    if (isLoss(result) && GetMainWindow() != 0 && plat::GetForegroundWindow() == GetMainWindow())
    {
        Acquire();
        count = capacity;
        result = m_device->GetDeviceData(elements, count);
    }
    if (plat::Succeeded(result))
    {
        return true;
    }
    count = 0;
    if (isLoss(result) && GetInputEventProcessor() != nullptr && !m_lostReported)
    {
        DeviceLostEvent event(m_deviceId);
        Post(event);
        m_lostReported = true;
    }
    return false;
}

} // namespace input
