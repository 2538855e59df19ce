// Installs the hotbar's look-up for the user actions' accessors, its part of the key routing and
// its slots for drag and drop.
#include "game_ui/hotbar/HotbarServices.h"

#include "game_ui/actions/UserActionServices.h"
#include "game_ui/hotbar/HotbarDragSlotItems.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "game_ui/hotbar/HotbarUserActionItems.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"

#include <algorithm>
#include <iterator>

namespace qm_hotbar
{
namespace
{
HotbarUserActionItems g_hotbarItems;
HotbarKeyInput g_hotbarKeys;
HotbarDragSlotItems g_hotbarDragSlot;
} // namespace

HotbarKeyBinding ToHotbarKeyBinding(const qm_interface::KeyRecord& record)
{
    HotbarKeyBinding binding;
    binding.device = static_cast<uint32_t>(record.device);
    binding.keyCount = std::min<uint8_t>(record.count, static_cast<uint8_t>(std::size(record.codes)));
    std::copy_n(record.codes, binding.keyCount, binding.keys);
    return binding;
}

bool HotbarKeyInput::OfferKeyToHotbar(const qm_interface::KeyRecord& record, bool pressed)
{
    HotbarSystem* system = GetHotbarSystem();
    if (!pressed || system == nullptr)
        return false;
    const HotbarKeyBinding binding = ToHotbarKeyBinding(record);
    uint32_t hotbarId = 0;
    uint32_t slot = 0;
    if (!system->FindBinding(binding, hotbarId, slot))
        return false;
    system->ExecuteBinding(binding);
    return true;
}

void InstallHotbarServices()
{
    ServiceSlot<qm_actions::IUserActionHotbarItems>::Install(&g_hotbarItems);
    // The macros' key input holds the slot and hands the hotbar's offers on to the hotbar.
    qm_actions::GetMacroInputBindings().SetNext(&g_hotbarKeys);
    // Likewise the macros' drag services hand the hotbars' slots on.
    qm_actions::GetMacroDragSlotSteps().SetNext(&g_hotbarDragSlot);
}

void RemoveHotbarServices()
{
    qm_actions::GetMacroDragSlotSteps().SetNext(nullptr);
    qm_actions::GetMacroInputBindings().SetNext(nullptr);
    ServiceSlot<qm_actions::IUserActionHotbarItems>::Remove(&g_hotbarItems);
}
} // namespace qm_hotbar
