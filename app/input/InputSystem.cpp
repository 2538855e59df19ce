// The input system's globals, its start, frame update and end, the window hook, and the
// registration and capture functions.
#include "app/input/InputSystem.h"

#include "app/input/ActionMapper.h"
#include "app/input/DeviceProcessorObj.h"
#include "app/input/GameInterfaceInput.h"
#include "app/input/InputDispatch.h"
#include "app/input/InputEvents.h"
#include "app/input/KeyboardDeviceWin32.h"
#include "app/input/MouseDeviceWin32.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MainWindow.h"
#include "platform/input/BufferedInputDevice.h"
#include "ui/widgets/InputMethod.h"

#include <map>
#include <memory>

namespace
{

struct ModifierKey
{
    uint16_t code;
    uint8_t bit;
};

constexpr ModifierKey kModifierKeys[] = {
    {0x9D, 1},  // Right Control
    {0x1D, 2},  // Left Control
    {0x36, 4},  // Right Shift
    {0x2A, 8},  // Left Shift
    {0xB8, 16}, // Right Alt
    {0x38, 32}, // Left Alt
};

// Members are destroyed in reverse order: the devices first, then the mapper (which leaves
// the processor), then the processor with the dispatch objects it owns.
struct InputGlobals
{
    std::unique_ptr<EventProcessor> processor;
    std::unique_ptr<input::ActionMapper> mapper;
    std::vector<std::unique_ptr<input::InputDevice>> ownedDevices;
    std::vector<input::InputDevice*> devices;
    input::KeyboardDeviceWin32* keyboard = nullptr;
    input::MouseDeviceWin32* mouse = nullptr;
    std::map<int32_t, const void*> captures;
    bool initialised = false;
};

InputGlobals& Globals()
{
    static InputGlobals globals;
    return globals;
}

input::GameInterfaceInput*& GameInterfaceSlot()
{
    static input::GameInterfaceInput* gameInterface = nullptr;
    return gameInterface;
}

const void* GameInterfaceKey()
{
    input::GameInterfaceInput* gameInterface = GameInterfaceSlot();
    return gameInterface != nullptr ? gameInterface->GetInterfaceKey() : nullptr;
}

// The creation steps of one device; a failing step skips the rest.
template <typename Device>
Device* CreateDevice(plat::InputDeviceKind kind, uint32_t bufferSize, bool available)
{
    std::unique_ptr<plat::BufferedInputDevice> platformDevice;
    if (available)
    {
        platformDevice = std::make_unique<plat::BufferedInputDevice>(kind);
    }
    const bool buffered = platformDevice && plat::Succeeded(platformDevice->SetBufferSize(bufferSize));
    auto device = std::make_unique<Device>(std::move(platformDevice));
    if (buffered && device->SetCooperativeLevel(0))
    {
        device->Acquire();
    }
    Device* raw = device.get();
    Globals().ownedDevices.push_back(std::move(device));
    Globals().devices.push_back(raw);
    return raw;
}

void PostCharacter(bool navigation, char16_t character)
{
    if (EventProcessor* processor = GetInputEventProcessor())
    {
        input::BroadcastCharacter event(input::Character(navigation, character));
        processor->Dispatch(event);
    }
}

void AcquireAndFlush(input::InputDeviceWin32* device)
{
    if (device != nullptr)
    {
        device->Acquire();
        device->Flush();
    }
}

} // namespace

namespace input
{

void SetGameInterfaceInput(GameInterfaceInput* gameInterface)
{
    GameInterfaceSlot() = gameInterface;
}

GameInterfaceInput* GetGameInterfaceInput()
{
    return GameInterfaceSlot();
}

} // namespace input

void InitInput()
{
    if (Globals().initialised)
    {
        ShutdownInput();
    }
    InputGlobals& globals = Globals();
    globals.initialised = true;
    globals.processor = std::make_unique<EventProcessor>();
    globals.mapper = std::make_unique<input::ActionMapper>(globals.processor.get());
    CreateInputDevices();
    for (const ModifierKey& key : kModifierKeys)
    {
        globals.mapper->AddModifierKey(key.code, key.bit);
    }
}

void UpdateInput(uint32_t elapsedMs)
{
    InputGlobals& globals = Globals();
    // A device's poll may post into handlers that change the list; walk a copy.
    const std::vector<input::InputDevice*> devices = globals.devices;
    for (input::InputDevice* device : devices)
    {
        device->Poll();
    }
    if (globals.mapper)
    {
        // The mapper counts in 16 bits: a pass of 65.536 s or more wraps.
        globals.mapper->UpdateActions(static_cast<uint16_t>(elapsedMs));
    }
}

void ShutdownInput()
{
    InputGlobals& globals = Globals();
    globals.mapper.reset();
    globals.processor.reset();
    ReleaseInputDevices();
    globals.captures.clear();
    globals.initialised = false;
}

void CreateInputDevices()
{
    InputGlobals& globals = Globals();
    const bool available = plat::IsInputAvailable();
    globals.keyboard = CreateDevice<input::KeyboardDeviceWin32>(
        plat::InputDeviceKind::Keyboard, input::KeyboardDeviceWin32::kBufferSize, available);
    globals.mouse = CreateDevice<input::MouseDeviceWin32>(plat::InputDeviceKind::Mouse,
                                                          input::MouseDeviceWin32::kBufferSize, available);
    // Characters come through the hook even without devices.
    AddWindowHook(InputWindowHook);
    // The input method's compositions reach the focused edit box.
    AddWindowHook(CorvUi::InputMethodWindowHook);
}

void ReleaseInputDevices()
{
    InputGlobals& globals = Globals();
    RemoveWindowHook(CorvUi::InputMethodWindowHook);
    RemoveWindowHook(InputWindowHook);
    globals.devices.clear();
    globals.keyboard = nullptr;
    globals.mouse = nullptr;
    globals.ownedDevices.clear();
}

std::u16string GetInputButtonName(int32_t deviceId, uint16_t code)
{
    for (const input::InputDevice* device : Globals().devices)
    {
        if (device->GetDeviceId() == deviceId)
        {
            return device->GetButtonName(code);
        }
    }
    return {};
}

void InputWindowHook(WindowHandle /*window*/, uint32_t message, WParam wParam, LParam /*lParam*/,
                     LResult* result, uint8_t* handled)
{
    *handled = 0;
    switch (message)
    {
    case WM_ACTIVATE:
        if (LowWord(wParam) != WA_INACTIVE)
        {
            AcquireAndFlush(Globals().keyboard);
            AcquireAndFlush(Globals().mouse);
        }
        break;
    case WM_KEYDOWN:
        if ((wParam >= VK_PRIOR && wParam <= VK_DOWN) || wParam == VK_INSERT || wParam == VK_DELETE)
        {
            PostCharacter(true, static_cast<char16_t>(wParam));
        }
        break;
    case WM_CHAR:
        // The window delivers one UTF-16 unit per message, a double-byte character of the
        // keyboard's code page included, so every message is one character as it stands.
        PostCharacter(false, static_cast<char16_t>(LowWord(wParam)));
        break;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
        // Keeps the system's own Alt-key handling (Alt+F4 closing the window) from running.
        *result = 0;
        *handled = 1;
        break;
    default:
        break;
    }
}

EventProcessor* GetInputEventProcessor()
{
    return Globals().processor.get();
}

input::ActionMapper* GetActionMapper()
{
    return Globals().mapper.get();
}

const std::vector<input::InputDevice*>& GetInputDevices()
{
    return Globals().devices;
}

input::KeyboardDeviceWin32* GetKeyboardDevice()
{
    return Globals().keyboard;
}

input::MouseDeviceWin32* GetMouseDevice()
{
    return Globals().mouse;
}

bool InputRegisterAction(uint16_t actionId, const void* callback, BaseProcessorObj* handler, bool owned)
{
    std::shared_ptr<BaseProcessorObj> shared =
        owned ? std::shared_ptr<BaseProcessorObj>(handler) : input::BorrowHandler(handler);
    InputGlobals& globals = Globals();
    const uint32_t eventId = input::BroadcastActionId(actionId);
    if (!globals.processor || callback == nullptr || globals.processor->HasHandler(eventId, callback))
    {
        return false;
    }
    if (!globals.processor->AddOwnedHandler(
            callback, eventId,
            std::make_unique<input::DispatchActionObj>(actionId, std::move(shared), callback)))
    {
        return false;
    }
    if (globals.mapper)
    {
        globals.mapper->GetSlot(globals.mapper->GetActionSlot(actionId))->handlerCount += 1;
    }
    return true;
}

bool InputUnregisterAction(uint16_t actionId, const void* callback)
{
    InputGlobals& globals = Globals();
    if (!globals.processor || !globals.processor->RemoveHandler(input::BroadcastActionId(actionId), callback))
    {
        return false;
    }
    if (globals.mapper)
    {
        globals.mapper->GetSlot(globals.mapper->GetActionSlot(actionId))->handlerCount -= 1;
    }
    return true;
}

bool RegisterCharacterHandler()
{
    InputGlobals& globals = Globals();
    input::GameInterfaceInput* gameInterface = GameInterfaceSlot();
    if (!globals.processor || gameInterface == nullptr)
    {
        return false;
    }
    const void* key = gameInterface->GetInterfaceKey();
    const uint32_t eventId = input::BroadcastCharacter::kId;
    if (key == nullptr || globals.processor->HasHandler(eventId, key))
    {
        return false;
    }
    return globals.processor->AddOwnedHandler(
        key, eventId,
        std::make_unique<input::DispatchCharacterObj>(
            input::BorrowHandler(gameInterface->GetCharacterHandler()), key));
}

bool RegisterRawDeviceHandler(int32_t deviceId)
{
    InputGlobals& globals = Globals();
    input::GameInterfaceInput* gameInterface = GameInterfaceSlot();
    if (!globals.mapper || gameInterface == nullptr || gameInterface->GetInterfaceKey() == nullptr)
    {
        return false;
    }
    return globals.mapper->AddRawHandler(deviceId, gameInterface->GetRawDeviceHandler(),
                                         gameInterface->GetInterfaceKey(), false);
}

bool CaptureDevice(int32_t deviceId)
{
    const void* key = GameInterfaceKey();
    if (key == nullptr)
    {
        return false;
    }
    auto& captures = Globals().captures;
    const auto found = captures.find(deviceId);
    if (found == captures.end())
    {
        captures.emplace(deviceId, key);
        return true;
    }
    return found->second == key;
}

void ReleaseDevice(int32_t deviceId)
{
    auto& captures = Globals().captures;
    const auto found = captures.find(deviceId);
    if (found != captures.end() && found->second == GameInterfaceKey())
    {
        captures.erase(found);
    }
}

const void* GetDeviceCaptureOwner(int32_t deviceId)
{
    const auto& captures = Globals().captures;
    const auto found = captures.find(deviceId);
    return found != captures.end() ? found->second : nullptr;
}
