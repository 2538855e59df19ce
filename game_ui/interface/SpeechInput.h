// The chat line the scripts send (SendChat): the speech type from the text's own prefix or from
// the channel, the chat-command filter, the tell and reply names, then the speech action.
// SendTextEntry's reply to a server text-entry prompt lives beside it.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <string>

namespace qm_interface
{
constexpr int32_t kSpeechTell = 57;
constexpr int32_t kSpeechReply = 58;
constexpr int32_t kSpeechSay = 52;

// The speech type and where the message starts after the prefix.
struct SpeechPrefix
{
    int32_t type = kSpeechSay;
    std::u16string message;
};

// The speech actions (user actions): the prefix parser with its remembered type, the speech
// action itself, the tell recipient and the reply name.
class IInterfaceSpeech
{
public:
    virtual ~IInterfaceSpeech() = default;
    // A text without a prefix character gives the remembered type and the whole text.
    virtual SpeechPrefix ParseSpeechPrefix(const std::u16string& text) = 0;
    virtual void RunSpeechAction(int32_t type, const std::u16string& text) = 0;
    virtual std::u16string GetTellRecipient() = 0;
    virtual std::u16string GetReplyName() = 0;
};

// True when the first character selects the speech type itself: ! ' , / : ; [ \ |.
bool IsSpeechPrefixCharacter(char16_t character);
// SendChat(channel, text).
void SendChatText(const std::u16string& channel, const std::u16string& text);
} // namespace qm_interface

// The speech actions are `GetService<qm_interface::IInterfaceSpeech>()`: the chat line's speech
// of the user actions (game_ui/actions/ChatLineChannels) unless a test installs another.
template <> qm_interface::IInterfaceSpeech& DefaultService<qm_interface::IInterfaceSpeech>();
