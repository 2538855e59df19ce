// The interface's outgoing messages.
#include "game_ui/interface/InterfaceMessages.h"

#include "game/handlers/PlayerRequests.h"
#include "net/core/MessageFieldWriters.h"

#include <algorithm>

namespace qm_interface
{
void WriteEncodedCommandHeader(uint32_t serial, uint16_t command, QMNetMessageSend& message)
{
    message.WriteUInt32(serial);
    message.WriteUInt16(command);
}

void WriteWideText(const std::u16string& text, QMNetMessageSend& message)
{
    for (const char16_t unit : text)
        message.WriteUInt16(static_cast<uint16_t>(unit));
    if (!text.empty() && text.back() != 0)
        message.WriteUInt32(0);
}

QMNetMessageSendPtr BuildEncodedCommand(uint32_t serial, uint16_t command)
{
    QMNetMessageSendPtr message = CreateGameMessage(kEncodedCommandId, true);
    if (message)
        WriteEncodedCommandHeader(serial, command, *message);
    return message;
}

QMNetMessageSendPtr BuildContextMenuRequest(uint32_t objectId)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kContextMenuRequestCommand);
    if (message)
        message->WriteUInt32(objectId);
    return message;
}

QMNetMessageSendPtr BuildContextMenuAnswer(uint32_t objectId, uint16_t entry)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kContextMenuAnswerCommand);
    if (message)
    {
        message->WriteUInt32(objectId);
        message->WriteUInt16(entry);
    }
    return message;
}

QMNetMessageSendPtr BuildHelpRequest(uint8_t type, const std::string& text)
{
    QMNetMessageSendPtr message = CreateGameMessage(kHelpRequestId, false);
    if (!message)
        return message;
    message->WriteUInt8(type);
    const auto length = static_cast<uint32_t>(std::min<size_t>(text.size(), kHelpTextBytes));
    message->WriteBytes(kHelpTextBytes, text.data(), length);
    return message;
}

QMNetMessageSendPtr BuildTextEntryReply(const TextEntryReply& reply)
{
    QMNetMessageSendPtr message = CreateGameMessage(kTextEntryReplyId, true);
    if (!message)
        return message;
    message->WriteUInt32(reply.first);
    message->WriteUInt32(reply.second);
    message->WriteUInt32(reply.third);
    const auto languageBytes = static_cast<uint32_t>(std::min<size_t>(reply.language.size(), 4));
    message->WriteBytes(4, reply.language.data(), languageBytes);
    // Swapped before the big-endian write, so each unit goes out low byte first.
    std::u16string swapped = reply.text.substr(0, kMaxTextEntryUnits);
    for (char16_t& unit : swapped)
        unit = static_cast<char16_t>(((unit & 0xFF) << 8) | (unit >> 8));
    WriteWideText(swapped, *message);
    return message;
}

QMNetMessageSendPtr BuildGlobalChatStanza(uint8_t type, const std::string& text)
{
    if (text.size() > kMaxStanzaTextBytes)
        return nullptr;
    QMNetMessageSendPtr message = CreateGameMessage(kGlobalChatStanzaId, true);
    if (!message)
        return message;
    message->WriteUInt8(type);
    message->WriteCString(text);
    return message;
}

QMNetMessageSendPtr BuildStoreRequest()
{
    return CreateGameMessage(kStoreRequestId, false);
}

bool SendInterfaceMessage(const QMNetMessageSendPtr& message)
{
    return message != nullptr && SendGameMessage(message);
}
} // namespace qm_interface
