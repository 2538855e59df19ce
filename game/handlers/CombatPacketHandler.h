// The player's war mode (0x72).
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

constexpr uint8_t kWarModeMessageId = 0x72;

class CombatPacketHandler
{
public:
    void RegisterHandlers();
    // Any value but 0 is war; the player's mobile changes only when the mode does.
    void OnWarMode(QMNetMessageReceivePtr message);
};
