// The housing system's life in the play state: made and given the walk check's customisation
// query on entering play, updated every frame, shut down on leaving. Its services come from the
// shell's start-up list (ProcessServices).
#pragma once

class LuaScriptHost;

void EnterHousingSystem(LuaScriptHost* interfaceHost);
void UpdateHousingSystem();
void ExitHousingSystem();
