// Mobile health bars and overhead names: the health-bar events for the scripts, the health bar's
// destruction with the close-status request, and the overhead name windows.
#include "game_ui/actions/HealthBars.h"

#include "game_ui/actions/TargetingWorld.h"

#include <algorithm>
#include <vector>

namespace qm_actions
{
namespace
{
constexpr const char* kHealthBarPrefix = "MobileHealthBar_";
constexpr const char* kOverheadTemplate = "OverheadTextWindow";
constexpr const char* kVarActiveMobile = "SystemData.ActiveMobile.Id";
constexpr int32_t kStatusMobile = 1;
constexpr int32_t kStatusPlayer = 2;

std::string WindowNumber(uint64_t id)
{
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(id)));
}

bool HealthBarQualifies(uint64_t id)
{
    ITargetingWorld& world = GetTargetingWorld();
    const std::vector<uint64_t> party = world.GetPartyMembers();
    return world.WindowExists(HealthBarWindowName(id)) ||
           std::find(party.begin(), party.end(), id) != party.end();
}

void RaiseHealthBarEvent(uint64_t id, uint32_t eventId)
{
    ITargetingWorld& world = GetTargetingWorld();
    world.SetScriptNumber(kVarActiveMobile, static_cast<uint32_t>(id));
    world.QueueEvent(eventId);
}
} // namespace

std::string HealthBarWindowName(uint64_t id)
{
    return kHealthBarPrefix + WindowNumber(id);
}

std::string OverheadNameWindowName(uint64_t id)
{
    return std::string(kOverheadTemplate) + "_" + WindowNumber(id);
}

void EnableHealthBar(uint64_t id)
{
    if (HealthBarQualifies(id))
        RaiseHealthBarEvent(id, kEventEnableHealthBar);
}

void DisableHealthBar(uint64_t id)
{
    if (id != GetTargetingWorld().GetPlayerId() && HealthBarQualifies(id))
        RaiseHealthBarEvent(id, kEventDisableHealthBar);
}

void CloseHealthBar(uint64_t id)
{
    ITargetingWorld& world = GetTargetingWorld();
    const std::string window = HealthBarWindowName(id);
    if (!world.WindowExists(window) || world.IsWindowShowing(window + "CloseButton"))
        return;
    world.DestroyWindow(window);
    world.SendCloseStatusRequest(static_cast<uint32_t>(id));
}

void UpdateOverheadName(uint64_t id)
{
    TargetingObject object;
    if (GetTargetingWorld().FindObject(id, object))
        UpdateOverheadName(object);
}

void UpdateOverheadName(const TargetingObject& object)
{
    ITargetingWorld& world = GetTargetingWorld();
    if (!object.hasStatus || object.nameExcluded)
        return;
    bool show = (object.statusKind == kStatusMobile || object.statusKind == kStatusPlayer) && !object.dead;
    if (object.corpse)
        show = world.GetCombatOptions().showCorpseNames || show;
    const std::string window = OverheadNameWindowName(object.id);
    const bool exists = world.WindowExists(window);
    if (show && !exists)
        world.CreateAttachedNumberedWindow(object.id, kOverheadTemplate);
    else if (!show && exists)
        world.DestroyWindow(window);
}

void DestroyOverheadName(uint64_t id)
{
    ITargetingWorld& world = GetTargetingWorld();
    const std::string window = OverheadNameWindowName(id);
    if (world.WindowExists(window))
        world.DestroyWindow(window);
}

void RequestAllNames()
{
    ITargetingWorld& world = GetTargetingWorld();
    const uint64_t playerId = world.GetPlayerId();
    for (const uint64_t id : world.CollectDynamicObjects())
    {
        TargetingObject object;
        if (id != playerId && world.FindObject(id, object) && (object.mobile || object.corpse))
            UpdateOverheadName(id);
    }
}
} // namespace qm_actions
