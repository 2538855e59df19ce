// The skill-lock button.
#include "game/handlers/SkillSystemEventProcessor.h"

#include "core/events/Event.h"
#include "game/handlers/PlayerRequests.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"

#include <optional>

namespace qm_skill_system
{

namespace
{
constexpr const char* kSkillId = "ReturnWindowData.SkillSystem.SkillId";
constexpr const char* kTargetType = "ReturnWindowData.SkillSystem.TargetType";
constexpr const char* kButtonState = "ReturnWindowData.SkillSystem.SkillButtonState";

double ReadNumber(LuaScriptHost& host, const char* name)
{
    LuaVariablePath path;
    double value = 0.0;
    if (host.MakeVariablePath(0, path, name))
    {
        host.ReadNumber(path, value);
    }
    return value;
}
} // namespace

void SkillSystemEventProcessor::Initialize(LuaScriptHost& interfaceHost)
{
    m_host = &interfaceHost;
    for (const char* name : {kSkillId, kTargetType, kButtonState})
    {
        LuaVariablePath path;
        if (interfaceHost.MakeVariablePath(0, path, name))
        {
            interfaceHost.RegisterNumber(path, 0, 0.0);
        }
    }
}

void SkillSystemEventProcessor::HandleEvent(Event& event)
{
    if (event.GetId() != kSkillStateChangeEvent || m_host == nullptr)
    {
        return;
    }
    // The message takes the numbers' low bits; a number beyond 32 bits sends nothing.
    const std::optional<uint32_t> skill = ScriptNumberBits(ReadNumber(*m_host, kSkillId));
    const std::optional<uint32_t> state = ScriptNumberBits(ReadNumber(*m_host, kButtonState));
    if (skill && state)
    {
        SendSkillLockChange(static_cast<uint16_t>(*skill), static_cast<uint8_t>(*state));
    }
}

} // namespace qm_skill_system
