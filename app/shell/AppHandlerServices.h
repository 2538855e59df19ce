// The shell's side of the message handlers' services: whether the game is in play and which
// cursor is shown.
#pragma once

void InstallAppHandlerServices();
void RemoveAppHandlerServices();
