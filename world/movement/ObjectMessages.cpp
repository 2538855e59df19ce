// Readers of the object, mobile, equipment and time messages.
#include "world/movement/ObjectMessages.h"

uint8_t ReadMessageU8(QMNetMessageReceive& message, uint8_t fallback)
{
    uint8_t value = fallback;
    if (message.GetRemaining() >= 1)
    {
        message.ReadUInt8(value);
    }
    return value;
}

uint16_t ReadMessageU16(QMNetMessageReceive& message, uint16_t fallback)
{
    uint16_t value = fallback;
    message.ReadUInt16(value);
    return value;
}

uint32_t ReadMessageU32(QMNetMessageReceive& message, uint32_t fallback)
{
    uint32_t value = fallback;
    message.ReadUInt32(value);
    return value;
}

int64_t ReadMessageI64(QMNetMessageReceive& message)
{
    // The high half first, each half big-endian.
    uint32_t high = 0;
    uint32_t low = 0;
    if (message.GetRemaining() < 8)
    {
        return 0;
    }
    message.ReadUInt32(high);
    message.ReadUInt32(low);
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

ItemMessage ReadItemMessage(QMNetMessageReceive& message)
{
    ItemMessage m;
    m.serial = ReadMessageU32(message);
    m.graphic = ReadMessageU16(message);
    if ((m.graphic & 0x8000) != 0)
    {
        m.graphic &= 0x7FFF;
        m.graphicIncrement = ReadMessageU8(message);
    }
    if ((m.serial & 0x80000000u) != 0)
    {
        m.serial &= 0x7FFFFFFFu;
        m.amount = ReadMessageU16(message, 1);
    }
    m.x = ReadMessageU16(message);
    m.y = ReadMessageU16(message);
    const bool hasDirection = (m.x & 0x8000) != 0;
    const bool hasHue = (m.y & 0x8000) != 0;
    const bool hasFlags = (m.y & 0x4000) != 0;
    m.x &= 0x7FFF;
    m.y &= 0x3FFF;
    if (hasDirection)
    {
        m.direction = ReadMessageU8(message);
    }
    m.z = static_cast<int8_t>(ReadMessageU8(message));
    if (hasHue)
    {
        m.hue = ReadMessageU16(message);
    }
    if (hasFlags)
    {
        m.statusFlags = ReadMessageU8(message);
    }
    return m;
}

MobileMessage ReadMobileMessage(QMNetMessageReceive& message)
{
    MobileMessage m;
    static_cast<MobileUpdateMessage&>(m) = ReadMobileUpdateMessage(message);
    // One to three trailing bytes cannot hold a serial: they are ignored.
    while (message.GetRemaining() >= 4)
    {
        MobileEquipmentEntry entry;
        entry.serial = ReadMessageU32(message);
        if (entry.serial != 0)
        {
            entry.graphic = ReadMessageU16(message);
            entry.layer = ReadMessageU8(message);
            entry.hue = ReadMessageU16(message);
        }
        m.equipment.push_back(entry);
    }
    return m;
}

WorldObjectRecord ReadWorldObjectRecord(QMNetMessageReceive& message)
{
    WorldObjectRecord r;
    ReadMessageU16(message); // not used
    r.kind = ReadMessageU8(message);
    r.serial = ReadMessageU32(message);
    r.graphic = ReadMessageU16(message);
    r.graphicIncrement = ReadMessageU8(message);
    r.amount = ReadMessageU16(message);
    r.corpseBody = ReadMessageU16(message);
    r.x = ReadMessageU16(message);
    r.y = ReadMessageU16(message);
    r.z = static_cast<int8_t>(ReadMessageU8(message));
    r.direction = ReadMessageU8(message);
    r.hue = ReadMessageU16(message);
    r.statusFlags = ReadMessageU8(message);
    r.createMarker = static_cast<int16_t>(ReadMessageU16(message));
    return r;
}

std::vector<WorldObjectRecord> ReadWorldObjectList(QMNetMessageReceive& message)
{
    std::vector<WorldObjectRecord> records;
    const uint16_t count = ReadMessageU16(message);
    // Only the whole records the message holds, whatever the count claims.
    const uint32_t present = message.GetRemaining() / kWorldObjectRecordSize;
    const uint32_t n = count < present ? count : present;
    records.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        ReadMessageU8(message); // tag
        records.push_back(ReadWorldObjectRecord(message));
    }
    return records;
}

MobileUpdateMessage ReadMobileUpdateMessage(QMNetMessageReceive& message)
{
    MobileUpdateMessage m;
    m.serial = ReadMessageU32(message);
    m.body = ReadMessageU16(message);
    m.x = ReadMessageU16(message);
    m.y = ReadMessageU16(message);
    m.z = static_cast<int8_t>(ReadMessageU8(message));
    m.direction = ReadMessageU8(message);
    m.hue = ReadMessageU16(message);
    m.statusFlags = ReadMessageU8(message);
    m.notoriety = static_cast<int8_t>(ReadMessageU8(message));
    return m;
}

PlayerUpdateMessage ReadPlayerUpdateMessage(QMNetMessageReceive& message)
{
    PlayerUpdateMessage m;
    m.serial = ReadMessageU32(message);
    m.body = ReadMessageU16(message);
    m.graphicIncrement = ReadMessageU8(message);
    m.hue = ReadMessageU16(message);
    m.statusFlags = ReadMessageU8(message);
    m.x = ReadMessageU16(message);
    m.y = ReadMessageU16(message);
    ReadMessageU16(message); // not used
    m.direction = ReadMessageU8(message);
    m.z = static_cast<int8_t>(ReadMessageU8(message));
    return m;
}

TimeSyncMessage ReadTimeSyncMessage(QMNetMessageReceive& message)
{
    TimeSyncMessage m;
    m.t1 = ReadMessageI64(message);
    m.t2 = ReadMessageI64(message);
    m.t3 = ReadMessageI64(message);
    return m;
}

WornItemMessage ReadWornItemMessage(QMNetMessageReceive& message)
{
    WornItemMessage m;
    m.serial = ReadMessageU32(message);
    m.graphic = ReadMessageU16(message);
    ReadMessageU8(message); // not used
    m.layer = ReadMessageU8(message);
    m.wearer = ReadMessageU32(message);
    m.hue = ReadMessageU16(message);
    return m;
}

CorpseEquipmentMessage ReadCorpseEquipmentMessage(QMNetMessageReceive& message)
{
    CorpseEquipmentMessage m;
    m.corpse = ReadMessageU32(message);
    while (message.GetRemaining() >= 1)
    {
        CorpseEquipmentMessage::Entry entry;
        entry.layer = ReadMessageU8(message);
        if (entry.layer == 0 || message.GetRemaining() < 4)
        {
            break;
        }
        entry.serial = ReadMessageU32(message);
        m.entries.push_back(entry);
    }
    return m;
}

MobileActionMessage ReadMobileActionMessage(QMNetMessageReceive& message)
{
    MobileActionMessage m;
    m.serial = ReadMessageU16(message);
    m.action = ReadMessageU8(message);
    ReadMessageU8(message); // not used
    m.step = ReadMessageU8(message);
    return m;
}
