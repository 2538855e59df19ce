// Buffered keyboard and mouse devices over the SDL event stream.
#include "platform/input/BufferedInputDevice.h"

#include "platform/input/KeyCodes.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace plat
{
namespace
{

struct InputState
{
    std::vector<BufferedInputDevice*> devices;
    std::array<uint8_t, 256> keys{};
    uint32_t sequence = 0;
};

// Never destroyed: devices owned by other globals may still unregister at exit.
InputState& State()
{
    static InputState* state = new InputState;
    return *state;
}

uint32_t SignedData(int32_t value)
{
    return static_cast<uint32_t>(value);
}

void DeliverTo(InputDeviceKind kind, uint32_t offset, uint32_t data, uint32_t timeStamp)
{
    for (BufferedInputDevice* device : State().devices)
    {
        if (device->GetKind() == kind)
        {
            device->Deliver(offset, data, timeStamp);
        }
    }
}

void DeliverKey(const SDL_KeyboardEvent& key)
{
    const uint8_t code = KeyCodeFromScancode(key.keysym.scancode);
    if (code == 0)
    {
        return;
    }
    const bool down = key.type == SDL_KEYDOWN;
    State().keys[code] = down ? kInputDataPressed : 0;
    // Held keys repeat as messages, never as device data.
    if (key.repeat == 0)
    {
        DeliverTo(InputDeviceKind::Keyboard, code, down ? kInputDataPressed : 0, key.timestamp);
    }
}

void DeliverButton(const SDL_MouseButtonEvent& button)
{
    uint32_t index = 0;
    switch (button.button)
    {
    case SDL_BUTTON_LEFT:
        index = 0;
        break;
    case SDL_BUTTON_RIGHT:
        index = 1;
        break;
    case SDL_BUTTON_MIDDLE:
        index = 2;
        break;
    case SDL_BUTTON_X1:
        index = 3;
        break;
    case SDL_BUTTON_X2:
        index = 4;
        break;
    default:
        return;
    }
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    DeliverTo(InputDeviceKind::Mouse, kMouseOffsetButton0 + index, down ? kInputDataPressed : 0,
              button.timestamp);
}

} // namespace

BufferedInputDevice::BufferedInputDevice(InputDeviceKind kind) : m_kind(kind)
{
    State().devices.push_back(this);
}

BufferedInputDevice::~BufferedInputDevice()
{
    std::erase(State().devices, this);
}

ProductGuid BufferedInputDevice::GetProductGuid() const
{
    // Our own fixed identifiers, one per device kind.
    ProductGuid guid;
    guid.data1 = m_kind == InputDeviceKind::Keyboard ? 0x51D1B001u : 0x51D1B002u;
    guid.data2 = 0x0001;
    guid.data3 = 0x0002;
    const uint8_t tail[8] = {'Q', 'M', 'I', 'N', 'P', 'U', 'T', static_cast<uint8_t>(m_kind)};
    std::memcpy(guid.data4, tail, sizeof(tail));
    return guid;
}

uint32_t BufferedInputDevice::GetButtonCount() const
{
    return m_kind == InputDeviceKind::Keyboard ? 256u : kMouseButtonCount;
}

uint32_t BufferedInputDevice::GetAxisCount() const
{
    return m_kind == InputDeviceKind::Keyboard ? 0u : kMouseAxisCount;
}

InputResult BufferedInputDevice::SetBufferSize(uint32_t elements)
{
    if (elements == 0)
    {
        return InputResult::InvalidParameter;
    }
    m_bufferSize = elements;
    while (m_buffer.size() > m_bufferSize)
    {
        m_buffer.pop_back();
    }
    return InputResult::Ok;
}

InputResult BufferedInputDevice::SetCooperativeLevel(WindowHandle window, bool exclusive)
{
    if (!IsWindow(window))
    {
        return InputResult::InvalidParameter;
    }
    m_window = window;
    m_exclusive = exclusive;
    return InputResult::Ok;
}

InputResult BufferedInputDevice::Acquire()
{
    if (m_acquired)
    {
        return InputResult::Ok;
    }
    if (m_window == 0 || GetForegroundWindow() != m_window)
    {
        return InputResult::NotForeground;
    }
    m_acquired = true;
    m_lost = false;
    m_overflow = false;
    m_buffer.clear();
    return InputResult::Ok;
}

InputResult BufferedInputDevice::Unacquire()
{
    if (!m_acquired)
    {
        return InputResult::NotAcquired;
    }
    m_acquired = false;
    m_buffer.clear();
    return InputResult::Ok;
}

InputResult BufferedInputDevice::GetDeviceData(InputElement* out, uint32_t& count)
{
    if (!m_acquired)
    {
        count = 0;
        if (m_lost)
        {
            // The loss is reported once; after that the device is simply not acquired.
            m_lost = false;
            return InputResult::InputLost;
        }
        return InputResult::NotAcquired;
    }
    const uint32_t taken = std::min<uint32_t>(count, static_cast<uint32_t>(m_buffer.size()));
    for (uint32_t i = 0; i < taken; ++i)
    {
        if (out != nullptr)
        {
            out[i] = m_buffer.front();
        }
        m_buffer.pop_front();
    }
    count = taken;
    const bool overflow = m_overflow;
    m_overflow = false;
    return overflow ? InputResult::BufferOverflow : InputResult::Ok;
}

InputResult BufferedInputDevice::GetDeviceState(uint8_t* states, size_t size) const
{
    if (m_kind != InputDeviceKind::Keyboard || states == nullptr || size < 256)
    {
        return InputResult::InvalidParameter;
    }
    if (!m_acquired)
    {
        return InputResult::NotAcquired;
    }
    GetKeyStates(states);
    return InputResult::Ok;
}

void BufferedInputDevice::Deliver(uint32_t offset, uint32_t data, uint32_t timeStamp)
{
    if (!m_acquired)
    {
        return;
    }
    if (m_buffer.size() >= m_bufferSize)
    {
        m_overflow = true;
        return;
    }
    m_buffer.push_back(InputElement{offset, data, timeStamp, ++State().sequence});
}

void BufferedInputDevice::LoseAcquisition(WindowHandle window)
{
    if (m_acquired && (window == 0 || window == m_window))
    {
        m_acquired = false;
        m_lost = true;
        m_buffer.clear();
    }
}

bool IsInputAvailable()
{
    return SDL_WasInit(SDL_INIT_EVENTS) != 0;
}

void GetKeyStates(uint8_t states[256])
{
    std::memcpy(states, State().keys.data(), 256);
}

bool IsKeyDown(uint8_t keyCode)
{
    return (State().keys[keyCode] & kInputDataPressed) != 0;
}

bool AreMouseButtonsSwapped()
{
    return false;
}

void DeliverInputEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        DeliverKey(event.key);
        break;
    case SDL_MOUSEMOTION:
        // Each axis that moved is one element, as the mouse reports them.
        if (event.motion.xrel != 0)
        {
            DeliverTo(InputDeviceKind::Mouse, kMouseOffsetX, SignedData(event.motion.xrel),
                      event.motion.timestamp);
        }
        if (event.motion.yrel != 0)
        {
            DeliverTo(InputDeviceKind::Mouse, kMouseOffsetY, SignedData(event.motion.yrel),
                      event.motion.timestamp);
        }
        break;
    case SDL_MOUSEWHEEL:
    {
        // Bounded so that the scaled value cannot overflow.
        constexpr int32_t kMaxNotches = INT32_MAX / kWheelDelta;
        int32_t notches = std::clamp(event.wheel.y, -kMaxNotches, kMaxNotches);
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        {
            notches = -notches;
        }
        if (notches != 0)
        {
            DeliverTo(InputDeviceKind::Mouse, kMouseOffsetWheel, SignedData(notches * kWheelDelta),
                      event.wheel.timestamp);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        DeliverButton(event.button);
        break;
    default:
        break;
    }
}

void DropInputAcquisition(WindowHandle window)
{
    for (BufferedInputDevice* device : State().devices)
    {
        device->LoseAcquisition(window);
    }
}

void ResetKeyStates()
{
    State().keys.fill(0);
}

} // namespace plat
