// A stand-in for the visual effects' side of the world viewer until the game's effects exist:
// the effects manager is made at set-up, updated with the frame's milliseconds and released at
// tear-down; the player's circle-of-transparency, death and fade-to-death instances are inert
// (they start, stop and answer whether they stopped, and draw nothing), the active list does
// nothing, and the factory makes instances only from the player effect definitions.
#pragma once

void InstallStandInWorldEffects();
void RemoveStandInWorldEffects();
