// The default interface end to end with sound, recorded by SDL's disk driver: the login music from
// the start, the button's sound when "Log In" is pressed, then the shard's track and its sound once
// the world is in; each heard by its tones in 20 ms windows of the recording.
#include "DefaultInterfaceFixture.h"
#include "DefaultInterfaceRecording.h"

#include "audio/events/AudioEventHandler.h"
#include "audio/system/SoundSystem.h"
#include "tests/support/ScopedEnvironmentVariable.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace defaultui
{
namespace
{

TEST_F(DefaultInterfaceTest, TheLoginMusicTheButtonTheShardsTrackAndItsSoundAreHeardInTurn)
{
    const std::filesystem::path recording = m_root / "sound.raw";
    ScopedEnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironmentVariable file("SDL_DISKAUDIOFILE", recording.c_str());
    config.soundStep = true;
    StartShard();
    // The window active (an inactive window is silent), then a second of the login music before
    // the button is pressed.
    const auto heard = std::make_shared<std::chrono::steady_clock::time_point>();
    std::vector<Step> steps = {
        {"the window active", [] { return true; }, [] { Focus(); }},
        {"the sound on", [] { return AudioEventHandler::GetMasterVolume() > 0.5f; },
         [heard] { *heard = std::chrono::steady_clock::now(); }},
        {"a second of the login music",
         [heard] { return std::chrono::steady_clock::now() - *heard > std::chrono::seconds(1); }, nullptr},
    };
    steps = Join(steps, LogInSteps("tester", "secret"));
    steps = Join(steps, EnterWorldSteps());
    // The shard's track and sound play for a while in the world.
    const auto entered = std::make_shared<std::chrono::steady_clock::time_point>();
    steps.push_back(
        {"in the world", [] { return true; }, [entered] { *entered = std::chrono::steady_clock::now(); }});
    steps.push_back({"two seconds of the world's sound",
                     [entered]
                     { return std::chrono::steady_clock::now() - *entered > std::chrono::seconds(2); },
                     nullptr});
    ASSERT_TRUE(RunClient(steps)) << "stopped before " << missing;

    const int rate = static_cast<int>(CorvAudio::SoundSystem::GetLastDriverRate());
    ASSERT_EQ(CorvAudio::SoundSystem::GetLastDriverBits(), 16);
    const std::vector<float> samples = ReadRecording(recording);
    ASSERT_GT(samples.size(), static_cast<size_t>(rate)) << "the disk driver recorded the client's output";
    const demo_audio::DemoTrack& login = demo_audio::kTracks[0];
    const demo_audio::DemoTrack& shardTrack = demo_audio::kTracks[1];
    ASSERT_EQ(login.number, demo_audio::kLoginTrack);
    ASSERT_EQ(shardTrack.number, demo_audio::kShardTrack);
    double button = 0.0;
    double bell = 0.0;
    for (const demo_audio::DemoSound& sound : demo_audio::kSounds)
    {
        button = sound.number == demo_audio::kButtonSound ? sound.frequency : button;
        bell = sound.number == demo_audio::kShardSound ? sound.frequency : bell;
    }

    const int64_t loginAt = FirstWindowWith(samples, rate, 0, {login.first, login.second});
    ASSERT_GE(loginAt, 0) << "the login track";
    const int64_t buttonAt = FirstWindowWith(samples, rate, loginAt, {button});
    ASSERT_GT(buttonAt, loginAt) << "the button's sound after the login music began";
    const int64_t trackAt = FirstWindowWith(samples, rate, buttonAt, {shardTrack.first, shardTrack.second});
    EXPECT_GT(trackAt, buttonAt) << "the shard's track once the world is in";
    const int64_t bellAt = FirstWindowWith(samples, rate, buttonAt, {bell});
    EXPECT_GT(bellAt, buttonAt) << "the shard's sound beside the player";
}

TEST_F(DefaultInterfaceTest, WithoutAnAudioDeviceTheClientPlaysOnSilent)
{
    ScopedEnvironmentVariable driver("SDL_AUDIODRIVER", "no-such-audio-driver");
    config.soundStep = true;
    StartShard();
    std::vector<Step> steps = LogInSteps("tester", "secret");
    steps = Join(steps, EnterWorldSteps());
    bool silent = false;
    steps.push_back({"the status bar in the world", [] { return Showing("StatusWindow"); },
                     [&silent]
                     {
                         const CorvAudio::SoundSystem* sounds = CorvAudio::SoundSystem::GetInstance();
                         silent = sounds != nullptr && !sounds->IsStarted();
                     }});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_TRUE(silent) << "the sound system is there, not started";
    EXPECT_EQ(CorvAudio::SoundSystem::GetInstance(), nullptr) << "torn down at the shutdown";
}

} // namespace
} // namespace defaultui
