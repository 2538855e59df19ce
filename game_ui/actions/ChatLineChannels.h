// The chat line's channels: the slash commands and one-character prefixes that choose what a
// typed line is sent as, the current channel and its hue, the tell and reply targets, and the
// prompt the chat window shows beside its box. The state lasts for the whole run (it survives
// logging out and in). Also the chat line's speech (`IInterfaceSpeech`), which sends a line as a
// fresh speech action. Main thread only.
#pragma once

#include "game_ui/interface/SpeechInput.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct lua_State;

namespace qm_actions
{
// One chat command: the word (lower case, with its "/"), the action type it selects, the label
// of the prompt and the chat layer's colour index of its hue.
struct ChatCommandEntry
{
    const char16_t* command;
    int32_t type;
    const char16_t* label;
    int32_t colourIndex;
};
// The twenty commands in look-up order.
std::span<const ChatCommandEntry> GetChatCommandTable();

struct ChatLineState
{
    int32_t channel = 52;
    uint16_t hue = 53;
    std::u16string tellTarget;
    std::u16string replyTarget;
};
ChatLineState& GetChatLineState();
// Back to channel 52, hue 53 and no targets (a test's fresh start).
void ResetChatLineState();

struct ChatCommandMatch
{
    // 61 (a user command) when the word is no chat command.
    int32_t type = 61;
    std::u16string label;
    uint16_t hue = 0;
};
// The first command equal to the word; its hue from the chat layer's channel hues. No command:
// type 61, no label and the current channel hue.
ChatCommandMatch LookupChatCommand(std::u16string_view word);

// The type a typed line is sent as, and where its message starts. A one-character prefix gives its
// type with start on the prefix and changes nothing; a "/" command becomes the current channel
// (with its hue) and start moves past the word and the one character after it; an unknown "/" word
// gives 61 with start on the "/"; any other line gives the current channel.
int32_t GetChannelFromPrefix(const std::u16string& line, size_t& start);
// True for the characters that select a type on their own: ! ' , : ; [ \ ` |.
bool IsChannelPrefixCharacter(char16_t character);

// The label of the first command of the current channel; empty when none has it.
std::u16string GetCurrentChannelLabel();
// The label, then a blank and the tell target (tell) or the reply target (reply).
std::u16string BuildChannelPrompt(const std::u16string& label, bool tell, bool reply);
void SetReplyTarget(const std::u16string& name);

// Says the text as a fresh action of a speech type, once; other types do nothing.
void SayText(const std::u16string& text, int32_t typeId);

// "CheckForNewChannel" (window name): reads the chat edit box, switches the channel when it
// begins with a chat command and answers the prompt and its hue.
int CheckForNewChannelFunction(lua_State* state);

// The chat line's speech: the prefix parser and the speech actions behind SendChat.
class ChatLineSpeech : public qm_interface::IInterfaceSpeech
{
public:
    // The type of GetChannelFromPrefix; after a one-character prefix the message is the rest.
    qm_interface::SpeechPrefix ParseSpeechPrefix(const std::u16string& text) override;
    void RunSpeechAction(int32_t type, const std::u16string& text) override { SayText(text, type); }
    std::u16string GetTellRecipient() override { return GetChatLineState().tellTarget; }
    std::u16string GetReplyName() override { return GetChatLineState().replyTarget; }
};

ChatLineSpeech& GetChatLineSpeech();
} // namespace qm_actions
