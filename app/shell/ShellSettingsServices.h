// The settings services the application itself supplies: the user-settings folder, the start-up
// failure value, the language settings, its event processor, the renderer's mode check and
// display re-application, the script mirror, the key bindings and the login's names.
#pragma once

#include "app/settings/SettingsServices.h"

class ShellSettingsServices : public ISettingsShell
{
public:
    std::string GetSettingsFolder() override;
    int GetStartUpFailure() override;
    int32_t GetCurrentLanguage() override;
    void SetLanguage(int32_t language, bool englishNames) override;
    void PostEvent(uint32_t eventId) override;
    void AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen) override;
    void ApplyDisplaySettings(bool force) override;
    void PushSettingsToScript(bool postEvent) override;
    bool GetDefaultKeyBindings(bool legacy,
                               std::array<KeyBinding, UserSettings::kKeyBindingCount>& slots) override;
    void ApplyKeyBindings() override;
    void GetLoginNames(std::string& account, std::string& shard, std::string& character) override;
    bool IsInPlayState() override;
};

// Installs the application's side of the settings services (one process-wide object), and
// removes it again.
void InstallShellSettingsServices();
void RemoveShellSettingsServices();
