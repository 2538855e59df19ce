// The speech message the test shard sends and the speech requests it reads.
#include "tools/shardlib/SpeechMessageBuilders.h"

#include "core/text/TextConvert.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr uint8_t kSpeechMessage = 0xAE;
constexpr uint8_t kUnicodeSpeechRequest = 0xAD;
constexpr uint8_t kAsciiSpeechRequest = 0x03;
constexpr uint8_t kKeywordBits = 0xC0;
constexpr size_t kSpeechNameBytes = 30;
// The whole message keeps within its 16-bit length.
constexpr size_t kMaxSpeechUnits = 30000;

uint16_t SpeechU16(const MessageBytes& bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}
} // namespace

MessageBytes BuildSpeechMessage(const ShardSpeech& speech)
{
    BigEndianWriter w;
    w.U32(speech.speaker).U16(speech.body).U8(speech.type).U16(speech.hue).U16(speech.font);
    for (const char c : std::string_view("ENU\0", 4))
        w.U8(static_cast<uint8_t>(c));
    for (size_t i = 0; i < kSpeechNameBytes; ++i)
        w.U8(i < speech.name.size() ? static_cast<uint8_t>(speech.name[i]) : 0);
    const size_t units = std::min(speech.text.size(), kMaxSpeechUnits);
    for (size_t i = 0; i < units; ++i)
        w.U16(speech.text[i]);
    w.U16(0);
    return FrameMessage(kSpeechMessage, w.bytes, true);
}

bool ReadSpeechRequest(const MessageBytes& message, ShardSpeech& speech)
{
    if (message.size() >= 8 && message[0] == kAsciiSpeechRequest)
    {
        speech.type = message[3];
        speech.hue = SpeechU16(message, 4);
        speech.font = SpeechU16(message, 6);
        speech.text.clear();
        for (size_t at = 8; at < message.size() && message[at] != 0; ++at)
            speech.text.push_back(static_cast<char16_t>(message[at]));
        return true;
    }
    if (message.size() < 12 || message[0] != kUnicodeSpeechRequest)
        return false;
    const uint8_t mode = message[3];
    const bool keywords = (mode & kKeywordBits) == kKeywordBits;
    speech.type = keywords ? static_cast<uint8_t>(mode & ~kKeywordBits) : mode;
    speech.hue = SpeechU16(message, 4);
    speech.font = SpeechU16(message, 6);
    speech.text.clear();
    size_t at = 12;
    if (keywords)
    {
        // The count and the ids, 12 bits each, the last byte filled up.
        if (message.size() < at + 2)
            return false;
        const size_t count = static_cast<size_t>(message[at]) << 4 | message[at + 1] >> 4;
        at += ((count + 1) * 12 + 7) / 8;
        if (message.size() < at)
            return false;
        size_t end = at;
        while (end < message.size() && message[end] != 0)
            ++end;
        speech.text =
            Utf8ToUtf16String(std::string_view(reinterpret_cast<const char*>(message.data() + at), end - at));
        return true;
    }
    for (; at + 1 < message.size(); at += 2)
    {
        const uint16_t unit = SpeechU16(message, at);
        if (unit == 0)
            break;
        speech.text.push_back(static_cast<char16_t>(unit));
    }
    return true;
}
