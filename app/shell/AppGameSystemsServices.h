// The party and pet lists and the chat handler's current channel as the object manager and the
// settings ask about them.
#pragma once

void InstallAppGameSystemsServices();
void RemoveAppGameSystemsServices();
