// The hotbars' slots as drag and drop takes and puts actions there. The macro list's steps stay
// with the macros' drag services, which hand the hotbars' slots on to this.
#pragma once

#include "game_ui/items/DragSlotServices.h"

namespace qm_hotbar
{
class HotbarDragSlotItems final : public qm_items::IDragSlotHotbar
{
public:
    // The slot's action in the hotbar system; empty without a system, hotbar or item.
    qm_actions::UserActionPtr GetHotbarItem(int32_t hotbarId, int32_t itemIndex) override;
    // Stores the action (no action empties the slot). A macro is stored as a reference to it, so
    // that the slot runs the macro of the list, whose steps the player may still change.
    void SetHotbarItem(int32_t hotbarId, int32_t itemIndex, const qm_actions::UserActionPtr& action) override;
    void RemoveHotbarItem(int32_t hotbarId, int32_t itemIndex) override;
};
} // namespace qm_hotbar
