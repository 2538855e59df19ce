// The shell's side of the object message handlers' services: whether the game is in play.
#pragma once

void InstallAppObjectMessageServices();
void RemoveAppObjectMessageServices();
