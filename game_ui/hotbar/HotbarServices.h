// The hotbar's services for its neighbours, installed by the shell's start-up list: the hotbar
// look-up of the user actions' accessors, the key routing's offer of a pressed key and the
// slots that drag and drop fills.
#pragma once

#include "game_ui/hotbar/HotbarNeighbours.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"

namespace qm_hotbar
{
// A pressed key or mouse button runs the slot bound to it (hotbar 1 through the static page).
// True when a binding took the press, whether or not its slot held an action.
class HotbarKeyInput final : public qm_interface::IInterfaceInputHotbar
{
public:
    bool OfferKeyToHotbar(const qm_interface::KeyRecord& record, bool pressed) override;
};

// The routing's record as the hotbar's binding: same device, the same codes.
HotbarKeyBinding ToHotbarKeyBinding(const qm_interface::KeyRecord& record);

void InstallHotbarServices();
// Removes only what it installed.
void RemoveHotbarServices();
} // namespace qm_hotbar
