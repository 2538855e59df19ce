// The game's side of the audio: the set-up, tick and tear-down of the audio singletons, the sound
// and music tables that map the game's numbers to files under "data/audio", the sound effects and
// music that the server's messages, the "PlaySound" script function and the game's own code ask
// for, war music, the user's volumes and the silence while the application is inactive. One
// static handler, used on the main thread only.
#pragma once

#include "core/events/BaseProcessorObj.h"

#include <cstdint>
#include <memory>
#include <string>

class Event;
class LuaScriptHost;
class QMNetMessageReceive;
struct lua_State;

namespace CorvAudio
{
class SampleSound;
}

// One switch and volume of the user's audio settings.
struct AudioVolumeSetting
{
    bool enabled = true;
    float volume = 1.0f; // 0 to 1
};

// The audio settings as the shell hands them over; the message handlers read the last one applied.
struct AudioSettings
{
    AudioVolumeSetting master;
    AudioVolumeSetting effects;
    AudioVolumeSetting music;
};

// The object the play-sound and play-music message callbacks are bound to; it holds nothing.
class QMAudioCallback
{
public:
    // 0x54: a sound effect, kind and cell given by the server.
    void OnPlaySound(std::shared_ptr<QMNetMessageReceive> message);
    // 0x6D: a music track; 0xFFF stops the music.
    void OnPlayMusic(std::shared_ptr<QMNetMessageReceive> message);
};

class AudioEventHandler final : public BaseProcessorObj
{
public:
    static constexpr uint16_t kStopMusic = 0xFFFF;
    static constexpr uint8_t kKindPlain = 0;
    static constexpr uint8_t kKindPositional = 1;
    static constexpr uint8_t kKindStopAll = 2;
    static constexpr uint16_t kLoginMusic = 8;
    static constexpr uint16_t kWarMusic = 38;
    static constexpr uint16_t kWarMusicFacet5 = 75;
    static constexpr uint32_t kEventDeactivated = 0x20028;
    static constexpr uint32_t kEventActivated = 0x20029;

    // The static instance, which the shell subscribes to the application's activation events.
    static AudioEventHandler& Get();

    // The audio set-up: the sound system (started when a driver opens), the filter manager and
    // the sound-region manager, the message handlers, both tables, and "PlaySound" on the UI's
    // script host (when given). The shell subscribes Get() to the activation events after it.
    static void Initialize(LuaScriptHost* uiHost);
    // The audio tick, while the sound system is started.
    static void Update();
    // Terminates the sound system, then deletes the region manager, the sound system and the
    // filter manager; the tables and handlers stay, the sounds and file ids of the deleted system
    // are forgotten.
    static void Terminate();
    // Advanced by every Terminate, so that a holder of a sound can tell that its system is gone.
    static uint32_t GetSoundSystemGeneration();

    // Binds 0x54 and 0x6D on the game connection to the callback object's handlers.
    static void RegisterHandlers(QMAudioCallback* callback);
    static void LoadSoundTable();
    static void LoadMusicTable();

    // Kind 0 plain, 1 at the cell attenuated by its distance to the player, 2 stops every sound;
    // the sound (owned by the sound system) or null.
    static CorvAudio::SampleSound* PlaySoundEffect(uint16_t soundNumber, uint8_t kind, int32_t x, int32_t y,
                                                   int32_t z);
    // Switches the music; kStopMusic fades the current track out. The number playing (or just
    // stopped) again does nothing.
    static void PlayMusic(uint16_t musicNumber);
    // Fades the current track out.
    static void StopMusic();
    // Remembers the playing track and plays the war track of the player's facet.
    static void StartWarMusic();
    // Back to the remembered track, or the war track faded out when none was playing.
    static void RestoreMusic();

    static void ApplyAudioSettings(const AudioSettings& settings);
    static const AudioSettings& GetAudioSettings();
    static void SetMusicVolume(float volume);
    static float GetMasterVolume();
    static void SetMasterVolume(float volume);
    static void SetEffectsVolume(float volume);
    static float GetEffectsVolume();
    static float GetMusicVolume();

    // Application deactivation mutes, the activation after it restores the master volume.
    static void ProcessEvent(uint32_t eventId);
    void HandleEvent(Event& event) override;

    // "PlaySound" (kind, soundNumber, x, y, z).
    static int PlaySoundFunction(lua_State* state);

    // What the tables hold for a number; null when the number is not in the table.
    static const std::string* FindSoundFile(int32_t soundNumber);
    static const std::string* FindMusicFile(int32_t musicNumber, bool* loop = nullptr);
    static int32_t GetCurrentMusicNumber();
    static int32_t GetSavedMusicNumber();
    // The sound that plays the current track, or null once it no longer does.
    static CorvAudio::SampleSound* GetPlayingMusic();
    // Tables, music state and settings back to their start (a new program run, or a test).
    static void ResetState();
};
