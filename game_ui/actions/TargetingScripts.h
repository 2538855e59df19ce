// The events that targeting, the health bars, the combat actions, the abilities and the macros
// raise for the interface's scripts, the script variables they write and read, and the chat lines
// they add. The game's answer, GameTargetingScripts, goes through the application's event
// processor, the interface host and the script host. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

namespace qm_actions
{
class ITargetingScripts
{
public:
    virtual ~ITargetingScripts() = default;

    // At once through the application's event processor; queued ones reach the scripts at the
    // next interface update.
    virtual void DispatchEvent(uint32_t eventId) = 0;
    virtual void QueueEvent(uint32_t eventId) = 0;
    virtual void SetScriptBool(const char* name, bool value) = 0;
    virtual void SetScriptNumber(const char* name, double value) = 0;
    // 0 when the variable is unset.
    virtual int64_t GetScriptNumber(const char* name) = 0;
    virtual void RemoveScriptVariable(const char* name) = 0;
    virtual void AddChatTextFromTid(uint32_t textId, int32_t channel) = 0;
};
} // namespace qm_actions

template <> qm_actions::ITargetingScripts& DefaultService<qm_actions::ITargetingScripts>();
