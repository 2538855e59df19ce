// Chord matching, raw handlers, device loss and the modifier keys.
#include "app/input/ActionMapper.h"

#include "app/input/DeviceProcessorObj.h"
#include "app/input/InputEvents.h"
#include "app/shell/EventProcessor.h"
#include "core/events/BaseProcessorObj.h"
#include "platform/input/BufferedInputDevice.h"

#include <algorithm>

namespace input
{
namespace
{

constexpr uint32_t kSlotGrowth = 10;

int32_t DeviceOfKey(uint32_t inputKey)
{
    return static_cast<int32_t>(inputKey >> 16);
}

// One button of a chord.
class ButtonInputProcessor : public ActionMapper::InputProcessor
{
public:
    ButtonInputProcessor(uint32_t slotIndex, uint16_t actionId, int32_t mode, uint8_t bit, uint8_t chordMask,
                         uint8_t requiredModifiers)
        : InputProcessor(slotIndex, actionId), m_mode(mode), m_bit(bit), m_chordMask(chordMask),
          m_requiredModifiers(requiredModifiers)
    {
    }

    bool ProcessInput(const InputRecord& record, float /*seconds*/, ActionSlot& slot, Action& action) override
    {
        bool fires = false;
        if (record.pressed != 0)
        {
            slot.state = static_cast<uint8_t>(slot.state | m_bit);
            // An active chord carries bit 7 and so never matches: it does not fire again.
            if (slot.state != m_chordMask)
            {
                return false;
            }
            const bool hasLaterButton = (m_chordMask & ~((m_bit << 1) - 1)) != 0;
            if (hasLaterButton && slot.ordered != 0)
            {
                return false;
            }
            fires = (m_mode == 0 && record.modifiers == m_requiredModifiers) || m_mode == 2;
            slot.state = static_cast<uint8_t>(slot.state | kSlotActiveBit);
        }
        else
        {
            const bool wasActive = (slot.state & kSlotActiveBit) != 0;
            slot.state = static_cast<uint8_t>(slot.state & ~m_bit);
            if (wasActive)
            {
                fires = m_mode == 1 || m_mode == 2;
                slot.state = static_cast<uint8_t>(slot.state & ~kSlotActiveBit);
            }
        }
        if (!fires || slot.handlerCount < 1)
        {
            return false;
        }
        action.actionId = m_actionId;
        action.active = record.pressed != 0 ? 1 : 0;
        return true;
    }

    bool ReleaseOnDeviceLost(ActionSlot& slot, Action& action) override
    {
        if ((slot.state & kSlotActiveBit) == 0)
        {
            return false;
        }
        slot.state = 0;
        action.actionId = m_actionId;
        action.active = 0;
        return true;
    }

private:
    int32_t m_mode;
    uint8_t m_bit;
    uint8_t m_chordMask;
    uint8_t m_requiredModifiers;
};

// The mapper's subscriptions on the input event processor.
class MapperSubscription : public BaseProcessorObj
{
public:
    explicit MapperSubscription(ActionMapper* mapper) : m_mapper(mapper) {}

    void HandleEvent(Event& event) override
    {
        if (const auto* button = dynamic_cast<const ButtonEvent*>(&event))
        {
            m_mapper->OnButtonEvent(*button);
        }
        else if (const auto* axis = dynamic_cast<const AxisEvent*>(&event))
        {
            m_mapper->OnAxisEvent(*axis);
        }
        else if (const auto* lost = dynamic_cast<const DeviceLostEvent*>(&event))
        {
            m_mapper->OnDeviceLost(*lost);
        }
        else if (const auto* acquired = dynamic_cast<const DeviceAcquiredEvent*>(&event))
        {
            m_mapper->OnDeviceAcquired(*acquired);
        }
    }

private:
    ActionMapper* m_mapper;
};

constexpr uint32_t kSubscribedIds[] = {ButtonEvent::kId, AxisEvent::kId, DeviceLostEvent::kId,
                                       DeviceAcquiredEvent::kId};

} // namespace

ActionMapper::ActionMapper(EventProcessor* processor) : m_processor(processor)
{
    if (m_processor != nullptr)
    {
        for (uint32_t id : kSubscribedIds)
        {
            m_processor->AddOwnedHandler(this, id, std::make_unique<MapperSubscription>(this));
        }
    }
}

ActionMapper::~ActionMapper()
{
    if (m_processor != nullptr)
    {
        for (uint32_t id : kSubscribedIds)
        {
            m_processor->RemoveHandler(id, this);
        }
    }
    for (auto& [device, entry] : m_rawHandlers)
    {
        if (entry.owned)
        {
            delete entry.handler;
        }
    }
}

uint32_t ActionMapper::GetActionSlot(uint16_t actionId)
{
    const auto found = m_actionSlots.find(actionId);
    if (found != m_actionSlots.end())
    {
        return found->second;
    }
    auto freeSlot =
        std::find_if(m_slots.begin(), m_slots.end(), [](const ActionSlot& s) { return s.inUse == 0; });
    uint32_t index = 0;
    if (freeSlot == m_slots.end())
    {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.resize(m_slots.size() + kSlotGrowth);
    }
    else
    {
        index = static_cast<uint32_t>(freeSlot - m_slots.begin());
    }
    m_actionSlots.emplace(actionId, index);
    m_slots[index].inUse = 1;
    return index;
}

ActionSlot* ActionMapper::GetSlot(uint32_t index)
{
    return index < m_slots.size() ? &m_slots[index] : nullptr;
}

ActionSlot* ActionMapper::FindSlot(uint16_t actionId)
{
    const auto found = m_actionSlots.find(actionId);
    return found != m_actionSlots.end() ? &m_slots[found->second] : nullptr;
}

bool ActionMapper::AddButtonBinding(const ButtonBinding& binding)
{
    if (binding.count < 1 || binding.count > kMaxChordButtons)
    {
        return false;
    }
    const uint32_t index = GetActionSlot(binding.actionId);
    ActionSlot& slot = m_slots[index];
    const uint8_t chordMask = static_cast<uint8_t>((1u << binding.count) - 1);
    slot.state = 0;
    slot.chordMask = chordMask;
    slot.mode = binding.mode;
    slot.ordered = binding.ordered;

    uint8_t requiredModifiers = 0;
    if (binding.count >= 2)
    {
        for (uint8_t i = 0; i < binding.count; ++i)
        {
            requiredModifiers = static_cast<uint8_t>(requiredModifiers | GetModifierBit(binding.codes[i]));
        }
    }
    for (uint8_t i = 0; i < binding.count; ++i)
    {
        const uint32_t inputKey = MakeInputKey(binding.deviceIds[i], binding.codes[i]);
        m_processors.emplace(inputKey, std::make_unique<ButtonInputProcessor>(
                                           index, binding.actionId, binding.mode,
                                           static_cast<uint8_t>(1u << i), chordMask, requiredModifiers));
    }
    return true;
}

void ActionMapper::RemoveAllBindings()
{
    m_activeProcessors.clear();
    m_processors.clear();
    for (ActionSlot& slot : m_slots)
    {
        slot.state = 0;
    }
}

void ActionMapper::UpdateActions(uint16_t elapsedMs)
{
    if (elapsedMs == 0)
    {
        return;
    }
    m_totalTime += elapsedMs;
    if (m_processor == nullptr)
    {
        return;
    }
    m_sampler.AddSample(static_cast<float>(elapsedMs) * 0.001f);
    m_sampler.Update();
    const std::vector<InputProcessor*> active = m_activeProcessors;
    for (InputProcessor* processor : active)
    {
        Action action;
        InputRecord record;
        if (processor->ProcessInput(record, m_sampler.GetAverage(), m_slots[processor->GetSlotIndex()],
                                    action))
        {
            Post(action, 0);
        }
    }
}

bool ActionMapper::AddRawHandler(int32_t deviceId, DeviceProcessorObj* handler, const void* key, bool owned)
{
    if (handler == nullptr || HasRawHandler(deviceId, key))
    {
        return false;
    }
    m_rawHandlers.emplace(deviceId, RawHandlerEntry{handler, key, owned});
    return true;
}

bool ActionMapper::HasRawHandler(int32_t deviceId, const void* key) const
{
    const auto [first, last] = m_rawHandlers.equal_range(deviceId);
    return std::any_of(first, last, [key](const auto& entry) { return entry.second.key == key; });
}

void ActionMapper::AddModifierKey(uint16_t code, uint8_t bit)
{
    m_modifierKeys[code] = bit;
}

uint8_t ActionMapper::GetModifierBit(uint16_t code) const
{
    const auto found = m_modifierKeys.find(code);
    return found != m_modifierKeys.end() ? found->second : 0;
}

void ActionMapper::OnButtonEvent(const ButtonEvent& event)
{
    if (event.deviceId != kKeyboardDeviceId && event.deviceId != kMouseDeviceId)
    {
        return;
    }
    if (event.deviceId == kKeyboardDeviceId)
    {
        const uint8_t bit = GetModifierBit(event.code);
        if (event.pressed != 0)
        {
            m_modifierMask = static_cast<uint8_t>(m_modifierMask | bit);
        }
        else
        {
            m_modifierMask = static_cast<uint8_t>(m_modifierMask & ~bit);
        }
    }
    InputRecord record;
    record.pressed = event.pressed;
    record.code = event.code;
    record.modifiers = m_modifierMask;
    MapInput(MakeInputKey(event.deviceId, event.code), record);
}

void ActionMapper::OnAxisEvent(const AxisEvent& event)
{
    InputRecord record;
    record.values[0] = event.values[0];
    record.values[1] = event.values[1];
    record.values[2] = event.values[2];
    record.values[3] = event.change;
    record.code = static_cast<uint16_t>(event.axis);
    record.modifiers = m_modifierMask;
    MapInput(MakeInputKey(event.deviceId, static_cast<uint16_t>(event.axis | kAxisCodeFlag)), record);
}

void ActionMapper::MapInput(uint32_t inputKey, InputRecord record)
{
    const int32_t device = DeviceOfKey(inputKey);
    // The button flag comes from the key, where an axis carries 0x1000: the record's code is
    // the bare axis index, which would make the wheel look like the middle button.
    record.isButton = (inputKey & 0xFFFF) < kAxisCodeFlag ? 1 : 0;

    // Raw handlers first; every one of the device is called, and one that takes a press, the
    // middle button or the wheel ends the input here.
    std::vector<DeviceProcessorObj*> rawHandlers;
    const auto [rawFirst, rawLast] = m_rawHandlers.equal_range(device);
    for (auto it = rawFirst; it != rawLast; ++it)
    {
        rawHandlers.push_back(it->second.handler);
    }
    RawDeviceInput raw;
    raw.deviceId = device;
    std::copy(std::begin(record.values), std::end(record.values), raw.values);
    raw.pressed = record.pressed;
    raw.isButton = record.isButton;
    raw.code = record.code;
    bool consumed = false;
    for (DeviceProcessorObj* handler : rawHandlers)
    {
        if (handler->HandleRawInput(raw) &&
            (record.pressed != 0 || (device == kMouseDeviceId && record.code == 2)))
        {
            consumed = true;
        }
    }
    if (consumed)
    {
        return;
    }

    std::vector<InputProcessor*> processors;
    const auto [first, last] = m_processors.equal_range(inputKey);
    for (auto it = first; it != last; ++it)
    {
        processors.push_back(it->second.get());
    }
    // Chords with more buttons first.
    std::stable_sort(processors.begin(), processors.end(),
                     [this](const InputProcessor* a, const InputProcessor* b)
                     { return m_slots[a->GetSlotIndex()].chordMask > m_slots[b->GetSlotIndex()].chordMask; });

    uint8_t lastPostedMask = 0;
    int32_t lastDevice = 0;
    bool stopped = false;
    for (InputProcessor* processor : processors)
    {
        ActionSlot& slot = m_slots[processor->GetSlotIndex()];
        slot.timeOfLastEvent = m_totalTime;
        Action action;
        if (!processor->ProcessInput(record, 0.0f, slot, action) || stopped)
        {
            continue;
        }
        const uint8_t mask = slot.chordMask;
        if (record.pressed != 0 && lastDevice == kKeyboardDeviceId && lastPostedMask > mask)
        {
            // A larger keyboard chord took this press.
            stopped = true;
            continue;
        }
        lastPostedMask = mask;
        lastDevice = device;
        Post(action, device);
    }
}

void ActionMapper::Post(Action& action, int32_t deviceId)
{
    if (m_processor == nullptr)
    {
        return;
    }
    action.deviceId = deviceId;
    BroadcastAction broadcast(action);
    broadcast.delivered = 1;
    m_processor->Dispatch(broadcast);
}

void ActionMapper::OnDeviceLost(const DeviceLostEvent& event)
{
    std::vector<InputProcessor*> processors;
    for (auto it = m_processors.lower_bound(MakeInputKey(event.deviceId, 0));
         it != m_processors.end() && DeviceOfKey(it->first) == event.deviceId; ++it)
    {
        processors.push_back(it->second.get());
    }
    for (InputProcessor* processor : processors)
    {
        ActionSlot& slot = m_slots[processor->GetSlotIndex()];
        slot.timeOfLastEvent = m_totalTime;
        Action action;
        if (processor->ReleaseOnDeviceLost(slot, action))
        {
            Post(action, event.deviceId);
        }
    }
    if (event.deviceId == kKeyboardDeviceId)
    {
        m_modifierMask = 0;
    }
}

void ActionMapper::OnDeviceAcquired(const DeviceAcquiredEvent& event)
{
    if (event.deviceId != kKeyboardDeviceId)
    {
        return;
    }
    uint8_t mask = 0;
    for (const auto& [code, bit] : m_modifierKeys)
    {
        if (code < 256 && plat::IsKeyDown(static_cast<uint8_t>(code)))
        {
            mask = static_cast<uint8_t>(mask | bit);
        }
    }
    m_modifierMask = mask;
}

} // namespace input
