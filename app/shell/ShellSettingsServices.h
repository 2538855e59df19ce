// The settings services the application itself supplies: the user-settings folder, the start-up
// failure value, the language settings, its event processor, and the renderer's mode check and
// display re-application.
#pragma once

#include "app/settings/SettingsServices.h"

class ShellSettingsServices : public ISettingsServices
{
public:
    std::string GetSettingsFolder() override;
    int GetStartUpFailure() override;
    int32_t GetCurrentLanguage() override;
    void SetLanguage(int32_t language, bool englishNames) override;
    void PostEvent(uint32_t eventId) override;
    void AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen) override;
    void ApplyDisplaySettings(bool force) override;
};

// Installs the application's services (one process-wide object) for the settings to use.
void InstallShellSettingsServices();
