// The hotbar's items as the user actions' accessors find them by address (hotbar id, slot).
#pragma once

#include "game_ui/actions/UserActionItems.h"

namespace qm_hotbar
{
class HotbarUserActionItems final : public qm_actions::IUserActionHotbarItems
{
public:
    // The slot's action in the hotbar system; empty when there is no system, hotbar or item.
    const qm_actions::UserActionPtr& FindHotbarItem(int32_t hotbarId, int32_t itemIndex) override;
};
} // namespace qm_hotbar
