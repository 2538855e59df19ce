// The hotbar's services for its neighbours, installed by the shell's start-up list: the hotbar
// look-up of the user actions' accessors.
#pragma once

namespace qm_hotbar
{
void InstallHotbarServices();
// Removes only what it installed.
void RemoveHotbarServices();
} // namespace qm_hotbar
