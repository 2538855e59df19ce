// Game message classes and the message factory.
#include "net/core/QMNetMessage.h"

#include "net/core/MessageDefinitionTable.h"

QMNetMessageReceive::QMNetMessageReceive() : NetMessageReceive(nullptr) {}

QMNetMessageReceive::QMNetMessageReceive(NetBufferPtr buffer, uint32_t position, int32_t id)
    : NetMessageReceive(std::move(buffer), position), m_messageId(id)
{
}

void QMNetMessageReceive::ReadUInt8(uint8_t& value)
{
    uint64_t read = 0;
    value = ReadInteger(1, read) ? static_cast<uint8_t>(read) : 0;
}

bool QMNetMessageReceive::ReadUInt16(uint16_t& value)
{
    uint64_t read = 0;
    if (!ReadInteger(2, read))
    {
        return false;
    }
    value = static_cast<uint16_t>(read);
    return true;
}

bool QMNetMessageReceive::ReadUInt32(uint32_t& value)
{
    uint64_t read = 0;
    if (!ReadInteger(4, read))
    {
        return false;
    }
    value = static_cast<uint32_t>(read);
    return true;
}

bool QMNetMessageReceive::ReadUInt64(uint64_t& value)
{
    return ReadInteger(8, value);
}

QMNetMessageSend::QMNetMessageSend(int32_t id, bool variableLength, uint32_t expectedLength)
    : m_messageId(id), m_expectedLength(expectedLength), m_variableLength(variableLength ? 1 : 0)
{
}

bool QMNetMessageSend::FinalizeLength()
{
    const uint32_t size = m_buffer->GetSize();
    if (m_variableLength != 0 && m_expectedLength != m_position)
    {
        // A length that does not fit the 16-bit field cannot be framed by the peer.
        if (m_position > 0xFFFF || size < 3)
        {
            return false;
        }
        *m_buffer->GetDataAt(1) = static_cast<uint8_t>(m_position >> 8);
        *m_buffer->GetDataAt(2) = static_cast<uint8_t>(m_position);
        m_expectedLength = m_position;
    }
    return size == m_expectedLength && m_position == m_expectedLength;
}

QMNetMessageSendPtr CreateGameMessage(uint8_t id, bool variableLength)
{
    uint32_t expected = 3;
    if (!variableLength)
    {
        // An id without a fixed definition gets no length that a body could ever meet.
        const MessageDefinition* definition = nullptr;
        if (MessageDefinitionTable* table = GetMessageDefinitionTable())
        {
            definition = table->Find(id);
        }
        expected = (definition != nullptr && definition->variableLength == 0) ? definition->length : 0;
    }
    auto message = std::make_shared<QMNetMessageSend>(id, variableLength, expected);
    message->GetBuffer()->Resize(expected);
    message->WriteUInt8(id);
    if (variableLength)
    {
        message->WriteUInt16(3);
    }
    return message;
}
