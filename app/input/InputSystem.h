// The input system: its event processor, the action mapper and the two devices, made by
// InitInput at start-up and updated once per main-loop pass; the main window's input hook that
// turns key and character messages into character events and re-acquires the devices; and the
// registration functions through which the UI, the hotbar and the global actions take actions,
// characters and raw device input.
#pragma once

#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class BaseProcessorObj;
class EventProcessor;

namespace input
{
class ActionMapper;
class InputDevice;
class KeyboardDeviceWin32;
class MouseDeviceWin32;
} // namespace input

// Creates the input event processor and the action mapper, then the devices, then the
// modifier-key table. A second call starts over.
void InitInput();
// Polls every device in creation order, then the mapper's frame update.
void UpdateInput(uint32_t elapsedMs);
// Deletes the processor, the mapper and the devices and removes the window hook. The client's
// shutdown does not call it: the input objects live as long as the process.
void ShutdownInput();

// Creates the keyboard and the mouse over the platform's devices and adds the window hook.
void CreateInputDevices();
// Removes the hook and deletes the devices.
void ReleaseInputDevices();

// The name of a control of the device with that id; empty when no device has the id.
std::u16string GetInputButtonName(int32_t deviceId, uint16_t code);

// The main window's hook for the input system.
void InputWindowHook(WindowHandle window, uint32_t message, WParam wParam, LParam lParam, LResult* result,
                     uint8_t* handled);

EventProcessor* GetInputEventProcessor();
input::ActionMapper* GetActionMapper();
const std::vector<input::InputDevice*>& GetInputDevices();
input::KeyboardDeviceWin32* GetKeyboardDevice();
input::MouseDeviceWin32* GetMouseDevice();

// Registers a handler for the action (event 0x20000 + action id) under the callback as its
// subscriber key; its HandleEvent receives the input::Action. False without an input system,
// for a null callback, or when the callback holds that action already. With owned, the input
// system takes the handler in every case: it is deleted when its registration goes, or at once
// when the registration fails.
bool InputRegisterAction(uint16_t actionId, const void* callback, BaseProcessorObj* handler, bool owned);
bool InputUnregisterAction(uint16_t actionId, const void* callback);
// The game interface's character handler on event 0x30001, and its raw handler for a device.
bool RegisterCharacterHandler();
bool RegisterRawDeviceHandler(int32_t deviceId);
// The game interface takes a device: other action handlers stop receiving its actions.
bool CaptureDevice(int32_t deviceId);
void ReleaseDevice(int32_t deviceId);
// The key that owns a captured device; null when the device is free.
const void* GetDeviceCaptureOwner(int32_t deviceId);
