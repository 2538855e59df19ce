// The player's buffs and debuffs (0xDF: added, refreshed or removed, stored in the buff store and
// shown through the BuffDebuff mini-model) and the reset of the active special ability (0xBF
// sub-command 0x21).
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

struct BuffDebuffRecord;

constexpr uint8_t kBuffUpdateMessageId = 0xDF;
constexpr uint16_t kAbilityResetSubCommand = 0x21;
constexpr int32_t kBuffDebuffMiniModel = 18;
// The bytes of an entry up to its name arguments; a shorter rest ends the entries.
constexpr uint32_t kBuffEntryHeadBytes = 31;

class AbilityUpdateMessageHandler
{
public:
    // Binds 0xDF on the game connection, then 0xBF sub-command 0x21 on the general command
    // dispatcher.
    void RegisterHandlers();

    void OnBuffUpdate(QMNetMessageReceivePtr message);
    void OnAbilityReset(QMNetMessageReceivePtr message);

    // The record of a buff change as the message gives it: its entries' localized names and
    // tooltips, and the last non-zero duration. Entries stop where the message ends, whatever
    // its count says; count is set to the count field.
    static BuffDebuffRecord ReadBuffRecord(QMNetMessageReceive& message, uint16_t& count);
};
