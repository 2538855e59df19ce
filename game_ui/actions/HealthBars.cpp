// Mobile health bars and overhead names: the health-bar events for the scripts, the health bar's
// destruction with the close-status request, and the overhead name windows.
#include "game_ui/actions/HealthBars.h"

#include "game_ui/actions/TargetingWorld.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace qm_actions
{
namespace
{
constexpr const char* kHealthBarPrefix = "MobileHealthBar_";
constexpr const char* kOverheadTemplate = "OverheadTextWindow";
constexpr const char* kVarActiveMobile = "SystemData.ActiveMobile.Id";
constexpr int32_t kStatusMobile = 1;
constexpr int32_t kStatusPlayer = 2;

constexpr const char* kOverheadPrefix = "OverheadTextWindow_";
constexpr const char* kCloseButtonSuffix = "CloseButton";

// Made once: the template's name outgrows a string's in-place room.
const std::string& OverheadTemplateName()
{
    static const std::string name(kOverheadTemplate);
    return name;
}

bool HealthBarQualifies(ITargetingWorld& world, uint64_t id)
{
    return world.WindowExists(HealthBarWindowName(id).View()) || world.IsPartyMember(id);
}

void RaiseHealthBarEvent(ITargetingWorld& world, uint64_t id, uint32_t eventId)
{
    world.SetScriptNumber(kVarActiveMobile, static_cast<uint32_t>(id));
    world.QueueEvent(eventId);
}

// The window is asked about only for objects that may carry a name.
template <typename WindowExists>
void UpdateOverheadNameOf(ITargetingWorld& world, const TargetingObject& object, WindowExists windowExists)
{
    if (!object.hasStatus || object.nameExcluded)
        return;
    bool show = (object.statusKind == kStatusMobile || object.statusKind == kStatusPlayer) && !object.dead;
    if (object.corpse)
        show = world.GetCombatOptions().showCorpseNames || show;
    const bool exists = windowExists();
    if (show && !exists)
        world.CreateAttachedNumberedWindow(object.id, OverheadTemplateName());
    else if (!show && exists)
        world.DestroyWindow(OverheadNameWindowName(object.id).View());
}
} // namespace

ObjectWindowName::ObjectWindowName(std::string_view prefix, uint64_t id, std::string_view suffix)
{
    // The longest number is 11 characters ("-2147483648"); the prefixes and suffixes used here
    // are short and fixed, so only a longer one given by mistake is cut.
    constexpr size_t kNumberRoom = 11;
    const size_t prefixLength = std::min(prefix.size(), sizeof(m_text) - kNumberRoom);
    // An empty view may hold no pointer, which memcpy must not be given even for no bytes.
    if (prefixLength > 0)
        std::memcpy(m_text, prefix.data(), prefixLength);
    char* const end = m_text + sizeof(m_text);
    const std::to_chars_result number =
        std::to_chars(m_text + prefixLength, end, static_cast<int32_t>(static_cast<uint32_t>(id)));
    const size_t suffixLength = std::min(suffix.size(), static_cast<size_t>(end - number.ptr));
    if (suffixLength > 0)
        std::memcpy(number.ptr, suffix.data(), suffixLength);
    m_length = static_cast<size_t>(number.ptr - m_text) + suffixLength;
}

ObjectWindowName HealthBarWindowName(uint64_t id)
{
    return ObjectWindowName(kHealthBarPrefix, id);
}

ObjectWindowName OverheadNameWindowName(uint64_t id)
{
    return ObjectWindowName(kOverheadPrefix, id);
}

bool ObjectWindows::Ask(ITargetingWorld& world, uint64_t id, uint64_t windowsVersion)
{
    m_healthBarExists = world.WindowExists(HealthBarWindowName(id).View());
    m_overheadExists = world.WindowExists(OverheadNameWindowName(id).View());
    m_windowsVersion = windowsVersion;
    m_known = true;
    return true;
}

void EnableHealthBar(uint64_t id)
{
    ITargetingWorld& world = GetTargetingWorld();
    if (HealthBarQualifies(world, id))
        RaiseHealthBarEvent(world, id, kEventEnableHealthBar);
}

void EnableHealthBar(ITargetingWorld& world, uint64_t id, bool windowExists, bool partyMember)
{
    if (windowExists || partyMember)
        RaiseHealthBarEvent(world, id, kEventEnableHealthBar);
}

void DisableHealthBar(uint64_t id)
{
    ITargetingWorld& world = GetTargetingWorld();
    if (id != world.GetPlayerId() && HealthBarQualifies(world, id))
        RaiseHealthBarEvent(world, id, kEventDisableHealthBar);
}

void CloseHealthBar(uint64_t id)
{
    ITargetingWorld& world = GetTargetingWorld();
    const ObjectWindowName window = HealthBarWindowName(id);
    if (!world.WindowExists(window.View()) ||
        world.IsWindowShowing(ObjectWindowName(kHealthBarPrefix, id, kCloseButtonSuffix).View()))
        return;
    world.DestroyWindow(window.View());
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
    UpdateOverheadNameOf(world, object,
                         [&] { return world.WindowExists(OverheadNameWindowName(object.id).View()); });
}

void UpdateOverheadName(ITargetingWorld& world, const TargetingObject& object, bool windowExists)
{
    UpdateOverheadNameOf(world, object, [windowExists] { return windowExists; });
}

void DestroyOverheadName(uint64_t id)
{
    ITargetingWorld& world = GetTargetingWorld();
    const ObjectWindowName window = OverheadNameWindowName(id);
    if (world.WindowExists(window.View()))
        world.DestroyWindow(window.View());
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
