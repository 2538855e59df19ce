// The user's audio settings reach the game's audio events; the settings code, the interface's
// log-out and war mode ask it for music; the audio's services to the levels below are installed with them.
#include "app/shell/AppAudioServices.h"

#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "audio/events/AudioEventHandler.h"
#include "audio/events/AudioServices.h"
#include "game_ui/actions/CombatMusic.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"

namespace
{

class AppSettingsSound final : public ISettingsSound
{
public:
    void ApplySoundSettings() override { ApplyUserAudioSettings(); }
};

// The log-out's music, which the interface's input routing plays, is the audio's.
class AppInterfaceInputNeighbours final : public qm_interface::IInterfaceInputAudio
{
public:
    void PlayMusic(int32_t track) override { AudioEventHandler::PlayMusic(static_cast<uint16_t>(track)); }
};

// War mode's music is the audio's war track, and peace brings back the music before it.
class AppCombatMusic final : public qm_actions::ICombatMusic
{
public:
    void StartWarMusic() override { AudioEventHandler::StartWarMusic(); }
    void RestoreMusic() override { AudioEventHandler::RestoreMusic(); }
};

AppSettingsSound s_settingsSound;
AppInterfaceInputNeighbours s_inputNeighbours;
AppCombatMusic s_combatMusic;

AudioVolumeSetting MakeVolume(const VolumeSetting& setting)
{
    return AudioVolumeSetting{setting.enabled, setting.volume};
}

} // namespace

AudioSettings MakeAudioSettings(const UserSettings& settings)
{
    const GraphicsSettings& audio = settings.graphics;
    return AudioSettings{MakeVolume(audio.master), MakeVolume(audio.effects), MakeVolume(audio.music)};
}

void ApplyUserAudioSettings()
{
    const UserSettings& settings = GetUserSettings();
    AudioEventHandler::ApplyAudioSettings(MakeAudioSettings(settings));
    if (settings.graphics.music.enabled)
    {
        AudioEventHandler::PlayMusic(AudioEventHandler::kLoginMusic);
    }
}

void InstallAppAudioServices()
{
    CorvAudio::InstallAudioServices();
    ServiceSlot<ISettingsSound>::Install(&s_settingsSound);
    ServiceSlot<qm_interface::IInterfaceInputAudio>::Install(&s_inputNeighbours);
    ServiceSlot<qm_actions::ICombatMusic>::Install(&s_combatMusic);
}

void RemoveAppAudioServices()
{
    ServiceSlot<qm_actions::ICombatMusic>::Remove(&s_combatMusic);
    ServiceSlot<qm_interface::IInterfaceInputAudio>::Remove(&s_inputNeighbours);
    ServiceSlot<ISettingsSound>::Remove(&s_settingsSound);
    CorvAudio::RemoveAudioServices();
}
