// The housing system's live surroundings: client-side world objects for the design's pieces,
// the object definitions' placement properties, the house object and its multi, the
// house-design messages and the placement preview. The play state installs them.
#pragma once

void InstallHousingSystemServices();
void RemoveHousingSystemServices();
