// Builders of the game server's world messages (whole messages, id first, big-endian) for the
// test shard's scripted world and the tests of their handlers, and a reader that hands a built
// message to a handler as framing would.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <string>
#include <vector>

using MessageBytes = std::vector<uint8_t>;

class BigEndianWriter
{
public:
    BigEndianWriter& U8(uint32_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    BigEndianWriter& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    BigEndianWriter& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    BigEndianWriter& I64(int64_t v)
    {
        const uint64_t u = static_cast<uint64_t>(v);
        return U32(static_cast<uint32_t>(u >> 32)).U32(static_cast<uint32_t>(u));
    }
    MessageBytes bytes;
};

// The id and, for a variable message, the total length in front of the body.
MessageBytes FrameMessage(uint8_t id, const MessageBytes& body, bool variable);
// A general command (0xBF) with its sub-command.
MessageBytes FrameGeneralCommand(uint16_t subCommand, const MessageBytes& body);

struct WorldItem
{
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t amount = 1;
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint16_t hue = 0;
};

struct WorldMobile
{
    struct Worn
    {
        uint32_t serial = 0;
        uint16_t graphic = 0;
        uint8_t layer = 0;
        uint16_t hue = 0;
    };
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
    uint16_t hue = 0;
    uint8_t statusFlags = 0;
    uint8_t notoriety = 1;
    std::vector<Worn> worn;
};

// 0x1A: the amount field only for amounts other than 1, the hue field only when not 0.
MessageBytes BuildItemMessage(const WorldItem& item);
MessageBytes BuildMobileMessage(const WorldMobile& mobile);
MessageBytes BuildMobileUpdateMessage(uint32_t serial, uint16_t body, uint16_t x, uint16_t y, int8_t z,
                                      uint8_t direction, uint16_t hue, uint8_t statusFlags,
                                      uint8_t notoriety);
MessageBytes BuildPlayerUpdateMessage(uint32_t serial, uint16_t body, uint16_t hue, uint8_t statusFlags,
                                      uint16_t x, uint16_t y, uint8_t direction, int8_t z);
MessageBytes BuildDeleteMessage(uint32_t serial);
// 0xF6: a multi steps to (x, y, z) at a speed, carrying the objects of the entries to their cells.
struct MultiMoveEntry
{
    uint32_t serial = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int16_t z = 0;
};
MessageBytes BuildMultiMoveMessage(uint32_t serial, uint8_t speed, uint16_t x, uint16_t y, int16_t z,
                                   const std::vector<MultiMoveEntry>& entries);
MessageBytes BuildWornItemMessage(uint32_t serial, uint16_t graphic, uint8_t layer, uint32_t wearer,
                                  uint16_t hue);
MessageBytes BuildSetFacetMessage(uint8_t facet);
// The 25 bytes behind an 0xF3 id.
MessageBytes BuildWorldObjectRecord(uint8_t kind, uint32_t serial, uint16_t graphic, uint16_t amount,
                                    uint16_t x, uint16_t y, int8_t z, uint16_t hue, int16_t createMarker);
// 0x22: the step with this sequence is accepted.
MessageBytes BuildMoveAcceptedMessage(uint8_t sequence);
// 0x21: the step is refused; the player belongs at (x, y, z) facing direction.
MessageBytes BuildMoveRejectedMessage(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z);
MessageBytes BuildTimeSyncAnswer(int64_t t1, int64_t t2, int64_t t3);
// The party command (0xBF sub-command 0x06): the member list (leader first), party chat
// (operation 3, the text with its terminating 0) and an invitation.
MessageBytes BuildPartyMemberListMessage(const std::vector<uint32_t>& members);
MessageBytes BuildPartyChatMessage(uint32_t sender, const std::u16string& text);
MessageBytes BuildPartyInvitationMessage(uint32_t inviter);
// The pet list (0x31): the list value, then each pet with a 0 byte.
MessageBytes BuildPetListMessage(uint32_t listValue, const std::vector<uint32_t>& pets);

// The message as the handler receives it: read position behind the id, the length of a variable
// message and the sub-command of a general command.
QMNetMessageReceivePtr ReceiveBuilt(const MessageBytes& message, bool variable, bool generalCommand = false);
