// The dispatch objects on the input event processor: one hands actions to a registered
// handler unless another owner captured the device, the other hands characters to a handler
// while the keyboard is free or captured by that handler's owner.
#pragma once

#include "core/events/BaseProcessorObj.h"

#include <cstdint>
#include <memory>

namespace input
{

class DispatchActionObj : public BaseProcessorObj
{
public:
    DispatchActionObj(uint16_t actionId, std::shared_ptr<BaseProcessorObj> handler, const void* key)
        : m_actionId(actionId), m_handler(std::move(handler)), m_key(key)
    {
    }
    void HandleEvent(Event& event) override;

    uint16_t GetActionId() const { return m_actionId; }

private:
    uint16_t m_actionId;
    // Shared by the copies of one registration; deletes the handler when it was owned.
    std::shared_ptr<BaseProcessorObj> m_handler;
    const void* m_key;
    uint8_t m_lastActive = 0;
};

class DispatchCharacterObj : public BaseProcessorObj
{
public:
    DispatchCharacterObj(std::shared_ptr<BaseProcessorObj> handler, const void* key)
        : m_handler(std::move(handler)), m_key(key)
    {
    }
    void HandleEvent(Event& event) override;

private:
    std::shared_ptr<BaseProcessorObj> m_handler;
    const void* m_key;
};

// A handler held without ownership.
std::shared_ptr<BaseProcessorObj> BorrowHandler(BaseProcessorObj* handler);

} // namespace input
