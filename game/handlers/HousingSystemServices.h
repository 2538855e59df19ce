// The housing system's live surroundings: client-side world objects for the design's pieces,
// the object definitions' placement properties, the house object and its multi, the
// house-design messages, the placement preview and the mini-models (IHousingWorld,
// IHousingServer, IHousingPreview, IHousingInterface). The shell's start-up list installs them.
#pragma once

void InstallHousingSystemServices();
void RemoveHousingSystemServices();
