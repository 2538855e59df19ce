// The hotbar's neighbours above it: the input layer's key binding texts and the server's UI
// action requests.
#pragma once

void InstallAppHotbarServices();
void RemoveAppHotbarServices();
