// Turns the interface's skill-lock button into the skill-lock change sent to the server.
#pragma once

#include "core/events/BaseProcessorObj.h"

#include <cstdint>

class LuaScriptHost;

namespace qm_skill_system
{

constexpr uint32_t kSkillStateChangeEvent = 0x1001B;

class SkillSystemEventProcessor final : public BaseProcessorObj
{
public:
    // Registers ReturnWindowData.SkillSystem's SkillId, TargetType and SkillButtonState (0) on the
    // interface's host; the caller subscribes the processor to kSkillStateChangeEvent.
    void Initialize(LuaScriptHost& interfaceHost);
    // Forgets the host, which is going; the events that follow are ignored.
    void Detach() { m_host = nullptr; }
    // On the skill-state event: sends SkillId with the low byte of SkillButtonState.
    void HandleEvent(Event& event) override;

private:
    LuaScriptHost* m_host = nullptr;
};

} // namespace qm_skill_system
