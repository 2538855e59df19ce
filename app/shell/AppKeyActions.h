// The shell's side of the key actions: their services over the settings, the application, the UI
// host and the game interface's neighbours, and their registration with the input system under
// one key for the global actions and one for the in-game actions.
#pragma once

void InstallAppKeyActionServices();
void RemoveAppKeyActionServices();

// The start-up sequence and every application of the key bindings.
void RegisterAppGlobalActions();
// Entering play, and applying the key bindings in play.
void RegisterAppInGameActions();
// Leaving play; the chat-cycle actions stay subscribed.
void UnregisterAppInGameActions();
