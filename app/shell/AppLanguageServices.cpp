// Language services over the login manager and the game connection.
#include "app/shell/AppLanguageServices.h"

#include "app/settings/ScriptVar.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageFieldWriters.h"
#include "net/login/LoginManager.h"
#include "ui/core/CorvelInterface.h"

void AppLanguageServices::RebuildItemPropertyTexts()
{
    if (qm_items::QMItemPropertiesManager* manager = qm_items::GetItemPropertiesManager())
        manager->ReformatAll();
}

bool AppLanguageServices::IsLoginConfirmed()
{
    const LoginManager* login = GetLoginManager();
    return login != nullptr && login->IsLoginConfirmed();
}

void AppLanguageServices::SendClientLanguage(const std::string& code)
{
    if (const std::shared_ptr<GameServerConnection> game = GetGameServerConnection())
        game->Send(CreateClientLanguageMessage(code));
}

void AppLanguageServices::SetTextIdTokens(const std::vector<uint32_t>& ids)
{
    LuaVariablePath path;
    if (!ScriptVarPathFromName(path, "SystemData.TextIDToks"))
        return;
    ScriptVarSetNumberTable(path, std::vector<double>(ids.begin(), ids.end()));
}

void AppLanguageServices::LogInterfaceError(const std::string& line)
{
    // Without a running interface there is no UI log to write to.
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
        ui->LogF(CorvUi::kUiLogFilterError, "%s", line.c_str());
}

void CreateAppLanguageSettings()
{
    static AppLanguageServices services;
    CreateLanguageSettings()->SetServices(&services);
}
