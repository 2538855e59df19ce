// The speech actions until the user actions exist (STANDINS.md): the prefix parser with the chat
// command words and the remembered type, and a speech action that sends the plain speech
// request 0xAD of the chosen type on the game connection.
#pragma once

#include "game_ui/interface/SpeechInput.h"

namespace qm_interface
{
class StandInSpeechActions : public IInterfaceSpeech
{
public:
    SpeechPrefix ParseSpeechPrefix(const std::u16string& text) override;
    void RunSpeechAction(int32_t type, const std::u16string& text) override;
    std::u16string GetTellRecipient() override { return m_tellRecipient; }
    std::u16string GetReplyName() override { return m_replyName; }

    void SetTellRecipient(const std::u16string& name) { m_tellRecipient = name; }
    void SetReplyName(const std::u16string& name) { m_replyName = name; }
    int32_t GetRememberedType() const { return m_remembered; }
    void Reset();

private:
    int32_t m_remembered = kSpeechSay;
    std::u16string m_tellRecipient;
    std::u16string m_replyName;
};

StandInSpeechActions& GetStandInSpeechActions();
} // namespace qm_interface
