// The application's side of the language settings: the login manager's confirmed login, the
// game connection for the client-language message and the script variable of looked-up text
// ids, the UI log, and the item-properties manager's cached texts.
#pragma once

#include "files/strings/ILanguageServices.h"

class AppLanguageServices : public ILanguageServices
{
public:
    bool IsLoginConfirmed() override;
    void SendClientLanguage(const std::string& code) override;
    void SetTextIdTokens(const std::vector<uint32_t>& ids) override;
    void LogInterfaceError(const std::string& line) override;
    void RebuildItemPropertyTexts() override;
};

// Creates the process-wide language settings with the application's services installed.
void CreateAppLanguageSettings();
