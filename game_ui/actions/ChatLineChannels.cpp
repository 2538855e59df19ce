// The chat line's channel state, its commands and prefixes, the prompt and "CheckForNewChannel".
#include "game_ui/actions/ChatLineChannels.h"

#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game_ui/actions/QMUserActionSpeech.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/widgets/TextEditBox.h"

#include <iterator>
#include <lua.hpp>
#include <memory>

namespace qm_actions
{
namespace
{
constexpr ChatCommandEntry kChatCommands[] = {
    {u"/whisper", 57, u"", 7},
    {u"/t", 57, u"TELL", 3},
    {u"/w", 57, u"", 7},
    {u"/reply", 58, u"TELL", 3},
    {u"/r", 58, u"TELL", 3},
    {u"/party", 65, u"PARTY", 9},
    {u"/p", 65, u"PARTY", 9},
    {u"/say", 52, u"SAY", 2},
    {u"/s", 52, u"SAY", 2},
    {u"/chat", 70, u"", 4},
    {u"/c", 70, u"", 4},
    {u"/emote", 53, u"", 5},
    {u"/gesture", 66, u"", 6},
    {u"/yell", 55, u"YELL", 8},
    {u"/guild", 67, u"GUILD", 10},
    {u"/g", 67, u"GUILD", 10},
    {u"/alliance", 68, u"ALLIANCE", 11},
    {u"/a", 68, u"ALLIANCE", 11},
    {u"/gm", 60, u"GM", 13},
    {u"/x", 118, u"GC", 14},
};

struct PrefixCharacter
{
    char16_t character;
    int32_t type;
};

constexpr PrefixCharacter kPrefixCharacters[] = {
    {u'!', kTypeSpeechYell},   {u'\'', kTypeSpeechCrossShard}, {u',', kTypeSpeechConf},
    {u':', kTypeSpeechEmote},  {u';', kTypeSpeechWhisper},     {u'[', kTypeSpeechGMCommand},
    {u'\\', kTypeSpeechGuild}, {u'`', kTypeSpeechGesture},     {u'|', kTypeSpeechAlliance},
};

// Chat command words and tell targets hold at most this many characters.
constexpr size_t kMaxChatWord = 255;

uint16_t ChannelHue(int32_t colourIndex)
{
    ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get();
    return chat != nullptr ? chat->GetChannelHue(colourIndex) : 0;
}

// The first word of the text in lower case and where the rest begins.
std::u16string FirstWord(const std::u16string& text, size_t& restStart)
{
    char16_t word[kMaxChatWord + 1] = {};
    const char16_t* rest = qm_interface::GetNextLowercaseWord(text.c_str(), word, std::size(word));
    restStart = static_cast<size_t>(rest - text.c_str());
    return word;
}

std::u16string CurrentPrompt()
{
    return BuildChannelPrompt(GetCurrentChannelLabel(), !GetChatLineState().tellTarget.empty(), false);
}

int ReturnPrompt(lua_State* state, const std::u16string& prompt, uint16_t hue)
{
    LuaData text;
    text.SetWString(prompt);
    text.Push(state);
    lua_pushnumber(state, hue);
    return 2;
}
} // namespace

std::span<const ChatCommandEntry> GetChatCommandTable()
{
    return kChatCommands;
}

ChatLineState& GetChatLineState()
{
    static ChatLineState state;
    return state;
}

void ResetChatLineState()
{
    GetChatLineState() = ChatLineState();
}

ChatCommandMatch LookupChatCommand(std::u16string_view word)
{
    for (const ChatCommandEntry& entry : kChatCommands)
    {
        if (word == entry.command)
            return {entry.type, entry.label, ChannelHue(entry.colourIndex)};
    }
    return {kTypeSpeechUserCommand, {}, GetChatLineState().hue};
}

bool IsChannelPrefixCharacter(char16_t character)
{
    for (const PrefixCharacter& prefix : kPrefixCharacters)
    {
        if (prefix.character == character)
            return true;
    }
    return false;
}

int32_t GetChannelFromPrefix(const std::u16string& line, size_t& start)
{
    start = 0;
    ChatLineState& state = GetChatLineState();
    if (line.empty())
        return state.channel;
    for (const PrefixCharacter& prefix : kPrefixCharacters)
    {
        if (prefix.character == line.front())
            return prefix.type;
    }
    if (line.front() != u'/')
        return state.channel;
    size_t rest = 0;
    const ChatCommandMatch command = LookupChatCommand(FirstWord(line, rest));
    if (command.type == kTypeSpeechUserCommand)
        return kTypeSpeechUserCommand;
    state.channel = command.type;
    state.hue = command.hue;
    start = rest;
    return command.type;
}

std::u16string GetCurrentChannelLabel()
{
    for (const ChatCommandEntry& entry : kChatCommands)
    {
        if (entry.type == GetChatLineState().channel)
            return entry.label;
    }
    return {};
}

std::u16string BuildChannelPrompt(const std::u16string& label, bool tell, bool reply)
{
    if (tell)
        return label + u" " + GetChatLineState().tellTarget;
    if (reply)
        return label + u" " + GetChatLineState().replyTarget;
    return label;
}

void SetReplyTarget(const std::u16string& name)
{
    GetChatLineState().replyTarget = name;
}

void SayText(const std::u16string& text, int32_t typeId)
{
    const std::shared_ptr<QMUserActionSpeech> action = CreateSpeechAction(typeId);
    if (action == nullptr)
        return;
    action->SetText(text);
    action->Execute(0.0f, false);
}

int CheckForNewChannelFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return 0;
    LuaData name(LuaData::kString);
    if (lua_gettop(state) != 1)
    {
        host->ReportInvalidParameters(state, &CheckForNewChannelFunction, lua_gettop(state), &name, 1);
        return 0;
    }
    if (!host->GetParameters(state, &CheckForNewChannelFunction, 1, &name))
        return 0;
    const std::string windowName(name.GetString());
    CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    CorvUi::Window* window = ui != nullptr ? ui->FindWindow(windowName) : nullptr;
    if (window == nullptr)
    {
        host->RaiseError("Error in function call 'TextEditBoxCheckForNewChannel': Window %s does not exist",
                         windowName.c_str());
        return 0;
    }
    auto* box = dynamic_cast<CorvUi::TextEditBox*>(window);
    if (box == nullptr || window->GetTypeId() != CorvUi::WindowType::kTextEditBox)
    {
        host->RaiseError(
            "Error in function call 'TextEditBoxCheckForNewChannel': Window %s is not a TextEditBox",
            windowName.c_str());
        return 0;
    }
    const std::u16string text = box->GetText();
    size_t restStart = 0;
    const std::u16string word = FirstWord(text, restStart);
    ChatLineState& line = GetChatLineState();
    if (text.size() == word.size())
        return ReturnPrompt(state, CurrentPrompt(), line.hue);
    const std::u16string rest = text.substr(restStart);
    const ChatCommandMatch command = LookupChatCommand(word);
    const int32_t channel = command.type != kTypeSpeechUserCommand ? command.type : line.channel;
    line.channel = channel;
    line.hue = command.hue;
    std::u16string message = rest;
    if (channel == kTypeSpeechTell)
    {
        std::u16string name;
        if (command.type == kTypeSpeechTell)
        {
            char16_t target[kMaxChatWord + 1] = {};
            const char16_t* after = qm_interface::GetNextCommaField(rest.c_str(), target, std::size(target));
            name = target;
            line.tellTarget = name;
            message = rest.substr(static_cast<size_t>(after - rest.c_str()));
        }
        if (name.size() == rest.size())
            return ReturnPrompt(state, CurrentPrompt(), line.hue);
    }
    else
    {
        line.tellTarget = channel == kTypeSpeechReply ? line.replyTarget : std::u16string();
    }
    std::u16string label = command.label;
    if (label.empty())
        label = GetCurrentChannelLabel();
    else
        box->SetText(message);
    return ReturnPrompt(
        state, BuildChannelPrompt(label, channel == kTypeSpeechTell, channel == kTypeSpeechReply), line.hue);
}

qm_interface::SpeechPrefix ChatLineSpeech::ParseSpeechPrefix(const std::u16string& text)
{
    qm_interface::SpeechPrefix parsed;
    size_t start = 0;
    parsed.type = GetChannelFromPrefix(text, start);
    // The chat line sends what follows a one-character prefix; the prefix itself stays at start.
    if (!text.empty() && IsChannelPrefixCharacter(text.front()))
        start = 1;
    parsed.message = text.substr(start);
    return parsed;
}

ChatLineSpeech& GetChatLineSpeech()
{
    static ChatLineSpeech speech;
    return speech;
}
} // namespace qm_actions

template <> qm_interface::IInterfaceSpeech& DefaultService<qm_interface::IInterfaceSpeech>()
{
    return qm_actions::GetChatLineSpeech();
}
