// The speech request writer: 0xAD plain and with keywords, and the conference request 0xB3.
#include "game/handlers/SpeechRequests.h"

#include "files/strings/LanguageSettings.h"

#include <algorithm>

namespace
{
constexpr uint8_t kSpeechRequestId = 0xAD;
constexpr uint8_t kChatTextRequestId = 0xB3;
constexpr uint32_t kLanguageBytes = 4;
constexpr size_t kMaxMessageBytes = 0xFFFF;
// Id, length, type, hue, second value and language.
constexpr size_t kSpeechHeaderBytes = 12;
// Id, length and language; the closing 16-bit value.
constexpr size_t kChatTextHeaderBytes = 7;
constexpr size_t kChatTextTrailerBytes = 2;
constexpr size_t kTextTerminatorBytes = 4;

void WriteLanguage(QMNetMessageSend& message, std::string_view language)
{
    message.WriteBytes(kLanguageBytes, language.data(),
                       static_cast<uint32_t>(std::min<size_t>(language.size(), kLanguageBytes)));
}

// The units, cut so that the whole message keeps within the 16-bit length, and the terminator.
void WriteTerminatedText(QMNetMessageSend& message, const std::u16string& text, size_t otherBytes)
{
    if (text.empty())
        return;
    const size_t room = (kMaxMessageBytes - otherBytes - kTextTerminatorBytes) / 2;
    const size_t count = std::min(text.size(), room);
    for (size_t i = 0; i < count; ++i)
        message.WriteUInt16(text[i]);
    message.WriteUInt32(0);
}
} // namespace

QMNetMessageSendPtr BuildSpeechRequest(const SpeechRequest& speech)
{
    QMNetMessageSendPtr message = CreateGameMessage(kSpeechRequestId, true);
    message->WriteUInt8(speech.type);
    message->WriteUInt16(speech.hue);
    message->WriteUInt16(speech.second);
    WriteLanguage(*message, speech.language);
    WriteTerminatedText(*message, speech.text, kSpeechHeaderBytes);
    return message;
}

std::string PackKeywordBlock(std::span<const uint16_t> ids)
{
    std::string block;
    uint32_t pending = 0;
    int pendingBits = 0;
    auto put = [&](uint32_t value)
    {
        pending = (pending << 12) | (value & 0xFFF);
        pendingBits += 12;
        while (pendingBits >= 8)
        {
            pendingBits -= 8;
            block.push_back(static_cast<char>((pending >> pendingBits) & 0xFF));
        }
        pending &= (1u << pendingBits) - 1;
    };
    put(static_cast<uint32_t>(ids.size()));
    for (uint16_t id : ids)
        put(id);
    if (pendingBits > 0)
        block.push_back(static_cast<char>((pending << (8 - pendingBits)) & 0xFF));
    return block;
}

QMNetMessageSendPtr BuildKeywordSpeechRequest(uint8_t mode, uint16_t hue, std::string_view language,
                                              std::span<const uint16_t> ids, std::string_view utf8Text)
{
    if (ids.empty() || ids.size() > kMaxKeywordValue)
        return nullptr;
    if (std::any_of(ids.begin(), ids.end(), [](uint16_t id) { return id > kMaxKeywordValue; }))
        return nullptr;
    const std::string block = PackKeywordBlock(ids);
    const size_t payload = block.size() + utf8Text.size();
    const size_t pad = payload % 2;
    if (payload + pad > kKeywordPayloadBytes)
        return nullptr;
    QMNetMessageSendPtr message = CreateGameMessage(kSpeechRequestId, true);
    message->WriteUInt8(mode);
    message->WriteUInt16(hue);
    message->WriteUInt16(kSpeechFont);
    WriteLanguage(*message, language);
    message->WriteBytes(block.data(), static_cast<uint32_t>(block.size()));
    if (!utf8Text.empty())
        message->WriteBytes(utf8Text.data(), static_cast<uint32_t>(utf8Text.size()));
    if (pad != 0)
        message->WriteUInt8(0);
    message->WriteUInt32(0);
    return message;
}

QMNetMessageSendPtr BuildChatTextRequest(std::string_view language, const std::u16string& text)
{
    QMNetMessageSendPtr message = CreateGameMessage(kChatTextRequestId, true);
    WriteLanguage(*message, language);
    WriteTerminatedText(*message, text, kChatTextHeaderBytes + kChatTextTrailerBytes);
    message->WriteUInt16(0);
    return message;
}

std::string CurrentSpeechLanguage()
{
    const LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetLanguageCode() : std::string();
}
