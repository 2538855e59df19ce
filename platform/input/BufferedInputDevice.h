// Keyboard and mouse devices with buffered data, fed by the window's event pump: an acquired
// device keeps the presses, releases, motion and wheel turns it saw, in order, until the
// program reads them; focus loss takes the acquisition away and the data with it.
#pragma once

#include "platform/window/WindowTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>

union SDL_Event;

namespace plat
{

enum class InputDeviceKind
{
    Keyboard,
    Mouse,
};

// Results of device calls; the non-negative ones are successes (an overflow is a success with a
// warning: the oldest data was kept, newer data was lost).
enum class InputResult : int32_t
{
    Ok = 0,
    BufferOverflow = 1,
    NotAcquired = -1,
    InputLost = -2,
    NotForeground = -3,
    InvalidParameter = -4,
};

constexpr bool Succeeded(InputResult result)
{
    return static_cast<int32_t>(result) >= 0;
}

// One buffered element: for the keyboard the offset is the key code (KeyCodes.h); for the
// mouse one of the offsets below. Buttons carry kInputDataPressed while down; axes carry the
// signed relative change.
struct InputElement
{
    uint32_t offset = 0;
    uint32_t data = 0;
    uint32_t timeStamp = 0;
    uint32_t sequence = 0;
};

constexpr uint32_t kMouseOffsetX = 0;
constexpr uint32_t kMouseOffsetY = 4;
constexpr uint32_t kMouseOffsetWheel = 8;
constexpr uint32_t kMouseOffsetButton0 = 12;
constexpr uint32_t kMouseButtonCount = 5;
constexpr uint32_t kMouseAxisCount = 3;
constexpr uint32_t kInputDataPressed = 0x80;
// One notch of the wheel.
constexpr int32_t kWheelDelta = 120;

// A product identifier in the usual 16-byte GUID layout.
struct ProductGuid
{
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

class BufferedInputDevice
{
public:
    explicit BufferedInputDevice(InputDeviceKind kind);
    ~BufferedInputDevice();
    BufferedInputDevice(const BufferedInputDevice&) = delete;
    BufferedInputDevice& operator=(const BufferedInputDevice&) = delete;

    InputDeviceKind GetKind() const { return m_kind; }
    ProductGuid GetProductGuid() const;
    uint32_t GetButtonCount() const;
    uint32_t GetAxisCount() const;

    // The number of elements kept between reads (at least 1).
    InputResult SetBufferSize(uint32_t elements);
    // Binds the device to a window: it can be acquired only while that window has the focus.
    InputResult SetCooperativeLevel(WindowHandle window, bool exclusive);
    InputResult Acquire();
    InputResult Unacquire();
    bool IsAcquired() const { return m_acquired; }
    // Takes up to count elements, oldest first (out may be null to discard them); count
    // becomes the number taken.
    InputResult GetDeviceData(InputElement* out, uint32_t& count);
    // The keyboard's immediate state of all 256 keys (bit 7 set while down).
    InputResult GetDeviceState(uint8_t* states, size_t size) const;

    // Pump side.
    void Deliver(uint32_t offset, uint32_t data, uint32_t timeStamp);
    void LoseAcquisition(WindowHandle window);

private:
    InputDeviceKind m_kind;
    WindowHandle m_window = 0;
    bool m_exclusive = false;
    bool m_acquired = false;
    bool m_lost = false;
    bool m_overflow = false;
    uint32_t m_bufferSize = 0;
    std::deque<InputElement> m_buffer;
};

// True while the event system runs, so that devices can be fed.
bool IsInputAvailable();
// The state of every key by key code as the pump last saw it (bit 7 set while down).
void GetKeyStates(uint8_t states[256]);
bool IsKeyDown(uint8_t keyCode);
// Whether the desktop swaps the left and right buttons (it never does here).
bool AreMouseButtonsSwapped();

// Called by the window's event translation for every SDL event, and when a window loses the
// focus or the event system stops.
void DeliverInputEvent(const SDL_Event& event);
void DropInputAcquisition(WindowHandle window);
void ResetKeyStates();

} // namespace plat
