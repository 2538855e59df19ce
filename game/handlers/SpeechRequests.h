// The player's speech requests: unicode speech 0xAD in its plain form and in the keyword form
// that lets the server recognise spoken commands, and the conference text request 0xB3. Every
// sender of speech builds its message here (the speech actions, the speech throttle and the chat
// handler's conference commands).
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct SpeechRequest
{
    uint8_t type = 0;
    uint16_t hue = 0;
    uint16_t second = 0;
    std::string language;
    std::u16string text;
};

// The keyword form's mode bytes: Say (and spoken commands), and Whisper.
constexpr uint8_t kKeywordSayMode = 0xC0;
constexpr uint8_t kKeywordWhisperMode = 0xC8;
// The keyword block, the UTF-8 text and its pad byte share this many bytes.
constexpr size_t kKeywordPayloadBytes = 1024;
// Keyword ids and their count are 12-bit fields.
constexpr uint32_t kMaxKeywordValue = 4095;
// The font every speech request carries.
constexpr uint16_t kSpeechFont = 3;

// 0xAD: type, hue, the second value, the language in 4 bytes, the text as UTF-16 big-endian and
// 4 zero bytes (none for an empty text). A text too long for the 16-bit length is cut.
QMNetMessageSendPtr BuildSpeechRequest(const SpeechRequest& speech);

// 0xAD in the keyword form: mode, hue, font 3, the language, the count and the ids as 12-bit
// values, the UTF-8 text, a pad byte when block and text have an odd length, and 4 zero bytes.
// Null when the ids are empty or more than 4095, an id is above 4095, or block, text and pad
// byte do not fit kKeywordPayloadBytes (the caller then sends the plain form).
QMNetMessageSendPtr BuildKeywordSpeechRequest(uint8_t mode, uint16_t hue, std::string_view language,
                                              std::span<const uint16_t> ids, std::string_view utf8Text);

// The keyword block alone: the count, then each id, as 12-bit values packed without gaps, the
// last byte filled with four zero bits when the count of values is odd.
std::string PackKeywordBlock(std::span<const uint16_t> ids);

// 0xB3: the language in 4 bytes, the text as UTF-16 big-endian and 4 zero bytes (nothing for an
// empty text), then a 16-bit 0. A text too long for the 16-bit length is cut.
QMNetMessageSendPtr BuildChatTextRequest(std::string_view language, const std::u16string& text);

// The current language's code as the requests carry it (empty without language settings).
std::string CurrentSpeechLanguage();
