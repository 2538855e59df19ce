// The defaults of the settings record and the first-run choice by hardware.
#include "app/settings/SettingsDefaults.h"

#include "app/settings/CharacterSettingsSchema.h"
#include "app/settings/SettingsSchema.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"

namespace
{
bool SameMode(const DisplayModeSetting& a, const DisplayModeSetting& b)
{
    return a.width == b.width && a.height == b.height && a.depth == b.depth;
}

} // namespace

void ResetSettingsToDefaults(bool apply)
{
    UserSettings& settings = GetUserSettings();
    GraphicsSettings& graphics = settings.graphics;
    const GraphicsSettings defaults;

    const bool displayChanged = !SameMode(graphics.fullScreen, defaults.fullScreen) ||
                                !SameMode(graphics.windowed, defaults.windowed) ||
                                graphics.useFullScreen != defaults.useFullScreen ||
                                graphics.showWindowFrame != defaults.showWindowFrame;
    const bool viewportChanged = graphics.viewportSize.x != defaults.viewportSize.x ||
                                 graphics.viewportSize.y != defaults.viewportSize.y ||
                                 graphics.viewportPos.x != defaults.viewportPos.x ||
                                 graphics.viewportPos.y != defaults.viewportPos.y;
    const bool gammaChanged = graphics.gamma != defaults.gamma;
    const bool soundChanged = !graphics.master.enabled || !graphics.effects.enabled ||
                              !graphics.music.enabled || graphics.master.volume != 1.0f ||
                              graphics.effects.volume != 1.0f || graphics.music.volume != 1.0f;
    const InterfaceSettings interfaceDefaults;
    const int32_t language = GetService<ISettingsShell>().GetCurrentLanguage();
    const bool interfaceChanged =
        settings.language.type != language ||
        settings.interface.customUiScale != interfaceDefaults.customUiScale ||
        settings.interface.customGenericGumpScale != interfaceDefaults.customGenericGumpScale;

    // Every field of the settings file, then what the table does not hold.
    ResetSettingFields(settings);
    if (gammaChanged && apply)
    {
        GetService<ISettingsWorldViewer>().SetLightingGamma(graphics.gamma);
    }
    settings.language.type = language;
    // The interface scales and the chat settings, which a character's own defaults keep.
    ResetCharacterSettingFields(settings, kSettingUserDefault);
    ResetCharacterSettingsToDefaults(false);

    if (apply)
    {
        GetService<ISettingsShell>().PushSettingsToScript(true);
        if (displayChanged)
        {
            GetService<ISettingsShell>().ApplyDisplaySettings(true);
        }
        if (viewportChanged)
        {
            GetService<ISettingsWorldViewer>().ApplyViewport();
        }
        if (soundChanged)
        {
            GetService<ISettingsSound>().ApplySoundSettings();
        }
        if (interfaceChanged)
        {
            GetService<ISettingsInterface>().RefreshInterfaceSettings();
        }
    }
}

void ResetCharacterSettingsToDefaults(bool legacy)
{
    UserSettings& settings = GetUserSettings();
    ResetCharacterSettingFields(settings, kSettingCharacterDefault, legacy);
    GetService<ISettingsWorldViewer>().SetCircleOfTransparency(false);
    GetService<ISettingsShell>().GetDefaultKeyBindings(legacy, settings.keyBindings);
    GetService<ISettingsShell>().ApplyKeyBindings();
}

void ChooseSettingsByHardware(const HardwareFacts& hardware)
{
    GraphicsSettings& graphics = GetGraphicsSettings();
    ResetSettingFields(GetUserSettings(), kSettingPerformance);

    const uint64_t memoryMegabytes = hardware.physicalMemoryBytes >> 20;
    if (memoryMegabytes < 512)
    {
        graphics.cacheSize = 32;
        if (hardware.processorClockKHz / 1000 < 1000)
        {
            graphics.idleAnimation = false;
        }
    }
    else if (memoryMegabytes < 1024)
    {
        graphics.cacheSize = 64;
    }

    const uint64_t videoMegabytes = hardware.videoMemoryBytes >> 20;
    if (videoMegabytes < 128 || hardware.pixelShaderMajor < 2)
    {
        graphics.fullScreen.width = 800;
        graphics.fullScreen.height = 600;
        graphics.windowed.width = 800;
        graphics.windowed.height = 600;
        graphics.showShadows = false;
        graphics.particleLOD = 1;
        graphics.particleFilter = 0;
        graphics.idleAnimation = false;
        GetService<ISettingsShell>().ApplyDisplaySettings(true);
    }
}
