// The settings reach the targeting's current target, the overhead names and the use of a
// reopened paperdoll.
#include "app/shell/AppSettingsUserActions.h"

#include "app/settings/SettingsServices.h"
#include "game_ui/actions/ActingActions.h"
#include "game_ui/actions/HealthBars.h"
#include "game_ui/actions/Targeting.h"

namespace
{
class AppSettingsUserActions final : public ISettingsUserActions
{
public:
    uint32_t GetCurrentTargetId() override
    {
        return static_cast<uint32_t>(qm_actions::GetTargeting().GetCurrentTarget());
    }
    bool HasCurrentTarget() override { return qm_actions::GetTargeting().GetCurrentTarget() != 0; }
    void ClearCurrentTarget() override { qm_actions::GetTargeting().ClearCurrentTarget(); }
    void RequestAllNames() override { qm_actions::RequestAllNames(); }
    // The reopened paperdoll: using the character opens it.
    void SetPendingUseItem(uint64_t objectId) override
    {
        qm_actions::RequestUseItem(static_cast<uint32_t>(objectId), false);
    }
};

AppSettingsUserActions s_settingsUserActions;
} // namespace

void InstallAppSettingsUserActions()
{
    ServiceSlot<ISettingsUserActions>::Install(&s_settingsUserActions);
}

void RemoveAppSettingsUserActions()
{
    if (ServiceSlot<ISettingsUserActions>::GetInstalled() == &s_settingsUserActions)
        ServiceSlot<ISettingsUserActions>::Install(nullptr);
}
