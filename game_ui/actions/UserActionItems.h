// Where the actions the player keeps are found by their address (hotbar id, item index, step
// index): the hotbar system's items and the macro system's list, each plugged in by its owner
// through its ServiceSlot as it is made. Before that, a look-up finds nothing.
// The look-ups answer with the owner's own handle, not a copy: the scripts read actions many
// times a frame. Copy the handle to keep the action past anything that may change the hotbars or
// the macros (a setter that raises an event, a script).
#pragma once

#include "core/static/ServiceSlot.h"
#include "game_ui/actions/QMUserAction.h"

#include <cstdint>

namespace qm_actions
{
// The hotbar system's items.
class IUserActionHotbarItems
{
public:
    virtual ~IUserActionHotbarItems() = default;
    // Empty when the hotbar or the item does not exist.
    virtual const UserActionPtr& FindHotbarItem(int32_t /*hotbarId*/, int32_t /*itemIndex*/)
    {
        return NoUserAction();
    }
};

// The macro system's list.
class IUserActionMacroList
{
public:
    virtual ~IUserActionMacroList() = default;
    // The itemIndex-th macro counted from 1 in list order; empty for 0 or past the end.
    virtual const UserActionPtr& FindMacro(int32_t /*itemIndex*/) { return NoUserAction(); }
};

// The action at that address: hotbar id 1001 names the macro list; a step index other than 0
// selects that step (from 1) of an action with steps, and is ignored for any other action.
const UserActionPtr& FindUserAction(int32_t hotbarId, int32_t itemIndex, int32_t stepIndex);
} // namespace qm_actions
