// What targeting, the health bars and the combat actions do with the interface around the world:
// the cursor, the windows (health bars, overhead names, paperdolls), the mini-models, the chat's
// names and ignore lists, the house placement preview, and the user's combat options (read at each
// use). The game's answer is GameTargetingWindows. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"
#include "game_ui/interface/InterfaceShell.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm_actions
{
// The user's options that the combat code reads.
using CombatOptions = qm_interface::CombatOptions;

class ITargetingWindows
{
public:
    virtual ~ITargetingWindows() = default;

    // The interface's cursor mode (0 server cursor, 1 client request, 2 none), which it sets on
    // the events 0x2002A-0x2002C.
    virtual int32_t GetCursorMode() = 0;
    // The application's mouse cursor kind (4 is the target cursor).
    virtual int32_t GetCursorKind() = 0;
    virtual void SetCursorKind(int32_t kind) = 0;
    virtual void RefreshCurrentTargetModel() = 0;
    virtual void RegisterMobileStatus(uint64_t id) = 0;
    virtual void UnregisterMobileStatus(uint64_t id) = 0;
    virtual void ClosePaperdollWindow(uint64_t id) = 0;
    virtual void ClearMultiPreview() = 0;
    virtual bool FindCachedName(uint64_t id, std::u16string& name) = 0;
    virtual void AddToIgnoreList(uint64_t id, const std::u16string& name, bool conference) = 0;
    virtual void PublishChatLists() = 0;
    virtual bool WindowExists(std::string_view name) = 0;
    // Changes whenever any window is made or let go: an answer of WindowExists holds while it stands.
    virtual uint64_t GetWindowsVersion() = 0;
    virtual bool IsWindowShowing(std::string_view name) = 0;
    virtual void DestroyWindow(std::string_view name) = 0;
    // The numbered window of that template for the id ("<template>_<id>"), created under the root
    // and made to follow the object; false when the template makes none.
    virtual bool CreateAttachedNumberedWindow(uint64_t id, const std::string& templateName) = 0;
    virtual CombatOptions GetCombatOptions() = 0;
};
} // namespace qm_actions

template <> qm_actions::ITargetingWindows& DefaultService<qm_actions::ITargetingWindows>();
