// The speech actions' saving, loading and execution: the plain and keyword speech requests, the
// conference request, party private messages and the kinds that send nothing.
#include "game_ui/actions/QMUserActionSpeech.h"

#include "core/text/TextConvert.h"
#include "game/handlers/PartyPacketHandler.h"
#include "game/handlers/PlayerRequests.h"
#include "game/handlers/SpeechRequests.h"
#include "game/systems/PartyList.h"
#include "game_ui/actions/SpeechKeywordTable.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/InterfaceShell.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace qm_actions
{
namespace
{
constexpr uint32_t kNotInPartyText = 1079161;
constexpr int32_t kPartyChatChannel = 9;

uint16_t CurrentSpeechHue()
{
    return GetService<qm_interface::IInterfaceSettings>().GetSpeechHue();
}

void SendPlainSpeech(uint8_t mode, const std::u16string& text)
{
    SpeechRequest request;
    request.type = mode;
    request.hue = CurrentSpeechHue();
    request.second = kSpeechFont;
    request.language = CurrentSpeechLanguage();
    request.text = text;
    SendGameMessage(BuildSpeechRequest(request));
}

// The text with the ids of the keyword phrases it says, when it says any and the keyword form
// holds it; false when the plain form is to be sent instead.
bool SendKeywordSpeech(const std::u16string& text, int32_t typeId)
{
    const std::vector<uint16_t> ids = GetSpeechKeywordTable().Match(text);
    if (ids.empty())
        return false;
    // Every character takes a byte at least: a longer text cannot fit beside the block.
    if (text.size() >= kKeywordPayloadBytes)
        return false;
    const int count = static_cast<int>(text.size());
    std::string utf8(static_cast<size_t>(Utf16ToUtf8(nullptr, 0, text.data(), count)) + 1, '\0');
    utf8.resize(
        static_cast<size_t>(Utf16ToUtf8(utf8.data(), static_cast<int>(utf8.size()), text.data(), count)));
    const uint8_t mode = typeId == kTypeSpeechWhisper ? kKeywordWhisperMode : kKeywordSayMode;
    QMNetMessageSendPtr message =
        BuildKeywordSpeechRequest(mode, CurrentSpeechHue(), CurrentSpeechLanguage(), ids, utf8);
    if (message == nullptr)
        return false;
    SendGameMessage(message);
    return true;
}

// A private message to every member of the party (ids of 0 skipped); false when the player is in
// no party.
bool SendToParty(const std::u16string& text)
{
    const PartyList* party = GetPartyList();
    if (party == nullptr || party->GetMemberCount() == 0)
        return false;
    for (uint64_t member : *party)
    {
        if (member != 0)
            SendPartyPrivateMessage(static_cast<uint32_t>(member), text);
    }
    return true;
}
} // namespace

bool IsPetCommandType(int32_t typeId)
{
    return typeId >= kTypeFirstPetCommand && typeId <= kTypeLastPetCommand;
}

bool IsBoatCommandType(int32_t typeId)
{
    return typeId >= kTypeFirstBoatCommand && typeId <= kTypeLastBoatCommand;
}

bool IsSpeechType(int32_t typeId)
{
    if (typeId == kTypeSpeechReply || typeId == kTypeSpeechFaction)
        return false;
    return (typeId >= kTypeSpeechSay && typeId <= kTypeLastBoatCommand) || typeId == kTypeSpeechCrossShard;
}

uint8_t GetSpeechMode(int32_t typeId)
{
    switch (typeId)
    {
    case kTypeSpeechEmote:
        return 2;
    case kTypeSpeechWhisper:
        return 8;
    case kTypeSpeechYell:
        return 9;
    case kTypeSpeechBroadcast:
        return 1;
    case kTypeSpeechTell:
        return 3;
    case kTypeSpeechTalk:
        return 4;
    case kTypeSpeechGMCommand:
        return 15;
    case kTypeSpeechUserCommand:
        return 5;
    case kTypeSpeechEcho:
        return 6;
    case kTypeSpeechEBark:
        return 7;
    case kTypeSpeechReqSay:
        return 10;
    case kTypeSpeechParty:
        return 11;
    case kTypeSpeechGesture:
        return 12;
    case kTypeSpeechGuild:
        return 13;
    case kTypeSpeechAlliance:
        return 14;
    case kTypeSpeechFaction:
        return 17;
    case kTypeSpeechConf:
        return 18;
    case kTypeSpeechCrossShard:
        return 19;
    default:
        return 0;
    }
}

bool QMUserActionSpeech::Save(TiXmlElement& element) const
{
    QMUserAction::Save(element);
    char utf8[kMaxSavedSpeechBytes + 1] = {};
    Utf16ToUtf8(utf8, sizeof(utf8), m_text.data(), static_cast<int>(m_text.size()));
    element.SetAttribute("text", utf8);
    return true;
}

int32_t QMUserActionSpeech::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const int32_t type = GetType();
    if ((type == kTypeSpeechSay || type == kTypeSpeechWhisper || IsPetCommandType(type) ||
         IsBoatCommandType(type)) &&
        SendKeywordSpeech(m_text, type))
        return kExecuteFinished;
    switch (type)
    {
    case kTypeSpeechEmote:
        SendPlainSpeech(GetSpeechMode(type), u"*" + m_text + u"*");
        return kExecuteFinished;
    case kTypeSpeechTell:
        return kExecuteFinished;
    case kTypeSpeechConf:
        SendGameMessage(BuildChatTextRequest(CurrentSpeechLanguage(), u"a" + m_text));
        return kExecuteFinished;
    case kTypeSpeechCrossShard:
        return SayInGlobalChat(m_text);
    case kTypeSpeechParty:
        if (SendToParty(m_text))
            return kExecuteFinished;
        // Out of a party the text still goes out, as party speech.
        qm_interface::AddChatTextFromTid(kNotInPartyText, kPartyChatChannel);
        break;
    default:
        break;
    }
    SendPlainSpeech(GetSpeechMode(type), m_text);
    return kExecuteFinished;
}

UserActionPtr QMUserActionSpeechFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr action = QMUserActionFactory::CreateFromSettings(element);
    auto* speech = dynamic_cast<QMUserActionSpeech*>(action.get());
    if (speech == nullptr)
        return nullptr;
    const char* text = element.Attribute("text");
    char16_t wide[kUtf8ToUtf16Capacity] = {};
    const int count = text != nullptr ? Utf8ToUtf16(wide, text, static_cast<int>(std::strlen(text))) : 0;
    speech->SetText(std::u16string(wide, static_cast<size_t>(std::max(count, 0))));
    return action;
}
} // namespace qm_actions
