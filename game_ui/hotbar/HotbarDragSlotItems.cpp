// The hotbars' slots for drag and drop: dropped actions stored, dragged ones taken out.
#include "game_ui/hotbar/HotbarDragSlotItems.h"

#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/UserActionTypes.h"
#include "game_ui/hotbar/HotbarSystem.h"

namespace qm_hotbar
{
namespace
{
// The scripts' ids are 32-bit values; a negative one names the same slot as its unsigned form.
uint32_t SlotNumber(int32_t value)
{
    return static_cast<uint32_t>(value);
}

// A reference naming the macro by its id; empty without a registry or its factory.
qm_actions::UserActionPtr ReferenceTo(const qm_actions::QMUserAction& macro)
{
    const qm_actions::QMUserActionRegistry* registry = qm_actions::GetUserActionRegistry();
    const qm_actions::UserActionFactoryPtr factory =
        registry != nullptr ? registry->GetFactory(qm_actions::kTypeMacroReference) : nullptr;
    qm_actions::UserActionPtr reference = factory != nullptr ? factory->Create() : nullptr;
    if (reference == nullptr)
        return nullptr;
    reference->SetId(macro.GetId());
    reference->SetIconId(macro.GetIconId());
    return reference;
}
} // namespace

qm_actions::UserActionPtr HotbarDragSlotItems::GetHotbarItem(int32_t hotbarId, int32_t itemIndex)
{
    const HotbarSystem* hotbars = GetHotbarSystem();
    return hotbars != nullptr ? hotbars->GetItem(SlotNumber(hotbarId), SlotNumber(itemIndex)) : nullptr;
}

void HotbarDragSlotItems::SetHotbarItem(int32_t hotbarId, int32_t itemIndex,
                                        const qm_actions::UserActionPtr& action)
{
    HotbarSystem* hotbars = GetHotbarSystem();
    if (hotbars == nullptr)
        return;
    qm_actions::UserActionPtr stored =
        action != nullptr && action->GetType() == qm_actions::kTypeMacro ? ReferenceTo(*action) : action;
    if (stored == nullptr)
        hotbars->ClearItem(SlotNumber(hotbarId), SlotNumber(itemIndex));
    else
        hotbars->SetItem(SlotNumber(hotbarId), SlotNumber(itemIndex), std::move(stored));
}

void HotbarDragSlotItems::RemoveHotbarItem(int32_t hotbarId, int32_t itemIndex)
{
    if (HotbarSystem* hotbars = GetHotbarSystem())
        hotbars->ClearItem(SlotNumber(hotbarId), SlotNumber(itemIndex));
}
} // namespace qm_hotbar
