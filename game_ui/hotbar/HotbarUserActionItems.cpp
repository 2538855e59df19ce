// The look-up of hotbar items for the user actions' accessors.
#include "game_ui/hotbar/HotbarUserActionItems.h"

#include "game_ui/hotbar/HotbarSystem.h"

namespace qm_hotbar
{
const qm_actions::UserActionPtr& HotbarUserActionItems::FindHotbarItem(int32_t hotbarId, int32_t itemIndex)
{
    const HotbarSystem* hotbars = GetHotbarSystem();
    if (hotbars == nullptr)
        return qm_actions::NoUserAction();
    // The scripts' ids are 32-bit values; a negative one names the same slot as its unsigned form.
    return hotbars->GetItem(static_cast<uint32_t>(hotbarId), static_cast<uint32_t>(itemIndex));
}
} // namespace qm_hotbar
