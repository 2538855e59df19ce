// The application's side of the game's shader library: the death shader choice of the settings,
// and what the library's start-up asks of the application (the shader folder, the adapter report).
#pragma once

void InstallAppShaderSettings();
void RemoveAppShaderSettings();
