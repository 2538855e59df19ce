// The server's object, mobile, equipment and time messages read into plain records. Fields are
// big-endian; a field the message is too short for keeps its default, and counted records are
// taken only as far as whole records are present.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <vector>

// 0x1A: one item; the flag bits are cleared from their fields after reading.
struct ItemMessage
{
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t graphicIncrement = 0;
    uint16_t amount = 1;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t direction = 0;
    int8_t z = 0;
    uint16_t hue = 0;
    uint8_t statusFlags = 0;
};

struct MobileEquipmentEntry
{
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t layer = 0;
    uint16_t hue = 0;
};

// 0xF3 and each entry of 0xF7.
struct WorldObjectRecord
{
    uint8_t kind = 0;
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t graphicIncrement = 0;
    uint16_t amount = 0;
    uint16_t corpseBody = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
    uint16_t hue = 0;
    uint8_t statusFlags = 0;
    int16_t createMarker = 0;
};

// 0x77.
struct MobileUpdateMessage
{
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
    uint16_t hue = 0;
    uint8_t statusFlags = 0;
    int8_t notoriety = 0;
};

// 0x78: a mobile as 0x77 gives it, then what it wears.
struct MobileMessage : MobileUpdateMessage
{
    std::vector<MobileEquipmentEntry> equipment;
};

// 0x20.
struct PlayerUpdateMessage
{
    uint32_t serial = 0;
    uint16_t body = 0;
    uint8_t graphicIncrement = 0;
    uint16_t hue = 0;
    uint8_t statusFlags = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t direction = 0;
    int8_t z = 0;
};

// 0xF2: the three times of the server's answer, in milliseconds.
struct TimeSyncMessage
{
    int64_t t1 = 0;
    int64_t t2 = 0;
    int64_t t3 = 0;
};

// 0x2E.
struct WornItemMessage
{
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t layer = 0;
    uint32_t wearer = 0;
    uint16_t hue = 0;
};

// 0x89: layer and item pairs up to the first layer 0.
struct CorpseEquipmentMessage
{
    struct Entry
    {
        uint8_t layer = 0;
        uint32_t serial = 0;
    };
    uint32_t corpse = 0;
    std::vector<Entry> entries;
};

// 0xBF 0x2B: the serial is a 16-bit field.
struct MobileActionMessage
{
    uint16_t serial = 0;
    uint8_t action = 0;
    uint8_t step = 0;
};

constexpr uint32_t kWorldObjectRecordSize = 26;

// Each reads from the message's read position (behind the id, the length and a sub-command).
ItemMessage ReadItemMessage(QMNetMessageReceive& message);
MobileMessage ReadMobileMessage(QMNetMessageReceive& message);
// Reads the 25 bytes behind an 0xF3 id or an 0xF7 entry's tag byte.
WorldObjectRecord ReadWorldObjectRecord(QMNetMessageReceive& message);
std::vector<WorldObjectRecord> ReadWorldObjectList(QMNetMessageReceive& message);
MobileUpdateMessage ReadMobileUpdateMessage(QMNetMessageReceive& message);
PlayerUpdateMessage ReadPlayerUpdateMessage(QMNetMessageReceive& message);
TimeSyncMessage ReadTimeSyncMessage(QMNetMessageReceive& message);
WornItemMessage ReadWornItemMessage(QMNetMessageReceive& message);
CorpseEquipmentMessage ReadCorpseEquipmentMessage(QMNetMessageReceive& message);
MobileActionMessage ReadMobileActionMessage(QMNetMessageReceive& message);

// Field readers that leave the default when too few bytes remain.
uint8_t ReadMessageU8(QMNetMessageReceive& message, uint8_t fallback = 0);
uint16_t ReadMessageU16(QMNetMessageReceive& message, uint16_t fallback = 0);
uint32_t ReadMessageU32(QMNetMessageReceive& message, uint32_t fallback = 0);
int64_t ReadMessageI64(QMNetMessageReceive& message);
