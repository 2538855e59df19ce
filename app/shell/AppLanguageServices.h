// The application's side of the language settings: the login manager's confirmed login, the
// game connection for the client-language message and the script variable of looked-up text
// ids. The item properties and the UI log join when those systems exist.
#pragma once

#include "files/strings/ILanguageServices.h"

class AppLanguageServices : public ILanguageServices
{
public:
    bool IsLoginConfirmed() override;
    void SendClientLanguage(const std::string& code) override;
    void SetTextIdTokens(const std::vector<uint32_t>& ids) override;
};

// Creates the process-wide language settings with the application's services installed.
void CreateAppLanguageSettings();
