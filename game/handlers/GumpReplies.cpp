// Writers of the gump replies and readers of the gump messages' texts.
#include "game/handlers/GumpReplies.h"

#include "net/core/NetMessage.h"

#include <algorithm>

void PrepareGumpReply(GumpReply& reply)
{
    reply.switchCount = static_cast<uint32_t>(reply.switchIds.size());
    reply.textCount = static_cast<uint32_t>(reply.textEntries.size());
    for (GumpReplyTextEntry& entry : reply.textEntries)
    {
        if (entry.text.size() > kMaxGumpReplyEntryUnits)
        {
            entry.text.resize(kMaxGumpReplyEntryUnits);
        }
        entry.length = static_cast<uint16_t>(entry.text.size());
    }
}

void WriteGumpReply(NetMessageSend& message, const GumpReply& reply)
{
    message.WriteUInt32(reply.serial);
    message.WriteUInt32(reply.gumpId);
    message.WriteUInt32(reply.buttonId);
    message.WriteUInt32(reply.switchCount);
    for (const uint32_t id : reply.switchIds)
    {
        message.WriteUInt32(id);
    }
    message.WriteUInt32(reply.textCount);
    for (const GumpReplyTextEntry& entry : reply.textEntries)
    {
        WriteGumpTextEntry(message, entry);
    }
}

void WriteGumpTextEntry(NetMessageSend& message, const GumpReplyTextEntry& entry)
{
    message.WriteUInt16(entry.entryId);
    message.WriteUInt16(entry.length);
    const size_t count = std::min<size_t>(entry.length, entry.text.size());
    for (size_t i = 0; i < count; ++i)
    {
        message.WriteUInt16(static_cast<uint16_t>(entry.text[i]));
    }
    // A length beyond the text is padded so the peer's framing of the entry holds.
    for (size_t i = count; i < entry.length; ++i)
    {
        message.WriteUInt16(0);
    }
}

void WriteUnicodePromptReply(const UnicodePromptReply& reply, NetMessageSend& message)
{
    message.WriteUInt32(reply.serial);
    message.WriteUInt32(reply.promptId);
    message.WriteUInt32(reply.type);
    message.WriteBytes(4, reply.language.data(), static_cast<uint32_t>(reply.language.size()));
    for (const char16_t unit : reply.text)
    {
        message.WriteUInt16(static_cast<uint16_t>(unit));
    }
    if (!reply.text.empty() && reply.text.back() != 0)
    {
        message.WriteUInt32(0);
    }
}

bool ReadCString(NetMessageReceive& message, std::string& out)
{
    uint8_t byte = 0;
    while (message.GetRemaining() > 0 && message.ReadBytes(1, &byte))
    {
        if (byte == 0)
        {
            break;
        }
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

void ReadNullTerminatedWString(NetMessageReceive& message, std::u16string& out)
{
    uint8_t bytes[2] = {};
    while (message.GetRemaining() >= 2 && message.ReadBytes(2, bytes))
    {
        const auto unit = static_cast<char16_t>(bytes[0] << 8 | bytes[1]);
        if (unit == 0)
        {
            break;
        }
        out.push_back(unit);
    }
}
