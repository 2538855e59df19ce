// SendChat and the stand-in speech actions.
#include "game_ui/interface/SpeechInput.h"

#include "files/strings/LanguageSettings.h"
#include "game/handlers/PlayerRequests.h"
#include "game/handlers/QMChatSpamHandler.h"
#include "game/systems/PartyList.h"
#include "game_ui/interface/StandInSpeechActions.h"

#include <iterator>

namespace qm_interface
{
namespace
{
constexpr uint16_t kStandInSpeechHue = 52;

struct SpeechCharacterType
{
    char16_t character;
    int32_t type;
};

constexpr SpeechCharacterType kSpeechCharacterTypes[] = {
    {u'!', 55}, {u'\'', 118}, {u',', 70}, {u':', 53}, {u';', 54}, {u'[', 60}, {u'\\', 67}, {u'|', 68},
};

struct SpeechCommandWord
{
    const char16_t* word;
    int32_t type;
};

// The chat command words, lower case.
constexpr SpeechCommandWord kSpeechCommandWords[] = {
    {u"whisper", 57}, {u"t", 57},        {u"w", 57},       {u"reply", 58}, {u"r", 58},
    {u"party", 65},   {u"p", 65},        {u"say", 52},     {u"s", 52},     {u"chat", 70},
    {u"c", 70},       {u"emote", 53},    {u"gesture", 66}, {u"yell", 55},  {u"guild", 67},
    {u"g", 67},       {u"alliance", 68}, {u"a", 68},       {u"gm", 60},    {u"x", 118},
};
// A "/" word that is no chat command runs as a local user command.
constexpr int32_t kSpeechUserCommand = 61;

char16_t LowerSpeechUnit(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
} // namespace

bool IsSpeechPrefixCharacter(char16_t character)
{
    if (character == u'/')
        return true;
    for (const SpeechCharacterType& entry : kSpeechCharacterTypes)
    {
        if (entry.character == character)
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

// ---- Stand-in ----------------------------------------------------------------------------------

SpeechPrefix StandInSpeechActions::ParseSpeechPrefix(const std::u16string& text)
{
    SpeechPrefix result;
    result.type = m_remembered;
    if (text.empty())
        return result;
    const char16_t first = text[0];
    for (const SpeechCharacterType& entry : kSpeechCharacterTypes)
    {
        if (entry.character == first)
        {
            result.type = entry.type;
            result.message = text.substr(1);
            return result;
        }
    }
    if (first != u'/')
    {
        result.message = text;
        return result;
    }
    size_t end = 1;
    std::u16string word;
    while (end < text.size() && text[end] != u' ')
        word.push_back(LowerSpeechUnit(text[end++]));
    // One blank after the command word belongs to the prefix.
    result.message = end < text.size() ? text.substr(end + 1) : std::u16string();
    result.type = kSpeechUserCommand;
    for (const SpeechCommandWord& entry : kSpeechCommandWords)
    {
        if (word == entry.word)
        {
            result.type = entry.type;
            m_remembered = entry.type;
            break;
        }
    }
    return result;
}

void StandInSpeechActions::RunSpeechAction(int32_t type, const std::u16string& text)
{
    SpeechRequest request;
    request.type = static_cast<uint8_t>(type);
    request.hue = kStandInSpeechHue;
    if (LanguageSettings* language = GetLanguageSettings())
        request.language = language->GetLanguageCode();
    request.text = text;
    SendGameMessage(BuildSpeechRequest(request));
}

void StandInSpeechActions::Reset()
{
    m_remembered = kSpeechSay;
    m_tellRecipient.clear();
    m_replyName.clear();
}

StandInSpeechActions& GetStandInSpeechActions()
{
    static StandInSpeechActions standIn;
    return standIn;
}
} // namespace qm_interface

template <> qm_interface::IInterfaceSpeech& DefaultService<qm_interface::IInterfaceSpeech>()
{
    return qm_interface::GetStandInSpeechActions();
}
