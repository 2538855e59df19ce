// Builders of the game server's targeting and combat messages (whole messages, id first,
// big-endian) for the test shard's combat step and the tests of their handlers: target requests,
// attack confirmations, buff changes, the ability reset, war mode and damage.
#pragma once

#include "tools/shardlib/WorldMessages.h"

#include <string>

struct BuffEntryBytes
{
    uint16_t duration = 0;
    uint32_t nameId = 0;
    uint32_t tooltipId = 0;
    // Tab-separated arguments; written with each unit's bytes swapped, as the client swaps them
    // back before it fills the tokens.
    std::u16string nameArguments;
    std::u16string tooltipArguments;
};

// 0x6C, 19 bytes; the target fields hold nothing.
MessageBytes BuildTargetRequestMessage(uint8_t targetKind, uint32_t cursorId, uint8_t cursorFlag);
// 0x99, 30 bytes.
MessageBytes BuildMultiTargetRequestMessage(uint8_t targetKind, uint32_t cursorId, uint16_t multiId,
                                            int16_t x, int16_t y, int16_t z, uint32_t hue);
// 0xAA.
MessageBytes BuildAttackConfirmedMessage(uint32_t serial);
// 0xDF; no entries removes the buff.
MessageBytes BuildBuffMessage(uint32_t serial, uint16_t buffId, const std::vector<BuffEntryBytes>& entries);
// 0xBF sub-command 0x21.
MessageBytes BuildAbilityResetMessage();
// 0x72.
MessageBytes BuildWarModeMessage(uint8_t warMode);
// 0x0B.
MessageBytes BuildDamageMessage(uint32_t serial, uint16_t damage);
