// The housing system's life in the play state: made, given its services and the walk check's
// customisation query on entering play, updated every frame, shut down on leaving.
#pragma once

class LuaScriptHost;

void EnterHousingSystem(LuaScriptHost* interfaceHost);
void UpdateHousingSystem();
void ExitHousingSystem();
