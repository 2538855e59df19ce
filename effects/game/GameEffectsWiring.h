// The game's effects as the subsystems below reach them: the world viewer's set-up, frame and
// tear-down of the effects (IWorldViewerEffects), the object manager's effects of object
// definitions (IObjectManagerEffects), the server's effect requests (IWorldStateEffects) and the
// playback of every definition. Installed together (ServiceSlot) at start-up.
#pragma once

void InstallGameEffects();
// Tears the effects down and uninstalls what is still ours.
void RemoveGameEffects();
