// A stand-in for the visual effects' side of the world viewer until the effects exist: the
// player's circle-of-transparency, death and fade-to-death instances are inert (they start,
// stop and answer whether they stopped, and draw nothing), the manager and the active list do
// nothing, and the factory makes instances only from the player effect definitions.
#pragma once

void InstallStandInWorldEffects();
void RemoveStandInWorldEffects();
