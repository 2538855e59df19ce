// The messages the game interface sends to the game server for the scripts: the encoded-command
// header (0xD7), the context-menu request and answer (0xBF 0x0013 and 0x0015), the help request
// (0x9B), the text-entry reply (0xC2), the global chat stanza (0xF9) and the store request
// (0xFA). Every multi-byte number is big-endian. Each Build* gives the message ready to send.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <string>

namespace qm_interface
{
constexpr uint8_t kEncodedCommandId = 0xD7;
constexpr uint16_t kEncodedOpenQuestLog = 0x32;
constexpr uint16_t kEncodedOpenGuild = 0x28;
constexpr uint16_t kContextMenuRequestCommand = 0x0013;
constexpr uint16_t kContextMenuAnswerCommand = 0x0015;
constexpr uint8_t kHelpRequestId = 0x9B;
constexpr uint32_t kHelpTextBytes = 256;
constexpr uint8_t kTextEntryReplyId = 0xC2;
constexpr uint8_t kGlobalChatStanzaId = 0xF9;
constexpr size_t kMaxStanzaTextBytes = 10000;
constexpr uint8_t kStoreRequestId = 0xFA;
// Id, length, three values, the language and the terminator: what a text-entry reply holds
// besides its text. The text is cut so that the whole stays within the 16-bit length.
constexpr size_t kTextEntryFixedBytes = 1 + 2 + 12 + 4 + 4;
constexpr size_t kMaxTextEntryUnits = (0xFFFF - kTextEntryFixedBytes) / 2;

// Appends the serial (4 bytes) and the command (2 bytes).
void WriteEncodedCommandHeader(uint32_t serial, uint16_t command, QMNetMessageSend& message);
// The units as big-endian 16-bit values, then 4 zero bytes when the text is not empty and its
// last unit is not 0.
void WriteWideText(const std::u16string& text, QMNetMessageSend& message);

QMNetMessageSendPtr BuildEncodedCommand(uint32_t serial, uint16_t command);
QMNetMessageSendPtr BuildContextMenuRequest(uint32_t objectId);
QMNetMessageSendPtr BuildContextMenuAnswer(uint32_t objectId, uint16_t entry);
// The text's first 256 bytes, zero-filled behind it; no terminator of its own.
QMNetMessageSendPtr BuildHelpRequest(uint8_t type, const std::string& text);

struct TextEntryReply
{
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t third = 0;
    // The three-letter language code; more than 4 bytes are cut.
    std::string language;
    std::u16string text;
};
// The text reaches the wire low byte first, cut to kMaxTextEntryUnits units.
QMNetMessageSendPtr BuildTextEntryReply(const TextEntryReply& reply);
// The type, the text's bytes and one 0 byte; null for a text of more than 10000 bytes.
QMNetMessageSendPtr BuildGlobalChatStanza(uint8_t type, const std::string& text);
QMNetMessageSendPtr BuildStoreRequest();

// Sends on the game connection; false for a null message or without a connection.
bool SendInterfaceMessage(const QMNetMessageSendPtr& message);
} // namespace qm_interface
