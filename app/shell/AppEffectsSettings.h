// The application's side of the game's effects: the user's particle and effect settings and the
// effect sounds' switch, read from the settings record at each use, and the targeting's current
// target.
#pragma once

void InstallAppEffectsSettings();
void RemoveAppEffectsSettings();
