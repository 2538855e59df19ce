// The messages targeting, the health bars, the combat actions and the abilities send to the game
// server. The game's answer, GameTargetingMessages, writes them to the game connection. Main
// thread only.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <string>

namespace qm_actions
{
class ITargetingMessages
{
public:
    virtual ~ITargetingMessages() = default;

    virtual void SendTargetAnswer(uint8_t type, uint32_t cursorId, uint8_t flags, uint32_t id, uint16_t x,
                                  uint16_t y, int16_t z, uint16_t graphic) = 0;
    virtual void SendAttackRequest(uint32_t id) = 0;
    virtual void SendWarMode(uint8_t state) = 0;
    virtual void SendTextCommand(uint8_t type, const std::string& text) = 0;
    virtual void SendCloseStatusRequest(uint32_t id) = 0;
    virtual void SendWeaponAbility(uint32_t mobileId, uint32_t abilityId) = 0;
};
} // namespace qm_actions

template <> qm_actions::ITargetingMessages& DefaultService<qm_actions::ITargetingMessages>();
