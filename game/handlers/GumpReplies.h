// The gump and prompt replies and the small text readers that the gump messages share: the gump
// reply 0xB1 (a button with its switches and text entries) and the Unicode prompt reply 0xC2,
// for both the script-drawn gumps and the generic gump windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NetMessageReceive;
class NetMessageSend;

struct GumpReplyTextEntry
{
    uint16_t entryId = 0;
    // UTF-16 units of the text; set from the text before writing.
    uint16_t length = 0;
    std::u16string text;
};

struct GumpReply
{
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    uint32_t buttonId = 0;
    uint32_t switchCount = 0;
    std::vector<uint32_t> switchIds;
    uint32_t textCount = 0;
    std::vector<GumpReplyTextEntry> textEntries;
};

// A text entry's text is cut to this many units so that its 16-bit length stays true and the
// whole reply can be framed.
constexpr size_t kMaxGumpReplyEntryUnits = 0x7FFF;

// Counts from the vectors, and every entry's length from its text.
void PrepareGumpReply(GumpReply& reply);
// Serial, gump id, button id, switch count and ids, entry count, then the entries (big-endian).
void WriteGumpReply(NetMessageSend& message, const GumpReply& reply);
// 16-bit id, 16-bit length, then that many UTF-16 units big-endian.
void WriteGumpTextEntry(NetMessageSend& message, const GumpReplyTextEntry& entry);

struct UnicodePromptReply
{
    uint32_t serial = 0;
    uint32_t promptId = 0;
    uint32_t type = 0;
    std::string language;
    std::u16string text;
};

// Serial, prompt id, type, the language as exactly 4 bytes, every unit as a 16-bit network-order
// value and, when the last unit written is not 0, a 4-byte zero.
void WriteUnicodePromptReply(const UnicodePromptReply& reply, NetMessageSend& message);

// 8-bit characters up to a 0 byte (consumed) or the end of the message; always true.
bool ReadCString(NetMessageReceive& message, std::string& out);
// 16-bit big-endian characters up to a 0 character (consumed) or until fewer than 2 bytes remain.
void ReadNullTerminatedWString(NetMessageReceive& message, std::u16string& out);
