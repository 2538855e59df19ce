// The housing system's live surroundings: client-side world objects for the design's pieces,
// the object definitions' placement properties, the house object and its multi, the
// house-design messages and the placement preview (IHousingWorld, IHousingServer,
// IHousingPreview). The shell's start-up list installs them; the game interface's and the world
// viewer's sides come from the shell (app/shell/AppHousing.h).
#pragma once

void InstallHousingSystemServices();
void RemoveHousingSystemServices();
