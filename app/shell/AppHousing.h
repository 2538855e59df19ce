// The housing system's life in the play state: made and given the walk check's customisation
// query on entering play, updated every frame, shut down on leaving. Its services come from the
// shell's start-up list (ProcessServices): the handlers' (world, server, preview) and the shell's
// below (the game interface's mini-models and window, the world viewer's lighting, the input
// routing's mouse).
#pragma once

class LuaScriptHost;

void EnterHousingSystem(LuaScriptHost* interfaceHost);
void UpdateHousingSystem();
void ExitHousingSystem();

void InstallAppHousingServices();
void RemoveAppHousingServices();
