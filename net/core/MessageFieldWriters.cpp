// The general-message builders and field appenders.
#include "net/core/MessageFieldWriters.h"

#include <arpa/inet.h>

void WriteCString(const std::string& text, QMNetMessageSend& message)
{
    message.WriteBytes(text.data(), static_cast<uint32_t>(text.size()));
    const uint8_t terminator = 0;
    message.WriteBytes(&terminator, 1);
}

QMNetMessageSend& WriteU16(uint16_t value, QMNetMessageSend& message)
{
    uint8_t bytes[2];
    if (message.GetByteOrder() == 1)
    {
        bytes[0] = static_cast<uint8_t>(value >> 8);
        bytes[1] = static_cast<uint8_t>(value);
    }
    else
    {
        bytes[0] = static_cast<uint8_t>(value);
        bytes[1] = static_cast<uint8_t>(value >> 8);
    }
    message.WriteBytes(bytes, 2);
    return message;
}

QMNetMessageSend& WriteU16From(const uint16_t* value, QMNetMessageSend& message)
{
    return value != nullptr ? WriteU16(*value, message) : message;
}

QMNetMessageSendPtr CreateGeneralMessage()
{
    return CreateGameMessage(kGeneralMessageId, true);
}

QMNetMessageSendPtr CreateGeneralMessage(uint16_t subCommand)
{
    QMNetMessageSendPtr message = CreateGeneralMessage();
    if (message)
        WriteU16(subCommand, *message);
    return message;
}

QMNetMessageSendPtr CreateClientLanguageMessage(const std::string& code)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kGeneralSubClientLanguage);
    if (message)
        WriteCString(code, *message);
    return message;
}

uint16_t HostToNet16(uint16_t value)
{
    return htons(value);
}

uint32_t HostToNet32(uint32_t value)
{
    return htonl(value);
}
