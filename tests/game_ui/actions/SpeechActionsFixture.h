// A running interface with a game connection, English texts for the notices the speech actions
// show, the speech family's functions on the interface's script host and a fresh chat line:
// what the speech action tests share.
#pragma once

#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/actions/ChatLineChannels.h"
#include "game_ui/actions/SpeechKeywordTable.h"
#include "game_ui/actions/UserActionLuaFunctions.h"
#include "net/core/GameServerConnection.h"
#include "tests/game_ui/interface/InterfaceTestShell.h"
#include "tests/support/net/NetTestHelpers.h"
#include "ui/core/TextLog.h"

#include <memory>
#include <string>
#include <vector>

namespace speechtest
{
// The record of a keyword file: each unit little-endian.
inline std::vector<uint8_t> KeywordFile(std::u16string_view text)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : text)
    {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// The UTF-16 units of a text, big-endian.
inline Bytes Units(std::u16string_view text)
{
    Bytes bytes;
    for (char16_t unit : text)
    {
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    }
    return bytes;
}

class SpeechActions : public InterfaceLifeTest::InterfaceLife
{
protected:
    void SetUp() override
    {
        InterfaceLife::SetUp();
        ASSERT_TRUE(CreateGameServerConnection());
        LanguageSettings* language = CreateLanguageSettings();
        language->SetLanguageId(1);
        language->SetTableLoader([this](uint32_t id) { return id == 4 ? french : english; });
        for (uint32_t textId : {1079161u, 1079336u, 1158409u, 1158423u, 1158429u})
            english->SetString(textId, u"notice " + Number(textId));
        qm_interface::InitializeInterface();
        qm_actions::RegisterUserActionLuaFunctions(Host());
        qm_actions::ResetChatLineState();
        qm_actions::GetSpeechKeywordTable().Clear();
        GetGameServerConnection()->GetSendQueue().Clear();
    }
    void TearDown() override
    {
        qm_actions::GetSpeechKeywordTable().Clear();
        qm_actions::ResetChatLineState();
        InterfaceLife::TearDown();
        DestroyLanguageSettings();
        DestroyGameServerConnection();
    }

    static std::u16string Number(uint32_t value)
    {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }
    // Every message sent since the last call, each whole.
    std::vector<Bytes> TakeSent()
    {
        const Bytes sent = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        GetGameServerConnection()->GetSendQueue().Clear();
        std::vector<Bytes> messages;
        for (size_t at = 0; at + 3 <= sent.size();)
        {
            const size_t length = (static_cast<size_t>(sent[at + 1]) << 8) | sent[at + 2];
            if (length < 3 || at + length > sent.size())
            {
                ADD_FAILURE() << "a message that does not fit the queue";
                break;
            }
            messages.emplace_back(sent.begin() + static_cast<std::ptrdiff_t>(at),
                                  sent.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        }
        return messages;
    }
    void LoadKeywords(std::u16string_view file)
    {
        qm_actions::GetSpeechKeywordTable().Parse(KeywordFile(file));
    }
    CorvUi::TextLog& Chat() { return *CorvUi::CorvelInterface::Get()->FindTextLog("Chat"); }
    // The chat lines as "channel|source|text".
    std::vector<std::u16string> ChatLines()
    {
        std::vector<std::u16string> lines;
        for (size_t i = 0; i < Chat().GetEntryCount(); ++i)
        {
            const CorvUi::TextLogEntry& entry = Chat().GetEntry(i);
            lines.push_back(Number(static_cast<uint32_t>(entry.filter)) + u"|" + entry.source + u"|" +
                            entry.text);
        }
        return lines;
    }

    std::shared_ptr<LocalizedStringTableAsset> english = std::make_shared<LocalizedStringTableAsset>();
    std::shared_ptr<LocalizedStringTableAsset> french = std::make_shared<LocalizedStringTableAsset>();
};
} // namespace speechtest
