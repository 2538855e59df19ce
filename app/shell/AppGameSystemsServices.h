// The party and pet lists as the object manager and the settings ask about them.
#pragma once

void InstallAppGameSystemsServices();
void RemoveAppGameSystemsServices();
