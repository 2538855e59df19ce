// The action mapper: turns the input processor's raw device events into numbered actions.
// A binding ties an action to a chord of one to five buttons with a mode (0 fire on the press
// with exactly the chord's modifiers, 1 fire on the release, 2 fire on both); when a chord
// fires, the mapper posts a BroadcastAction with the id 0x20000 | action id. Raw handlers of a
// device see its input first and can consume it. The mapper also tracks the six modifier keys.
#pragma once

#include "app/input/TimeSampler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class EventProcessor;

namespace input
{

class Action;
class AxisEvent;
class ButtonEvent;
class DeviceAcquiredEvent;
class DeviceLostEvent;
class DeviceProcessorObj;

constexpr uint8_t kMaxChordButtons = 5;
constexpr uint16_t kAxisCodeFlag = 0x1000;
constexpr uint8_t kSlotActiveBit = 0x80;

constexpr uint32_t MakeInputKey(int32_t deviceId, uint16_t code)
{
    return (static_cast<uint32_t>(deviceId) << 16) | code;
}

// A chord of one to five buttons bound to an action.
struct ButtonBinding
{
    uint16_t actionId = 0;
    int32_t deviceIds[kMaxChordButtons] = {};
    uint16_t codes[kMaxChordButtons] = {};
    uint8_t count = 0;
    int32_t mode = 0;
    uint8_t ordered = 1;
};

// One action id that was asked for.
struct ActionSlot
{
    // Bits 0-6: the chord buttons down; bit 7 while the chord is active.
    uint8_t state = 0;
    uint8_t chordMask = 0;
    int32_t mode = 0;
    uint8_t ordered = 0;
    float axisMinimum = 0.0f;
    float axisMaximum = 0.0f;
    float axisValue = 0.0f;
    float axisMidpoint = 0.0f;
    int32_t rangeMode = 0;
    uint32_t timeOfLastEvent = 0;
    uint8_t inUse = 0;
    int32_t handlerCount = 0;
};

// One input as the mapping sees it.
struct InputRecord
{
    int32_t values[4] = {0, 0, 0, 0};
    uint8_t pressed = 0;
    uint8_t isButton = 0;
    uint16_t code = 0;
    uint32_t modifiers = 0;
};

class ActionMapper
{
public:
    class InputProcessor
    {
    public:
        InputProcessor(uint32_t slotIndex, uint16_t actionId) : m_slotIndex(slotIndex), m_actionId(actionId)
        {
        }
        virtual ~InputProcessor() = default;
        InputProcessor(const InputProcessor&) = delete;
        InputProcessor& operator=(const InputProcessor&) = delete;

        // True: post the action written into action.
        virtual bool ProcessInput(const InputRecord& /*record*/, float /*seconds*/, ActionSlot& /*slot*/,
                                  Action& /*action*/)
        {
            return false;
        }
        virtual bool ReleaseOnDeviceLost(ActionSlot& /*slot*/, Action& /*action*/) { return false; }

        uint32_t GetSlotIndex() const { return m_slotIndex; }
        uint16_t GetActionId() const { return m_actionId; }

    protected:
        uint32_t m_slotIndex;
        uint16_t m_actionId;
    };

    // Subscribes to the four raw device events of the processor.
    explicit ActionMapper(EventProcessor* processor);
    ~ActionMapper();
    ActionMapper(const ActionMapper&) = delete;
    ActionMapper& operator=(const ActionMapper&) = delete;

    // The slot of an action, made on first request.
    uint32_t GetActionSlot(uint16_t actionId);
    ActionSlot* GetSlot(uint32_t index);
    // Null when the action has no slot yet.
    ActionSlot* FindSlot(uint16_t actionId);
    // False (and nothing changed) when the count is not 1 to 5.
    bool AddButtonBinding(const ButtonBinding& binding);
    // Drops every binding; the action slots stay, with their chords released.
    void RemoveAllBindings();
    void UpdateActions(uint16_t elapsedMs);

    // Adds a raw handler for a device unless one with that key is there already.
    bool AddRawHandler(int32_t deviceId, DeviceProcessorObj* handler, const void* key, bool owned);
    bool HasRawHandler(int32_t deviceId, const void* key) const;

    void AddModifierKey(uint16_t code, uint8_t bit);
    uint8_t GetModifierBit(uint16_t code) const;
    uint8_t GetModifierMask() const { return m_modifierMask; }

    uint32_t GetTotalTime() const { return m_totalTime; }
    float GetAverageFrameSeconds() const { return m_sampler.GetAverage(); }
    size_t GetSlotCapacity() const { return m_slots.size(); }

    void OnButtonEvent(const ButtonEvent& event);
    void OnAxisEvent(const AxisEvent& event);
    void OnDeviceLost(const DeviceLostEvent& event);
    void OnDeviceAcquired(const DeviceAcquiredEvent& event);

private:
    struct RawHandlerEntry
    {
        DeviceProcessorObj* handler;
        const void* key;
        bool owned;
    };

    void MapInput(uint32_t inputKey, InputRecord record);
    void Post(Action& action, int32_t deviceId);

    EventProcessor* m_processor;
    uint32_t m_totalTime = 0;
    std::multimap<uint32_t, std::unique_ptr<InputProcessor>> m_processors;
    std::multimap<int32_t, RawHandlerEntry> m_rawHandlers;
    std::map<uint16_t, uint32_t> m_actionSlots;
    std::vector<ActionSlot> m_slots;
    TimeSampler<float> m_sampler;
    // Processors that want a call every frame; none of the button processors joins it.
    std::vector<InputProcessor*> m_activeProcessors;
    std::map<uint16_t, uint8_t> m_modifierKeys;
    uint8_t m_modifierMask = 0;
};

} // namespace input
