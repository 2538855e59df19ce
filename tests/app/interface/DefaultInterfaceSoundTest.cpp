// The default interface end to end with sound, recorded by SDL's disk driver: the login music from
// the start, the button's sound when "Log In" is pressed, then the shard's track and its sound once
// the world is in; each heard by its tones in 20 ms windows of the recording.
#include "DefaultInterfaceFixture.h"

#include "audio/events/AudioEventHandler.h"
#include "audio/system/SoundSystem.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/audio/ToneDetect.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace defaultui
{
namespace
{

constexpr double kWindowSeconds = 0.02;
// Frequencies no demonstration sound uses: the recording's noise floor.
const std::vector<double> kNoiseFloor = {1100.0, 2300.0, 2600.0, 3000.0};

// The recording as float frames of its two channels.
std::vector<float> ReadRecording(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto low = static_cast<uint8_t>(bytes[2 * i]);
        const auto high = static_cast<uint8_t>(bytes[2 * i + 1]);
        samples[i] = static_cast<int16_t>(low | high << 8) / 32768.0f;
    }
    return samples;
}

// The first window from `from` that begins a run of kSustainedWindows in which one of the tones
// is heard: loud enough and standing out of the noise floor (a click at a sound's start or end is
// no tone); -1 when none is.
constexpr size_t kSustainedWindows = 3;
// A demonstration tone at full volume has a power of about 0.04 in the recording; what leaks into
// a tone's frequency from the other tones stays below 1e-3 (about 5e-5 in a silent stretch, where
// the noise floor is lower still), so a tone under this level is not playing.
constexpr double kHeardPower = 1e-3;

bool Heard(const std::vector<float>& samples, int rate, size_t first, size_t count, double tone)
{
    return qm::test::TonePower(samples, 2, rate, first, count, tone) >= kHeardPower &&
           qm::test::ToneStandsOut(samples, 2, rate, first, count, tone, kNoiseFloor);
}

int64_t FirstWindowWith(const std::vector<float>& samples, int rate, int64_t from,
                        const std::vector<double>& tones)
{
    const auto window = static_cast<size_t>(rate * kWindowSeconds);
    const size_t windows = samples.size() / 2 / window;
    for (size_t at = static_cast<size_t>(std::max<int64_t>(from, 0)); at + kSustainedWindows <= windows; ++at)
    {
        for (const double tone : tones)
        {
            bool sustained = true;
            for (size_t n = at; sustained && n < at + kSustainedWindows; ++n)
                sustained = Heard(samples, rate, n * window, window, tone);
            if (sustained)
                return static_cast<int64_t>(at);
        }
    }
    return -1;
}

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
