// Builders of the world messages of the test shard.
#include "tools/shardlib/WorldMessages.h"

#include "net/buffers/BasicNetBuffer.h"

MessageBytes FrameMessage(uint8_t id, const MessageBytes& body, bool variable)
{
    MessageBytes out{id};
    if (variable)
    {
        const size_t length = body.size() + 3;
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(length));
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

MessageBytes FrameGeneralCommand(uint16_t subCommand, const MessageBytes& body)
{
    BigEndianWriter w;
    w.U16(subCommand);
    w.bytes.insert(w.bytes.end(), body.begin(), body.end());
    return FrameMessage(0xBF, w.bytes, true);
}

MessageBytes BuildItemMessage(const WorldItem& item)
{
    BigEndianWriter w;
    const bool withAmount = item.amount != 1;
    w.U32(item.serial | (withAmount ? 0x80000000u : 0u)).U16(item.graphic);
    if (withAmount)
    {
        w.U16(item.amount);
    }
    w.U16(item.x).U16(item.y | (item.hue != 0 ? 0x8000u : 0u)).U8(static_cast<uint8_t>(item.z));
    if (item.hue != 0)
    {
        w.U16(item.hue);
    }
    return FrameMessage(0x1A, w.bytes, true);
}

MessageBytes BuildMobileMessage(const WorldMobile& mobile)
{
    BigEndianWriter w;
    w.U32(mobile.serial).U16(mobile.body).U16(mobile.x).U16(mobile.y).U8(static_cast<uint8_t>(mobile.z));
    w.U8(mobile.direction).U16(mobile.hue).U8(mobile.statusFlags).U8(mobile.notoriety);
    for (const WorldMobile::Worn& worn : mobile.worn)
    {
        w.U32(worn.serial);
        if (worn.serial != 0)
        {
            w.U16(worn.graphic).U8(worn.layer).U16(worn.hue);
        }
    }
    return FrameMessage(0x78, w.bytes, true);
}

MessageBytes BuildMobileUpdateMessage(uint32_t serial, uint16_t body, uint16_t x, uint16_t y, int8_t z,
                                      uint8_t direction, uint16_t hue, uint8_t statusFlags, uint8_t notoriety)
{
    BigEndianWriter w;
    w.U32(serial).U16(body).U16(x).U16(y).U8(static_cast<uint8_t>(z)).U8(direction).U16(hue).U8(statusFlags);
    w.U8(notoriety);
    return FrameMessage(0x77, w.bytes, false);
}

MessageBytes BuildPlayerUpdateMessage(uint32_t serial, uint16_t body, uint16_t hue, uint8_t statusFlags,
                                      uint16_t x, uint16_t y, uint8_t direction, int8_t z)
{
    BigEndianWriter w;
    w.U32(serial).U16(body).U8(0).U16(hue).U8(statusFlags).U16(x).U16(y).U16(0).U8(direction);
    w.U8(static_cast<uint8_t>(z));
    return FrameMessage(0x20, w.bytes, false);
}

MessageBytes BuildDeleteMessage(uint32_t serial)
{
    return FrameMessage(0x1D, BigEndianWriter().U32(serial).bytes, false);
}

MessageBytes BuildWornItemMessage(uint32_t serial, uint16_t graphic, uint8_t layer, uint32_t wearer,
                                  uint16_t hue)
{
    BigEndianWriter w;
    w.U32(serial).U16(graphic).U8(0).U8(layer).U32(wearer).U16(hue);
    return FrameMessage(0x2E, w.bytes, false);
}

MessageBytes BuildSetFacetMessage(uint8_t facet)
{
    return FrameGeneralCommand(0x08, MessageBytes{facet});
}

MessageBytes BuildWorldObjectRecord(uint8_t kind, uint32_t serial, uint16_t graphic, uint16_t amount,
                                    uint16_t x, uint16_t y, int8_t z, uint16_t hue, int16_t createMarker)
{
    BigEndianWriter w;
    w.U16(1).U8(kind).U32(serial).U16(graphic).U8(0).U16(amount).U16(0).U16(x).U16(y);
    w.U8(static_cast<uint8_t>(z)).U8(0).U16(hue).U8(0).U16(static_cast<uint16_t>(createMarker));
    return w.bytes;
}

MessageBytes BuildMoveAcceptedMessage(uint8_t sequence)
{
    return FrameMessage(0x22, BigEndianWriter().U8(sequence).U8(0).bytes, false);
}

MessageBytes BuildMoveRejectedMessage(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z)
{
    BigEndianWriter w;
    w.U8(sequence).U16(x).U16(y).U8(direction).U8(static_cast<uint8_t>(z));
    return FrameMessage(0x21, w.bytes, false);
}

MessageBytes BuildTimeSyncAnswer(int64_t t1, int64_t t2, int64_t t3)
{
    return FrameMessage(0xF2, BigEndianWriter().I64(t1).I64(t2).I64(t3).bytes, false);
}

QMNetMessageReceivePtr ReceiveBuilt(const MessageBytes& message, bool variable, bool generalCommand)
{
    uint32_t position = variable ? 3 : 1;
    if (generalCommand)
    {
        position += 2;
    }
    if (position > message.size())
    {
        position = static_cast<uint32_t>(message.size());
    }
    const uint8_t id = message.empty() ? 0 : message[0];
    auto buffer = std::make_shared<BasicNetBuffer>(message.data(), static_cast<uint32_t>(message.size()));
    return std::make_shared<QMNetMessageReceive>(buffer, position, id);
}

MessageBytes BuildPartyMemberListMessage(const std::vector<uint32_t>& members)
{
    BigEndianWriter body;
    body.U8(1).U8(static_cast<uint8_t>(members.size()));
    for (uint32_t member : members)
        body.U32(member);
    return FrameGeneralCommand(0x06, body.bytes);
}

MessageBytes BuildPartyChatMessage(uint32_t sender, const std::u16string& text)
{
    BigEndianWriter body;
    body.U8(3).U32(sender);
    for (char16_t unit : text)
        body.U16(static_cast<uint16_t>(unit));
    body.U16(0);
    return FrameGeneralCommand(0x06, body.bytes);
}

MessageBytes BuildPartyInvitationMessage(uint32_t inviter)
{
    BigEndianWriter body;
    body.U8(7).U32(inviter);
    return FrameGeneralCommand(0x06, body.bytes);
}

MessageBytes BuildPetListMessage(uint32_t listValue, const std::vector<uint32_t>& pets)
{
    BigEndianWriter body;
    body.U32(listValue).U8(static_cast<uint8_t>(pets.size()));
    for (uint32_t pet : pets)
        body.U32(pet).U8(0);
    return FrameMessage(0x31, body.bytes, true);
}

MessageBytes BuildMultiMoveMessage(uint32_t serial, uint8_t speed, uint16_t x, uint16_t y, int16_t z,
                                   const std::vector<MultiMoveEntry>& entries)
{
    BigEndianWriter w;
    w.U32(serial).U8(speed).U8(0).U8(0).U16(x).U16(y).U16(static_cast<uint16_t>(z));
    w.U16(static_cast<uint16_t>(entries.size()));
    for (const MultiMoveEntry& entry : entries)
    {
        w.U32(entry.serial).U16(entry.x).U16(entry.y).U16(static_cast<uint16_t>(entry.z));
    }
    return FrameMessage(0xF6, w.bytes, true);
}
