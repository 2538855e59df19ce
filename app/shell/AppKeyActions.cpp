// The key actions' services and registration keys.
#include "app/shell/AppKeyActions.h"

#include "app/input/KeyActionInput.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "game_ui/actions/Abilities.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/actions/UserActionServices.h"
#include "game_ui/gumps/GumpManager.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "render/world/KeyActionServices.h"
#include "render/world/QMKeyActions.h"
#include "ui/core/CorvelInterface.h"

namespace
{
// The subscriptions of each registering function are kept under its own key.
char g_globalActionsKey = 0;
char g_inGameActionsKey = 0;

class AppKeyActionServices final : public IKeyActionServices
{
public:
    bool GetFullScreenSetting() override { return GetGraphicsSettings().useFullScreen; }
    void SetFullScreenSetting(bool fullScreen) override { GetGraphicsSettings().useFullScreen = fullScreen; }
    void ApplyDisplayMode(bool force) override
    {
        if (QMApplication* const app = QMApplication::GetInstance())
        {
            app->ApplyDisplaySettings(force);
        }
    }
    void EnsureUserFolder(int32_t folder) override
    {
        QMApplication* const app = QMApplication::GetInstance();
        if (app != nullptr && folder >= 0 && folder < QMApplication::kUserFolderCount)
        {
            app->EnsureUserFolder(folder);
        }
    }

    bool GetCircleOfTransparencySetting() override
    {
        return GetUserSettings().gameOptions.circleOfTransEnabled;
    }
    void SetCircleOfTransparencySetting(bool enabled) override
    {
        GetUserSettings().gameOptions.circleOfTransEnabled = enabled;
    }
    bool GetLegacyTargeting() override { return GetUserSettings().gameOptions.legacyTargeting; }
    void PushSettingsToScript() override { ::PushSettingsToScript(false); }

    void QueueInterfaceEvent(uint32_t eventId) override
    {
        if (CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get())
        {
            ui->QueueEvent(eventId);
        }
    }
    void ToggleWindowShowing(const char* windowName) override
    {
        CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
        if (ui != nullptr && windowName != nullptr)
        {
            ui->ToggleShowing(windowName);
        }
    }
    void ToggleUI() override
    {
        if (QMApplication* const app = QMApplication::GetInstance())
        {
            app->ToggleInterface();
        }
    }

    void StartUserActionType(int32_t type) override { qm_actions::StartUserActionOfType(type); }
    int32_t GetActiveUserActionType() override { return qm_actions::GetActiveUserActionType(); }
    void InterruptActiveUserAction() override { qm_actions::InterruptActiveUserAction(); }

    int32_t GetCursorMode() override
    {
        QMApplication* const app = QMApplication::GetInstance();
        const MouseCursor* const cursor = app != nullptr ? app->GetMouseCursor() : nullptr;
        return cursor != nullptr ? cursor->GetKind() : 0;
    }

    void CancelTargetCursor() override { qm_actions::GetTargeting().CancelTargetCursor(); }
    uint64_t GetCurrentTargetId() override { return qm_actions::GetTargeting().GetCurrentTarget(); }
    void SetCurrentTarget(uint64_t objectId, int32_t kind) override
    {
        qm_actions::GetTargeting().SetCurrentTarget(objectId, static_cast<uint8_t>(kind));
    }
    void CycleTargetNext(int32_t kind) override { qm_actions::GetTargeting().CycleTargetNext(kind); }
    void CycleTargetPrevious(int32_t kind) override { qm_actions::GetTargeting().CycleTargetPrevious(kind); }
    void SelectNearestTarget(int32_t kind) override
    {
        qm_actions::GetTargeting().SelectFirstTargetOfKind(kind);
    }
    void TargetPartyMember(int32_t position) override
    {
        qm_actions::GetTargeting().SelectPartyMemberTarget(position);
    }
    void UseWeaponAbility(int32_t slot) override { qm_actions::UseWeaponAbility(slot); }

    void ShowObjectHandles() override
    {
        if (qm_gumps::GumpManager* const gumps = qm_gumps::GetGumpManager())
        {
            gumps->CreateObjectHandles();
        }
    }
    void HideObjectHandles() override
    {
        if (qm_gumps::GumpManager* const gumps = qm_gumps::GetGumpManager())
        {
            gumps->DestroyObjectHandles();
        }
    }

    // Forward steps to the newer entry, backward to the older one.
    void CycleChatChannel(int32_t direction) override { qm_interface::RecallChatHistory(direction != 0); }
};

AppKeyActionServices g_keyActionServices;
} // namespace

void InstallAppKeyActionServices()
{
    ServiceSlot<IKeyActionServices>::Install(&g_keyActionServices);
}

void RemoveAppKeyActionServices()
{
    ServiceSlot<IKeyActionServices>::Remove(&g_keyActionServices);
}

void RegisterAppGlobalActions()
{
    MapperKeyActionInput input(&g_globalActionsKey);
    RegisterGlobalActions(input);
}

void RegisterAppInGameActions()
{
    MapperKeyActionInput input(&g_inGameActionsKey);
    RegisterInGameActions(input);
}

void UnregisterAppInGameActions()
{
    MapperKeyActionInput input(&g_inGameActionsKey);
    UnregisterInGameActions(input);
}
