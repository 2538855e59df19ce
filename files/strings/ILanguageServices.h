// What the language settings need from the layers above the files: the login state and the
// game connection for the client-language message, the item properties' cached texts, the UI
// log and the script variable of looked-up text ids. The application installs them; the
// defaults do nothing and report no confirmed login.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ILanguageServices
{
public:
    virtual ~ILanguageServices() = default;

    // True when a login manager exists and its login to a shard has been confirmed.
    virtual bool IsLoginConfirmed() { return false; }
    // Sends the client-language message (0xBF, sub-command 0x000B) with the code on the game
    // connection.
    virtual void SendClientLanguage(const std::string& /*code*/) {}
    // Has the item-properties manager, when it exists, rebuild its cached texts.
    virtual void RebuildItemPropertyTexts() {}
    // One error line on the UI log.
    virtual void LogInterfaceError(const std::string& /*line*/) {}
    // Sets "SystemData.TextIDToks" to the ids as a table of numbers, in order.
    virtual void SetTextIdTokens(const std::vector<uint32_t>& /*ids*/) {}
};
