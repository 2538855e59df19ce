// The application's side of the audio: the user's audio settings handed to the game's audio
// events, the settings code's and the interface's music requests, and the audio's own services.
#pragma once

struct AudioSettings;
struct UserSettings;

void InstallAppAudioServices();
void RemoveAppAudioServices();

// The audio part of the user settings record.
AudioSettings MakeAudioSettings(const UserSettings& settings);
// Applies the user's audio settings, then plays the login track when music is on.
void ApplyUserAudioSettings();
