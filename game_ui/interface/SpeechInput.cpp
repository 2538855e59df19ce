// SendChat: the chat line handed to the speech actions.
#include "game_ui/interface/SpeechInput.h"

#include "game/systems/PartyList.h"

namespace qm_interface
{
namespace
{
// The characters that select a speech type on their own; "`" (a gesture) is not one of them here.
constexpr char16_t kSpeechPrefixCharacters[] = {u'!', u'\'', u',', u'/', u':', u';', u'[', u'\\', u'|'};
} // namespace

bool IsSpeechPrefixCharacter(char16_t character)
{
    for (char16_t prefix : kSpeechPrefixCharacters)
    {
        if (prefix == character)
            return true;
    }
    return false;
}

void SendChatText(const std::u16string& channel, const std::u16string& text)
{
    IInterfaceSpeech& speech = GetService<IInterfaceSpeech>();
    SpeechPrefix parsed;
    if (!text.empty() && IsSpeechPrefixCharacter(text[0]))
    {
        parsed = speech.ParseSpeechPrefix(text);
    }
    else
    {
        parsed = speech.ParseSpeechPrefix(channel);
        parsed.message = text;
    }
    // The party's own commands ("/quit", "/accept" ...) are carried out, not spoken.
    if (HandlePartySlashCommand(text))
        return;
    int32_t type = parsed.type;
    std::u16string message = parsed.message;
    if (type == kSpeechTell)
    {
        message = u"\"" + speech.GetTellRecipient() + u"\" " + message;
    }
    else if (type == kSpeechReply)
    {
        message = u"\"" + speech.GetReplyName() + u"\" " + message;
        type = kSpeechTell;
    }
    speech.RunSpeechAction(type, message);
}
} // namespace qm_interface
