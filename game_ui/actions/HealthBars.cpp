// Mobile health bars and overhead names: the health-bar events for the scripts, the health bar's
// destruction with the close-status request, and the overhead name windows.
#include "game_ui/actions/HealthBars.h"

#include "game_ui/actions/TargetingMessages.h"
#include "game_ui/actions/TargetingScripts.h"
#include "game_ui/actions/TargetingWindows.h"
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

bool HealthBarQualifies(uint64_t id)
{
    return GetService<ITargetingWindows>().WindowExists(HealthBarWindowName(id).View()) ||
           GetService<ITargetingWorld>().IsPartyMember(id);
}

void RaiseHealthBarEvent(ITargetingScripts& scripts, uint64_t id, uint32_t eventId)
{
    scripts.SetScriptNumber(kVarActiveMobile, static_cast<uint32_t>(id));
    scripts.QueueEvent(eventId);
}

// The window is asked about only for objects that may carry a name.
template <typename WindowExists>
void UpdateOverheadNameOf(ITargetingWindows& ui, const TargetingObject& object, WindowExists windowExists)
{
    if (!object.hasStatus || object.nameExcluded)
        return;
    bool show = (object.statusKind == kStatusMobile || object.statusKind == kStatusPlayer) && !object.dead;
    if (object.corpse)
        show = ui.GetCombatOptions().showCorpseNames || show;
    const bool exists = windowExists();
    if (show && !exists)
        ui.CreateAttachedNumberedWindow(object.id, OverheadTemplateName());
    else if (!show && exists)
        ui.DestroyWindow(OverheadNameWindowName(object.id).View());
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

bool ObjectWindows::Ask(ITargetingWindows& ui, uint64_t id, uint64_t windowsVersion)
{
    m_healthBarExists = ui.WindowExists(HealthBarWindowName(id).View());
    m_overheadExists = ui.WindowExists(OverheadNameWindowName(id).View());
    m_windowsVersion = windowsVersion;
    m_known = true;
    return true;
}

void EnableHealthBar(uint64_t id)
{
    if (HealthBarQualifies(id))
        RaiseHealthBarEvent(GetService<ITargetingScripts>(), id, kEventEnableHealthBar);
}

void EnableHealthBar(ITargetingScripts& scripts, uint64_t id, bool windowExists, bool partyMember)
{
    if (windowExists || partyMember)
        RaiseHealthBarEvent(scripts, id, kEventEnableHealthBar);
}

void DisableHealthBar(uint64_t id)
{
    if (id != GetService<ITargetingWorld>().GetPlayerId() && HealthBarQualifies(id))
        RaiseHealthBarEvent(GetService<ITargetingScripts>(), id, kEventDisableHealthBar);
}

void CloseHealthBar(uint64_t id)
{
    ITargetingMessages& messages = GetService<ITargetingMessages>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    const ObjectWindowName window = HealthBarWindowName(id);
    if (!ui.WindowExists(window.View()) ||
        ui.IsWindowShowing(ObjectWindowName(kHealthBarPrefix, id, kCloseButtonSuffix).View()))
        return;
    ui.DestroyWindow(window.View());
    messages.SendCloseStatusRequest(static_cast<uint32_t>(id));
}

void UpdateOverheadName(uint64_t id)
{
    TargetingObject object;
    if (GetService<ITargetingWorld>().FindObject(id, object))
        UpdateOverheadName(object);
}

void UpdateOverheadName(const TargetingObject& object)
{
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    UpdateOverheadNameOf(ui, object,
                         [&] { return ui.WindowExists(OverheadNameWindowName(object.id).View()); });
}

void UpdateOverheadName(ITargetingWindows& ui, const TargetingObject& object, bool windowExists)
{
    UpdateOverheadNameOf(ui, object, [windowExists] { return windowExists; });
}

void DestroyOverheadName(uint64_t id)
{
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    const ObjectWindowName window = OverheadNameWindowName(id);
    if (ui.WindowExists(window.View()))
        ui.DestroyWindow(window.View());
}

void RequestAllNames()
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    const uint64_t playerId = world.GetPlayerId();
    for (const uint64_t id : world.CollectDynamicObjects())
    {
        TargetingObject object;
        if (id != playerId && world.FindObject(id, object) && (object.mobile || object.corpse))
            UpdateOverheadName(id);
    }
}
} // namespace qm_actions
