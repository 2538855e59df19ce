// The application's side of the settings services.
#include "app/shell/ShellSettingsServices.h"

#include "app/engine/DisplayModeControl.h"
#include "app/input/KeyBindingSlots.h"
#include "app/input/KeyBindings.h"
#include "app/settings/SettingsMirror.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/QMApplication.h"
#include "core/events/Event.h"
#include "files/strings/LanguageSettings.h"
#include "net/login/LoginManager.h"

namespace
{
constexpr int kSettingsFolder = 6;
} // namespace

std::string ShellSettingsServices::GetSettingsFolder()
{
    QMApplication* app = QMApplication::GetInstance();
    return app != nullptr ? app->GetDirectory(kSettingsFolder) : std::string();
}

int ShellSettingsServices::GetStartUpFailure()
{
    QMApplication* app = QMApplication::GetInstance();
    return app != nullptr ? static_cast<int>(app->GetRendererFailed()) : 0;
}

int32_t ShellSettingsServices::GetCurrentLanguage()
{
    const LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? static_cast<int32_t>(language->GetCurrentLanguage())
                               : static_cast<int32_t>(kLanguageEnglish);
}

void ShellSettingsServices::SetLanguage(int32_t language, bool englishNames)
{
    if (LanguageSettings* settings = GetLanguageSettings())
        settings->SetLanguage(englishNames, static_cast<uint32_t>(language));
}

void ShellSettingsServices::PostEvent(uint32_t eventId)
{
    DispatchApplicationEvent(eventId);
}

void ShellSettingsServices::AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth,
                                              bool fullScreen)
{
    ::AdjustDisplayMode(width, height, depth, fullScreen, false);
}

void ShellSettingsServices::ApplyDisplaySettings(bool force)
{
    QMApplication* app = QMApplication::GetInstance();
    if (app != nullptr)
    {
        app->ApplyDisplaySettings(force);
    }
}

void ShellSettingsServices::PushSettingsToScript(bool postEvent)
{
    ::PushSettingsToScript(postEvent);
}

bool ShellSettingsServices::GetDefaultKeyBindings(
    bool legacy, std::array<KeyBinding, UserSettings::kKeyBindingCount>& slots)
{
    input::CopyDefaultKeyBindings(legacy, slots);
    return true;
}

void ShellSettingsServices::ApplyKeyBindings()
{
    ::ApplyKeyBindings();
}

void ShellSettingsServices::GetLoginNames(std::string& account, std::string& shard, std::string& character)
{
    const LoginManager* login = GetLoginManager();
    account = login != nullptr ? login->GetAccount() : std::string();
    shard = login != nullptr ? login->GetShardName() : std::string();
    character = login != nullptr ? login->GetCharacterName() : std::string();
}

bool ShellSettingsServices::IsInPlayState()
{
    const QMApplication* app = QMApplication::GetInstance();
    return app != nullptr && app->IsInPlayState();
}

namespace
{
ShellSettingsServices s_shellSettingsServices;
} // namespace

void InstallShellSettingsServices()
{
    ServiceSlot<ISettingsShell>::Install(&s_shellSettingsServices);
}

void RemoveShellSettingsServices()
{
    ServiceSlot<ISettingsShell>::Remove(&s_shellSettingsServices);
}
