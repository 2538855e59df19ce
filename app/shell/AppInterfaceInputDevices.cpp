// The input devices, their subscriptions and the key bindings as the game interface uses them.
#include "app/shell/AppInterfaceInputDevices.h"

#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"
#include "app/input/KeyBindingText.h"
#include "app/input/KeyBindings.h"
#include "app/shell/EventProcessor.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"

namespace
{
// The input system's lost devices in the interface's own event type.
class DeviceLostAdapter final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        const auto* lost = dynamic_cast<const input::DeviceLostEvent*>(&event);
        if (lost == nullptr || m_handler == nullptr)
            return;
        qm_interface::InterfaceDeviceLostEvent translated(lost->deviceId);
        m_handler->HandleEvent(translated);
    }
    BaseProcessorObj* m_handler = nullptr;
};

KeyBinding ToKeyBinding(const qm_interface::KeyRecord& record)
{
    KeyBinding binding;
    binding.device = static_cast<uint32_t>(record.device);
    binding.keyCount = record.count;
    for (uint8_t i = 0; i < record.count && i < 4; ++i)
        binding.keys[i] = record.codes[i];
    return binding;
}

class AppInterfaceInputDevices final : public qm_interface::IInterfaceInputDevices
{
public:
    bool HasActionMapper() override { return GetActionMapper() != nullptr; }
    bool RegisterCharacterHandler() override { return ::RegisterCharacterHandler(); }
    bool RegisterRawDeviceHandler(int32_t deviceId) override { return ::RegisterRawDeviceHandler(deviceId); }
    bool SubscribeDeviceLost(uint32_t eventId, BaseProcessorObj* handler) override
    {
        EventProcessor* processor = GetInputEventProcessor();
        m_deviceLost.m_handler = handler;
        return processor != nullptr &&
               processor->AddHandler(qm_interface::GetInterfaceOwnerTag(), eventId, &m_deviceLost);
    }
    bool CaptureDevice(int32_t deviceId) override { return ::CaptureDevice(deviceId); }
    void ReleaseDevice(int32_t deviceId) override { ::ReleaseDevice(deviceId); }

    void ApplyKeyBindings() override { ::ApplyKeyBindings(); }
    void ResetDefaultKeyBindings(bool legacy) override { PushDefaultKeyBindings(legacy); }
    void ReadKeyBindingsBack() override { ApplyKeyBindingsFromScript(); }
    void GetKeyRecordTexts(const qm_interface::KeyRecord& record, std::u16string& text,
                           std::u16string& shortText) override
    {
        const KeyBinding binding = ToKeyBinding(record);
        text = input::KeyBindingToText(binding);
        shortText = input::KeyBindingToShortText(binding);
    }
    void FindBindingConflict(const qm_interface::KeyRecord& record, bool recordingSettings, int32_t& hotbarId,
                             int32_t& itemIndex, int32_t& type) override
    {
        hotbarId = 0;
        itemIndex = 0;
        type = 0;
        // Recorded for a hotbar, only the hotbars' bindings conflict; in the settings, all.
        FindKeyBindingOwner(ToKeyBinding(record), !recordingSettings, hotbarId, itemIndex, type);
    }

private:
    DeviceLostAdapter m_deviceLost;
};

AppInterfaceInputDevices s_interfaceInputDevices;
} // namespace

void InstallAppInterfaceInputDevices()
{
    ServiceSlot<qm_interface::IInterfaceInputDevices>::Install(&s_interfaceInputDevices);
}

void RemoveAppInterfaceInputDevices()
{
    ServiceSlot<qm_interface::IInterfaceInputDevices>::Remove(&s_interfaceInputDevices);
}
