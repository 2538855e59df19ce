// The user settings as the game interface reads, publishes and applies them.
#include "app/shell/AppInterfaceSettings.h"

#include "app/engine/EngineGlue.h"
#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/UserSettings.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/WebLinks.h"
#include "render/world/QMWorldViewer.h"

namespace
{
class AppInterfaceSettings final : public qm_interface::IInterfaceSettings
{
public:
    void GetScreenSize(float& width, float& height) override
    {
        const GraphicsSettings& settings = GetGraphicsSettings();
        const DisplayModeSetting& mode = settings.useFullScreen ? settings.fullScreen : settings.windowed;
        width = static_cast<float>(mode.width);
        height = static_cast<float>(mode.height);
    }
    std::vector<qm_interface::DisplayModeEntry> GetDisplayModes() override
    {
        // Bit 0 of the flags (32 bits per pixel) marks the modes the settings offer.
        std::vector<qm_interface::DisplayModeEntry> modes;
        for (const DisplayMode& mode : GetDisplayModeList())
            modes.push_back(
                {static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height), mode.depthFlags});
        return modes;
    }
    void PublishSettings() override { RegisterSettingsVariables(); }
    bool ApplySettingsFromScript() override { return ::ApplySettingsFromScript(); }
    void SetViewportRect(float x, float y, float width, float height) override
    {
        GraphicsSettings& graphics = GetUserSettings().graphics;
        graphics.viewportPos = {x, y};
        graphics.viewportSize = {width, height};
        if (QMWorldViewer* viewer = QMWorldViewer::GetInstance())
            viewer->ApplyViewportRect();
    }
    void SetLanguageAgain() override
    {
        if (LanguageSettings* language = GetLanguageSettings())
            language->SetLanguageId(language->GetCurrentLanguage());
    }
    std::vector<std::string> GetAllowedWebHosts() override
    {
        return qm_interface::SplitWebHostList(GetUserSettings().interface.allowedWebHosts);
    }
    bool IsLegacyChatEnabled() override { return GetUserSettings().interface.LegacyChat; }
    bool IsShiftRightClickContextMenus() override
    {
        return GetUserSettings().gameOptions.shiftRightClickContextMenus;
    }
    int32_t GetMouseWheelAction(bool up) override
    {
        const GameOptions& options = GetUserSettings().gameOptions;
        return static_cast<int32_t>(up ? options.mouseScrollUpAction : options.mouseScrollDownAction);
    }
    bool IsHoldShiftToUnstack() override { return GetUserSettings().gameOptions.holdShiftToUnstack; }
    bool IsLegacyContainersEnabled() override { return GetUserSettings().interface.LegacyContainers; }
    bool IsLegacyTargeting() override { return GetUserSettings().gameOptions.legacyTargeting; }
    uint16_t GetSpeechHue() override { return static_cast<uint16_t>(GetUserSettings().interface.SpeechHue); }
    qm_interface::CombatOptions GetCombatOptions() override
    {
        const GameOptions& options = GetUserSettings().gameOptions;
        qm_interface::CombatOptions combat;
        combat.queryBeforeCriminalAction = options.queryBeforeCriminalAction;
        combat.alwaysAttack = options.alwaysAttack;
        combat.noWarOnPets = options.noWarOnPets;
        combat.noWarOnFriendly = options.noWarOnFriendly;
        combat.noWarOnParty = options.noWarOnParty;
        combat.targetQueueing = options.targetQueueing;
        combat.legacyTargeting = options.legacyTargeting;
        combat.showCorpseNames = options.showCorpseNames;
        combat.showNames = options.showNames;
        return combat;
    }
    void ToggleAlwaysRun() override
    {
        GameOptions& options = GetUserSettings().gameOptions;
        options.alwaysRun = !options.alwaysRun;
        PushSettingsToScript(true);
    }
    void ToggleCircleOfTransparency() override
    {
        GameOptions& options = GetUserSettings().gameOptions;
        options.circleOfTransEnabled = !options.circleOfTransEnabled;
        if (QMWorldViewer* viewer = QMWorldViewer::GetInstance())
            viewer->SetCircleOfTransparency(options.circleOfTransEnabled);
        PushSettingsToScript(true);
    }
    void ResetSettingsToDefault() override
    {
        GetUserSettings().interface.queriedLegacySettings = false;
        ResetSettingsToDefaults(true);
    }
    void ApplyLegacyQueryAnswers() override { ProcessQueryWindowSelections(); }
    void ApplyChatLogSetting() override
    {
        qm_interface::SetChatLogEnabled(GetUserSettings().gameOptions.enableChatLog);
    }
    std::string GetCustomUiName() override { return GetUserSettings().interface.customUiName; }
    void SetCustomUiName(const std::string& name) override
    {
        GetUserSettings().interface.customUiName = name;
    }
};

AppInterfaceSettings s_interfaceSettings;
} // namespace

void InstallAppInterfaceSettings()
{
    ServiceSlot<qm_interface::IInterfaceSettings>::Install(&s_interfaceSettings);
}

void RemoveAppInterfaceSettings()
{
    ServiceSlot<qm_interface::IInterfaceSettings>::Remove(&s_interfaceSettings);
}
