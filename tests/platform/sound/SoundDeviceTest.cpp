// The SDL2 output: SDL's "dummy" driver pulls the mix at the pace of the clock, so a voice ends in
// wall time; the "disk" driver records exactly the mix; without a device the open fails with one
// log line.
#include "platform/sound/NullOutput.h"
#include "platform/sound/SampleConvert.h"
#include "platform/sound/SoundCalls.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/audio/SoundImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace plat::sound
{

namespace
{

std::atomic<int> g_deviceEnds{0};

void CountDeviceEnd(SampleHandle)
{
    ++g_deviceEnds;
}

// Waits (at most five seconds) for a voice to stop playing.
bool WaitForEnd(SampleHandle sample)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (AIL_sample_status(sample) == kStatusPlaying)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(SoundDeviceTest, TheDummyDriverEndsAVoiceInWallTime)
{
    const ScopedEnvironmentVariable driverName("SDL_AUDIODRIVER", "dummy");
    UseDeviceOutput();
    ASSERT_EQ(AIL_startup(), 1);
    DriverHandle driver = AIL_open_digital_driver(48000, 16, 2, 0);
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(GetDriverFormat(driver).null);
    const std::vector<uint8_t> image =
        qm::test::Pcm16WavImage(qm::test::SinePcm16(9600, 48000, 440, 0.2f), 1, 48000);
    SampleHandle sample = AIL_allocate_sample_handle(driver);
    ASSERT_EQ(
        AIL_set_named_sample_file(sample, "tone.wav", image.data(), static_cast<int32_t>(image.size()), 0),
        1);
    g_deviceEnds = 0;
    AIL_register_EOB_callback(sample, CountDeviceEnd);
    const auto start = std::chrono::steady_clock::now();
    AIL_start_sample(sample);
    EXPECT_TRUE(WaitForEnd(sample)) << "the voice of 200 ms played out";
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(100)) << "pulled at the pace of the clock, not at once";
    EXPECT_EQ(AIL_sample_status(sample), kStatusDone);
    AIL_close_digital_driver(driver);
    EXPECT_EQ(g_deviceEnds, 1);
    AIL_shutdown();
}

TEST(SoundDeviceTest, TheDiskDriverRecordsTheMix)
{
    ScopedTempFolder folder;
    const std::string path = folder / "mix.raw";
    const ScopedEnvironmentVariable driverName("SDL_AUDIODRIVER", "disk");
    const ScopedEnvironmentVariable file("SDL_DISKAUDIOFILE", path.c_str());
    UseDeviceOutput();
    ASSERT_EQ(AIL_startup(), 1);
    DriverHandle driver = AIL_open_digital_driver(22050, 16, 2, 0);
    ASSERT_NE(driver, nullptr);
    // A tone that starts away from zero, so that its first frame can be found in the recording.
    std::vector<int16_t> samples(2 * 4000);
    for (size_t n = 0; n < 4000; ++n)
    {
        samples[2 * n] = static_cast<int16_t>(8000 + (n * 37) % 9000);
        samples[2 * n + 1] = static_cast<int16_t>(-12000 + (n * 53) % 7000);
    }
    const std::vector<uint8_t> image = qm::test::Pcm16WavImage(samples, 2, 22050);
    SampleHandle sample = AIL_allocate_sample_handle(driver);
    ASSERT_EQ(
        AIL_set_named_sample_file(sample, "mix.wav", image.data(), static_cast<int32_t>(image.size()), 0), 1);
    AIL_set_sample_volume_levels(sample, 0.75f, 0.5f);
    AIL_start_sample(sample);
    ASSERT_TRUE(WaitForEnd(sample));
    AIL_close_digital_driver(driver);
    AIL_shutdown();

    std::ifstream stream(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::vector<int16_t> recorded(bytes.size() / 2);
    std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
    size_t first = 0;
    while (first < recorded.size() && recorded[first] == 0)
    {
        ++first;
    }
    ASSERT_EQ(first % 2, 0u) << "the mix starts on a frame";
    ASSERT_GE(recorded.size(), first + samples.size()) << "the whole tone was recorded";
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const float level = i % 2 == 0 ? 0.75f : 0.5f;
        const int16_t expected = FloatToS16(samples[i] / 32768.0f * level);
        ASSERT_EQ(recorded[first + i], expected) << "sample " << i;
    }
    for (size_t i = first + samples.size(); i < recorded.size(); ++i)
    {
        ASSERT_EQ(recorded[i], 0) << "silence after the tone, sample " << i;
    }
}

TEST(SoundDeviceTest, WithoutADeviceTheOpenFailsWithOneLogLine)
{
    const ScopedEnvironmentVariable driverName("SDL_AUDIODRIVER", "no-such-driver");
    UseDeviceOutput();
    ASSERT_EQ(AIL_startup(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AIL_open_digital_driver(48000, 16, 2, 0), nullptr);
    EXPECT_EQ(AIL_open_digital_driver(22050, 8, 2, 0), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    AIL_shutdown();
    EXPECT_EQ(log.rfind("sound: no audio device: ", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

} // namespace plat::sound
