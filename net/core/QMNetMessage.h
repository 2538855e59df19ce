// The game's message classes: a received message that knows its id, and an outgoing message
// that knows its id and the total length the message-definition table demands of it.
#pragma once

#include "net/core/NetMessage.h"

#include <cstdint>
#include <memory>

constexpr int32_t kUnsetMessageId = 0xFE;

class QMNetMessageReceive : public NetMessageReceive
{
public:
    QMNetMessageReceive();
    QMNetMessageReceive(NetBufferPtr buffer, uint32_t position, int32_t id);

    int32_t GetMessageId() const { return m_messageId; }

    // With no byte left the value becomes 0 and the position stays.
    void ReadUInt8(uint8_t& value);
    // Too few bytes: false, value and position untouched.
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadUInt64(uint64_t& value);

private:
    int32_t m_messageId = kUnsetMessageId;
};

class QMNetMessageSend : public NetMessageSend
{
public:
    QMNetMessageSend(int32_t id, bool variableLength, uint32_t expectedLength);

    int32_t GetMessageId() const { return m_messageId; }
    bool IsVariableLength() const { return m_variableLength != 0; }
    uint32_t GetExpectedLength() const { return m_expectedLength; }

    // Stores the final length of a variable message; true when the message may be sent.
    bool FinalizeLength();

private:
    int32_t m_messageId = kUnsetMessageId;
    uint32_t m_expectedLength = 0;
    int32_t m_variableLength = 0;
};

using QMNetMessageReceivePtr = std::shared_ptr<QMNetMessageReceive>;
using QMNetMessageSendPtr = std::shared_ptr<QMNetMessageSend>;

// The one factory of outgoing game messages: the id is written and, for a variable message, a
// length field that the send fills in. A fixed message is sized to its table length at once.
QMNetMessageSendPtr CreateGameMessage(uint8_t id, bool variableLength);
