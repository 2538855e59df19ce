// Small appenders of fields to an outgoing game message, and the general-purpose message 0xBF
// with its sub-command, whose main user is the client-language message.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <string>

constexpr uint8_t kGeneralMessageId = 0xBF;
constexpr uint16_t kGeneralSubClientLanguage = 0x000B;

// The string's bytes and one 0 byte.
void WriteCString(const std::string& text, QMNetMessageSend& message);
// Two bytes, big-endian when the message is in network byte order (every game message is).
QMNetMessageSend& WriteU16(uint16_t value, QMNetMessageSend& message);
QMNetMessageSend& WriteU16From(const uint16_t* value, QMNetMessageSend& message);

// A new variable-length message 0xBF.
QMNetMessageSendPtr CreateGeneralMessage();
// A new message 0xBF with its sub-command written; the payload follows.
QMNetMessageSendPtr CreateGeneralMessage(uint16_t subCommand);
// Message 0xBF sub-command 0x000B: the language code and a 0 byte.
QMNetMessageSendPtr CreateClientLanguageMessage(const std::string& code);

uint16_t HostToNet16(uint16_t value);
uint32_t HostToNet32(uint32_t value);
