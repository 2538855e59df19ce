// What the input system needs of the game interface: its character handler, its raw-device
// handler and the key that names it as a subscriber and as the owner of a captured device.
// The game interface makes itself known with SetGameInterfaceInput; until then input runs
// without it.
#pragma once

class BaseProcessorObj;

namespace input
{

class DeviceProcessorObj;

class GameInterfaceInput
{
public:
    virtual ~GameInterfaceInput() = default;
    // The handler that receives each input::Character let through (OnCharacter).
    virtual BaseProcessorObj* GetCharacterHandler() = 0;
    // The handler of raw device input (OnRawDeviceData).
    virtual DeviceProcessorObj* GetRawDeviceHandler() = 0;
    // An identity only; never called through.
    virtual const void* GetInterfaceKey() const = 0;
};

// Not owned; null detaches it.
void SetGameInterfaceInput(GameInterfaceInput* gameInterface);
GameInterfaceInput* GetGameInterfaceInput();

} // namespace input
