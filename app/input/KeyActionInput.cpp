// Key-action subscriptions and chords over the input system and its action mapper.
#include "app/input/KeyActionInput.h"

#include "app/input/ActionMapper.h"
#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"

bool MapperKeyActionInput::RegisterAction(uint16_t actionId, BaseProcessorObj& handler)
{
    // The input system owns the relay: it goes with the subscription, or at once when refused.
    return InputRegisterAction(actionId, m_key, new KeyActionRelay(handler), true);
}

bool MapperKeyActionInput::UnregisterAction(uint16_t actionId)
{
    return InputUnregisterAction(actionId, m_key);
}

void MapperKeyActionInput::AddBinding(uint16_t firstKey, uint16_t secondKey, uint16_t actionId, int32_t mode,
                                      uint8_t flag)
{
    input::ActionMapper* const mapper = GetActionMapper();
    if (mapper == nullptr)
    {
        return;
    }
    input::ButtonBinding chord;
    chord.actionId = actionId;
    chord.deviceIds[0] = input::kKeyboardDeviceId;
    chord.codes[0] = firstKey;
    chord.deviceIds[1] = input::kKeyboardDeviceId;
    chord.codes[1] = secondKey;
    chord.count = 2;
    chord.mode = mode;
    chord.ordered = flag;
    mapper->AddButtonBinding(chord);
}

void KeyActionRelay::HandleEvent(Event& event)
{
    if (const auto* action = dynamic_cast<const input::Action*>(&event))
    {
        KeyActionEvent relayed(action->actionId, action->active != 0);
        m_target.HandleEvent(relayed);
    }
}
