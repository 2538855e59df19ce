// Small ability requests of the general-command message, built here and sent on the game
// connection.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

QMNetMessageSendPtr BuildCastSpellRequest(uint16_t number);
QMNetMessageSendPtr BuildCastSpellAtTargetRequest(uint16_t number, uint32_t target);
QMNetMessageSendPtr BuildRacialAbilityRequest(uint16_t number, uint32_t target);

// Build and send on the game connection; nothing happens without one.
void SendCastSpellRequest(uint16_t number);
void SendCastSpellAtTargetRequest(uint16_t number, uint32_t target);
void SendRacialAbilityRequest(uint16_t number, uint32_t target);
