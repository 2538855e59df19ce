// The application's side of the language settings: the login manager's confirmed login and
// the game connection for the client-language message. The item properties, the UI log and
// the script variables join when those systems exist.
#pragma once

#include "files/strings/ILanguageServices.h"

class AppLanguageServices : public ILanguageServices
{
public:
    bool IsLoginConfirmed() override;
    void SendClientLanguage(const std::string& code) override;
};

// Creates the process-wide language settings with the application's services installed.
void CreateAppLanguageSettings();
