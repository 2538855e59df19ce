// The audio's side of the services that lower levels call to make noise: the visual effects'
// sound effects, the world viewer's and the world state's sounds and music, and the windows'
// sound scripts; installed by the shell with the other process services.
#pragma once

namespace CorvAudio
{

void InstallAudioServices();
void RemoveAudioServices();

} // namespace CorvAudio
