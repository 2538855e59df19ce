// Action and character dispatch with device capture.
#include "app/input/InputDispatch.h"

#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"

namespace input
{

void DispatchActionObj::HandleEvent(Event& event)
{
    auto* broadcast = dynamic_cast<BroadcastAction*>(&event);
    if (broadcast == nullptr)
    {
        return;
    }
    if (!m_handler)
    {
        broadcast->delivered = 0;
        return;
    }
    Action& action = broadcast->action;
    const void* owner = GetDeviceCaptureOwner(action.deviceId);
    // A handler that saw a press also sees its release, even after a capture in between.
    const bool releaseOfPress = action.active == 0 && m_lastActive != 0;
    if (owner == nullptr || owner == m_key || releaseOfPress)
    {
        m_lastActive = action.active;
        m_handler->HandleEvent(action);
    }
    else
    {
        broadcast->delivered = 0;
    }
}

void DispatchCharacterObj::HandleEvent(Event& event)
{
    auto* broadcast = dynamic_cast<BroadcastCharacter*>(&event);
    if (broadcast == nullptr || !m_handler)
    {
        return;
    }
    const void* owner = GetDeviceCaptureOwner(kKeyboardDeviceId);
    if (owner == nullptr || owner == m_key)
    {
        m_handler->HandleEvent(broadcast->character);
    }
}

std::shared_ptr<BaseProcessorObj> BorrowHandler(BaseProcessorObj* handler)
{
    return std::shared_ptr<BaseProcessorObj>(handler, [](BaseProcessorObj*) {});
}

} // namespace input
