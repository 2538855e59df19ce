// The key actions' view of the input layer: subscriptions to the input event processor under one
// registering function's key, each through a relay that hands the handler the action as a
// KeyActionEvent, and chords added to the action mapper.
#pragma once

#include "render/world/QMKeyActions.h"

class MapperKeyActionInput final : public IKeyActionInput
{
public:
    explicit MapperKeyActionInput(const void* key) : m_key(key) {}

    bool RegisterAction(uint16_t actionId, BaseProcessorObj& handler) override;
    bool UnregisterAction(uint16_t actionId) override;
    // The flag byte is the chord's order flag: with 1 the second key must go down last.
    void AddBinding(uint16_t firstKey, uint16_t secondKey, uint16_t actionId, int32_t mode,
                    uint8_t flag) override;

private:
    const void* m_key;
};

// Hands each input action to its handler as a KeyActionEvent.
class KeyActionRelay final : public BaseProcessorObj
{
public:
    explicit KeyActionRelay(BaseProcessorObj& target) : m_target(target) {}
    void HandleEvent(Event& event) override;

private:
    BaseProcessorObj& m_target;
};
