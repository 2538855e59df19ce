// Two small services of the world manager: the house-contents notice (message 0xFB, telling the
// game server whether the player wants to see all contents of houses) and the last-location
// record (the last world centre, the player's height there and the facet), which the crash
// report reads.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

constexpr uint8_t kHouseContentsMessageId = 0xFB;

// Process-wide, all 0 at start and never reset.
struct LastLocationRecord
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t facet = 0;
};
LastLocationRecord GetLastLocation();
// Each answers the whole record as it stands after the change. Safe from any thread.
LastLocationRecord SetLastLocation(int32_t x, int32_t y, int32_t z);
LastLocationRecord SetLastFacet(int32_t facet);

// 0xFB with its id written, at the fixed length of the message table.
QMNetMessageSendPtr CreateHouseContentsMessage();
// Appends one byte at the write position; answers the same message for chaining.
const QMNetMessageSendPtr& AppendMessageByte(const QMNetMessageSendPtr& message, uint8_t value);
// 0xFB carrying the setting: 1 to see all contents, 0 not.
QMNetMessageSendPtr BuildHouseContentsMessage(uint8_t displayAll);
