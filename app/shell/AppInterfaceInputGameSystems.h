// The input routing's party and global chat (the log-out's clear and publications, the global
// chat's presence and friends) over the party list and the chat handler.
#pragma once

void InstallAppInterfaceInputGameSystems();
void RemoveAppInterfaceInputGameSystems();
