// The shell's side of the game's audio events: the user's audio settings applied (and the login
// track started) through the settings service, the login confirm's fade, the log-out's music
// through the interface's input neighbours, all over the null output with the demo sounds.
#include "app/login/AppLoginHost.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppAudioServices.h"
#include "app/shell/ProcessServices.h"
#include "audio/events/AudioEventHandler.h"
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "files/fs/FileSystem.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/audio/DemoAudio.h"
#include "tests/support/audio/SoundSystemHarness.h"
#include "tools/datalib/WorldDataWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr uint64_t kFrameMs = 16;

class AudioWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sound.Started());
        ASSERT_TRUE(qm::test::LoadDemoAudio(m_folder));
        GetUserSettings() = UserSettings{};
        InstallProcessServices();
    }
    void TearDown() override
    {
        RemoveProcessServices();
        GetUserSettings() = UserSettings{};
        AudioEventHandler::ResetState();
    }

    // The number of the track the music sound plays, -1 when none plays.
    int32_t PlayingTrack()
    {
        m_sound.Tick(kFrameMs);
        return AudioEventHandler::GetPlayingMusic() != nullptr ? AudioEventHandler::GetCurrentMusicNumber()
                                                               : -1;
    }

    qm::test::SoundSystemHarness m_sound;
    ScopedWorkingFolder m_folder;
};

TEST_F(AudioWiringTest, TheSettingsReachTheAudioAndStartTheLoginTrackWhenMusicIsOn)
{
    GraphicsSettings& audio = GetUserSettings().graphics;
    audio.master.volume = 0.7f;
    audio.effects = {false, 0.4f};
    audio.music = {false, 0.6f};
    GetService<ISettingsSound>().ApplySoundSettings();
    EXPECT_EQ(PlayingTrack(), -1) << "music off: no login track";
    const AudioSettings applied = AudioEventHandler::GetAudioSettings();
    EXPECT_FLOAT_EQ(applied.master.volume, 0.7f);
    EXPECT_FALSE(applied.effects.enabled);
    EXPECT_FLOAT_EQ(applied.effects.volume, 0.4f);
    EXPECT_FLOAT_EQ(AudioEventHandler::GetEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(AudioEventHandler::GetMusicVolume(), 0.0f);
    EXPECT_NEAR(AudioEventHandler::GetMasterVolume(), 0.7f, 1e-3f);

    audio.effects.enabled = true;
    audio.music.enabled = true;
    GetService<ISettingsSound>().ApplySoundSettings();
    EXPECT_FLOAT_EQ(AudioEventHandler::GetEffectsVolume(), 0.4f);
    EXPECT_FLOAT_EQ(AudioEventHandler::GetMusicVolume(), 0.6f);
    EXPECT_EQ(PlayingTrack(), static_cast<int32_t>(demo_audio::kLoginTrack));
}

TEST_F(AudioWiringTest, TheLoginConfirmFadesTheMusicAndTheLogOutPlaysTheLoginTrackAgain)
{
    ApplyUserAudioSettings();
    ASSERT_EQ(PlayingTrack(), static_cast<int32_t>(demo_audio::kLoginTrack));
    AppLoginHost host;
    host.StopMusic();
    m_sound.Tick(kFrameMs);
    const CorvAudio::SampleSound* const fading = AudioEventHandler::GetPlayingMusic();
    ASSERT_NE(fading, nullptr) << "a fade, not a cut";
    EXPECT_TRUE(fading->IsFadingOut());
    m_sound.Tick(4000);
    EXPECT_EQ(PlayingTrack(), -1);

    AudioEventHandler::PlayMusic(static_cast<uint16_t>(demo_audio::kShardTrack));
    ASSERT_EQ(PlayingTrack(), static_cast<int32_t>(demo_audio::kShardTrack));
    GetService<qm_interface::IInterfaceInputAudio>().PlayMusic(static_cast<int32_t>(demo_audio::kLoginTrack));
    EXPECT_EQ(PlayingTrack(), static_cast<int32_t>(demo_audio::kLoginTrack));
}

} // namespace
