// The look-up of an action by its hotbar, item and step.
#include "game_ui/actions/UserActionItems.h"

#include "game_ui/actions/UserActionTypes.h"

namespace qm_actions
{
const UserActionPtr& FindUserAction(int32_t hotbarId, int32_t itemIndex, int32_t stepIndex)
{
    if (hotbarId == kMacroListHotbarId && itemIndex < 1)
        return NoUserAction();
    const UserActionPtr& action =
        hotbarId == kMacroListHotbarId
            ? GetService<IUserActionMacroList>().FindMacro(itemIndex)
            : GetService<IUserActionHotbarItems>().FindHotbarItem(hotbarId, itemIndex);
    if (action != nullptr && stepIndex != 0 && action->HasSubActions())
        return action->GetSubAction(stepIndex);
    return action;
}

} // namespace qm_actions
