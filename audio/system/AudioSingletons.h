// The life of the three audio singletons with the program: the sound system (made and started
// first), the filter manager and the sound-region manager; the audio tick once a frame; and the
// tear-down, the sound system terminated first and the filter manager deleted last, because the
// sounds and the regions hold filters until they are gone.
#pragma once

namespace CorvAudio
{

// Makes whichever of the three is missing; a sound system that finds no driver stays, not
// started, so that every play answers null and the game runs silent.
void CreateAudioSingletons();
// The sound system's tick while it is started.
void UpdateAudioSingletons();
// Terminates the sound system, then deletes the region manager, the sound system and the filter
// manager; absent ones are skipped.
void DestroyAudioSingletons();

} // namespace CorvAudio
