// The mixer's arithmetic on rendered buffers: levels, pan, rate changes, sums, loops, statuses,
// end callbacks, positions, the master volume and gain ramps.
#include "platform/sound/SoundCalls.h"
#include "tests/support/audio/AudioCompare.h"
#include "tests/support/audio/NullSoundDriver.h"
#include "tests/support/audio/SoundImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace plat::sound
{
using qm::test::AudioMatches;

namespace
{

constexpr float kPcmStep = 1.0f / 32768.0f;

struct LoadedSample
{
    std::vector<uint8_t> image;
    SampleHandle handle = nullptr;
};

// A voice of the driver holding a mono 16-bit image of the samples.
LoadedSample LoadPcm(const qm::test::NullSoundDriver& driver, const std::vector<int16_t>& samples, int rate,
                     int channels = 1)
{
    LoadedSample loaded;
    loaded.image = qm::test::Pcm16WavImage(samples, channels, rate);
    loaded.handle = AIL_allocate_sample_handle(driver.Get());
    EXPECT_EQ(AIL_set_named_sample_file(loaded.handle, "tone.wav", loaded.image.data(),
                                        static_cast<int32_t>(loaded.image.size()), 0),
              1);
    return loaded;
}

// Stereo frames of a mono source at two levels, silence after it.
std::vector<float> Scaled(const std::vector<int16_t>& source, size_t first, size_t frames, float left,
                          float right)
{
    std::vector<float> out(frames * 2, 0.0f);
    for (size_t n = 0; n < frames && first + n < source.size(); ++n)
    {
        out[2 * n] = source[first + n] * kPcmStep * left;
        out[2 * n + 1] = source[first + n] * kPcmStep * right;
    }
    return out;
}

std::atomic<int> g_mixEndCalls{0};
std::atomic<int> g_mixSelfUnregisterCalls{0};

void CountMixEnd(SampleHandle)
{
    ++g_mixEndCalls;
}

void UnregisterInsideEnd(SampleHandle sample)
{
    ++g_mixSelfUnregisterCalls;
    AIL_register_EOB_callback(sample, nullptr);
}

} // namespace

TEST(SoundMixTest, ASineAtLevelsRendersExactlyScaled)
{
    qm::test::NullSoundDriver driver(48000);
    const std::vector<int16_t> sine = qm::test::SinePcm16(4800, 48000, 1000, 0.8f);
    LoadedSample voice = LoadPcm(driver, sine, 48000);
    AIL_set_sample_volume_levels(voice.handle, 0.5f, 0.25f);
    float left = 0.0f;
    float right = 0.0f;
    AIL_sample_volume_levels(voice.handle, &left, &right);
    EXPECT_EQ(left, 0.5f);
    EXPECT_EQ(right, 0.25f);
    AIL_start_sample(voice.handle);
    EXPECT_EQ(AIL_sample_status(voice.handle), kStatusPlaying);
    EXPECT_TRUE(AudioMatches(Scaled(sine, 0, 6000, 0.5f, 0.25f), driver.Render(6000), {2, 48000}, 1e-7f,
                             "sine_at_levels"));
    EXPECT_EQ(AIL_sample_status(voice.handle), kStatusDone);
}

TEST(SoundMixTest, AnImageAtTwiceItsRateSoundsAnOctaveUp)
{
    qm::test::NullSoundDriver driver(44100);
    const std::vector<int16_t> sine = qm::test::SinePcm16(4410, 22050, 441, 0.5f);
    LoadedSample voice = LoadPcm(driver, sine, 22050);
    EXPECT_EQ(AIL_sample_playback_rate(voice.handle), 22050);
    int32_t total = 0;
    AIL_sample_ms_position(voice.handle, &total, nullptr);
    EXPECT_EQ(total, 200);
    AIL_set_sample_playback_rate(voice.handle, 44100);
    AIL_sample_ms_position(voice.handle, &total, nullptr);
    EXPECT_EQ(total, 100) << "the length at the new rate";
    AIL_start_sample(voice.handle);
    // One source frame an output frame instead of one every two: the 441 Hz sine sounds at 882 Hz
    // and ends after 100 ms.
    EXPECT_TRUE(
        AudioMatches(Scaled(sine, 0, 4500, 1.0f, 1.0f), driver.Render(4500), {2, 44100}, 1e-7f, "octave_up"));
    EXPECT_EQ(AIL_sample_status(voice.handle), kStatusDone);
}

TEST(SoundMixTest, ANonIntegerRateStepInterpolatesLinearly)
{
    qm::test::NullSoundDriver driver(48000);
    const std::vector<int16_t> sine = qm::test::SinePcm16(2205, 22050, 300, 0.7f);
    LoadedSample voice = LoadPcm(driver, sine, 22050);
    AIL_start_sample(voice.handle);
    const size_t frames = 4800;
    std::vector<float> expected(2 * frames, 0.0f);
    for (size_t n = 0; n < frames; ++n)
    {
        const double position = static_cast<double>(n) * 22050.0 / 48000.0;
        const size_t index = static_cast<size_t>(position);
        if (index >= sine.size())
        {
            break;
        }
        const double next = index + 1 < sine.size() ? sine[index + 1] : 0.0;
        const double value = (sine[index] + (next - sine[index]) * (position - index)) / 32768.0;
        expected[2 * n] = expected[2 * n + 1] = static_cast<float>(value);
    }
    EXPECT_TRUE(AudioMatches(expected, driver.Render(frames), {2, 48000}, 2e-6f, "resampled"));
}

TEST(SoundMixTest, PanPlacesTheVoiceBetweenTheSides)
{
    const struct
    {
        float pan;
        float left;
        float right;
    } cases[] = {{0.0f, 0.8f, 0.0f}, {0.25f, 0.8f, 0.4f}, {0.5f, 0.8f, 0.8f}, {1.0f, 0.0f, 0.8f}};
    for (const auto& c : cases)
    {
        qm::test::NullSoundDriver driver(48000);
        const std::vector<int16_t> sine = qm::test::SinePcm16(480, 48000, 1000, 0.5f);
        LoadedSample voice = LoadPcm(driver, sine, 48000);
        AIL_set_sample_volume_pan(voice.handle, 0.8f, c.pan);
        float left = -1.0f;
        float right = -1.0f;
        AIL_sample_volume_levels(voice.handle, &left, &right);
        EXPECT_FLOAT_EQ(left, c.left) << "pan " << c.pan;
        EXPECT_FLOAT_EQ(right, c.right) << "pan " << c.pan;
        AIL_start_sample(voice.handle);
        EXPECT_TRUE(AudioMatches(Scaled(sine, 0, 480, c.left, c.right), driver.Render(480), {2, 48000}, 1e-7f,
                                 "pan_" + std::to_string(static_cast<int>(c.pan * 100))));
    }
}

TEST(SoundMixTest, TwoVoicesSum)
{
    qm::test::NullSoundDriver driver(48000);
    const std::vector<int16_t> low = qm::test::SinePcm16(960, 48000, 200, 0.4f);
    const std::vector<int16_t> high = qm::test::SinePcm16(480, 48000, 3000, 0.4f);
    LoadedSample a = LoadPcm(driver, low, 48000);
    LoadedSample b = LoadPcm(driver, high, 48000);
    AIL_set_sample_volume_levels(b.handle, 0.5f, 1.0f);
    AIL_start_sample(a.handle);
    AIL_start_sample(b.handle);
    std::vector<float> expected = Scaled(low, 0, 1000, 1.0f, 1.0f);
    const std::vector<float> second = Scaled(high, 0, 1000, 0.5f, 1.0f);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        expected[i] += second[i];
    }
    EXPECT_TRUE(AudioMatches(expected, driver.Render(1000), {2, 48000}, 1e-6f, "two_voices"));
}

TEST(SoundMixTest, LoopCountsPlayTheFileThatOftenOrWithoutEnd)
{
    std::vector<int16_t> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i)
    {
        ramp[i] = static_cast<int16_t>(200 * i + 100);
    }
    const struct
    {
        int32_t loops;
        size_t playedFrames;
    } cases[] = {{1, 100}, {3, 300}, {0, 1000}};
    for (const auto& c : cases)
    {
        qm::test::NullSoundDriver driver(48000);
        LoadedSample voice = LoadPcm(driver, ramp, 48000);
        AIL_set_sample_loop_count(voice.handle, c.loops);
        AIL_start_sample(voice.handle);
        std::vector<float> expected(2 * 1000, 0.0f);
        for (size_t n = 0; n < c.playedFrames; ++n)
        {
            expected[2 * n] = expected[2 * n + 1] = ramp[n % ramp.size()] * kPcmStep;
        }
        EXPECT_TRUE(AudioMatches(expected, driver.Render(1000), {2, 48000}, 1e-7f,
                                 "loops_" + std::to_string(c.loops)));
        EXPECT_EQ(AIL_sample_status(voice.handle), c.loops == 0 ? kStatusPlaying : kStatusDone)
            << c.loops << " loops";
    }
}

TEST(SoundMixTest, StatusFollowsSetStartEndAndPlayingOut)
{
    qm::test::NullSoundDriver driver(48000);
    SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
    EXPECT_EQ(AIL_sample_status(sample), kStatusDone);
    const std::vector<uint8_t> image = qm::test::Pcm16WavImage(std::vector<int16_t>(300, 4000), 1, 48000);
    AIL_set_named_sample_file(sample, "a.wav", image.data(), static_cast<int32_t>(image.size()), 0);
    EXPECT_EQ(AIL_sample_status(sample), kStatusLoaded);
    driver.Render(256);
    EXPECT_EQ(AIL_sample_status(sample), kStatusLoaded) << "a loaded voice waits for its start";
    AIL_start_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), kStatusPlaying);
    AIL_end_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), kStatusDone);
    const std::vector<float> silent = driver.Render(64);
    EXPECT_EQ(silent, std::vector<float>(128, 0.0f)) << "an ended voice is silent";
    AIL_start_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), kStatusPlaying) << "started again from the start";
    const std::vector<float> again = driver.Render(300);
    EXPECT_FLOAT_EQ(again[0], 4000 * kPcmStep);
    EXPECT_EQ(AIL_sample_status(sample), kStatusPlaying) << "the last frame is still to come";
    driver.Render(1);
    EXPECT_EQ(AIL_sample_status(sample), kStatusDone) << "played out";
}

TEST(SoundMixTest, TheEndCallbackRunsOncePerNaturalEndOnly)
{
    qm::test::NullSoundDriver driver(48000);
    LoadedSample voice = LoadPcm(driver, std::vector<int16_t>(100, 1000), 48000);
    g_mixEndCalls = 0;
    EXPECT_EQ(AIL_register_EOB_callback(voice.handle, CountMixEnd), nullptr);
    AIL_start_sample(voice.handle);
    driver.Render(1000);
    EXPECT_EQ(g_mixEndCalls, 1);
    driver.Render(1000);
    EXPECT_EQ(g_mixEndCalls, 1) << "once per end";

    AIL_start_sample(voice.handle);
    driver.Render(50);
    AIL_end_sample(voice.handle);
    driver.Render(1000);
    EXPECT_EQ(g_mixEndCalls, 1) << "ending calls no callback";

    AIL_set_sample_loop_count(voice.handle, 3);
    AIL_start_sample(voice.handle);
    driver.Render(1000);
    EXPECT_EQ(g_mixEndCalls, 2) << "three loops end once";

    g_mixSelfUnregisterCalls = 0;
    EXPECT_EQ(AIL_register_EOB_callback(voice.handle, UnregisterInsideEnd), CountMixEnd);
    AIL_set_sample_loop_count(voice.handle, 1);
    AIL_start_sample(voice.handle);
    driver.Render(1000);
    EXPECT_EQ(g_mixSelfUnregisterCalls, 1);
    EXPECT_EQ(AIL_register_EOB_callback(voice.handle, nullptr), nullptr) << "it unregistered itself";
    AIL_start_sample(voice.handle);
    driver.Render(1000);
    EXPECT_EQ(g_mixSelfUnregisterCalls, 1);

    AIL_register_EOB_callback(voice.handle, CountMixEnd);
    AIL_set_named_sample_file(voice.handle, "again.wav", voice.image.data(),
                              static_cast<int32_t>(voice.image.size()), 0);
    EXPECT_EQ(AIL_register_EOB_callback(voice.handle, nullptr), nullptr) << "a new file clears the callback";
}

TEST(SoundMixTest, SettingAFileResetsTheVoice)
{
    qm::test::NullSoundDriver driver(48000);
    LoadedSample voice = LoadPcm(driver, std::vector<int16_t>(100, 1000), 22050);
    AIL_set_sample_loop_count(voice.handle, 0);
    AIL_set_sample_playback_rate(voice.handle, 30000);
    AIL_set_sample_volume_levels(voice.handle, 0.1f, 0.2f);
    AIL_set_sample_3D_position(voice.handle, 100.0f, 0.0f, 0.0f);
    AIL_set_sample_occlusion(voice.handle, 0.5f);
    AIL_set_sample_processor(voice.handle, 1, AIL_find_filter("LowPass Filter"));
    ASSERT_EQ(AIL_set_named_sample_file(voice.handle, "b.wav", voice.image.data(),
                                        static_cast<int32_t>(voice.image.size()), 0),
              1);
    EXPECT_EQ(AIL_sample_playback_rate(voice.handle), 22050);
    float left = 0.0f;
    float right = 0.0f;
    AIL_sample_volume_levels(voice.handle, &left, &right);
    EXPECT_EQ(left, 1.0f);
    EXPECT_EQ(right, 1.0f);
    EXPECT_EQ(AIL_sample_occlusion(voice.handle), 0.0f);
    float cutoff = 0.0f;
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 1, "Lowpass Cutoff", &cutoff, nullptr, nullptr), 0)
        << "the stage is empty";
    AIL_set_sample_playback_rate(voice.handle, 48000);
    AIL_start_sample(voice.handle);
    const std::vector<float> out = driver.Render(200);
    EXPECT_FLOAT_EQ(out[0], 1000 * kPcmStep) << "3-D off: full level";
    EXPECT_EQ(out[2 * 100], 0.0f) << "one pass only";
}

TEST(SoundMixTest, AFileSetAgainFromTheSameBufferPlaysWhatTheBufferHoldsNow)
{
    // A voice keeps what it found in a file for the next time the same image is set; a buffer
    // reused for another file (same address) must still play the other file.
    struct Case
    {
        const char* name;
        std::vector<int16_t> samples;
        int rate;
        int32_t totalMs;
    };
    const std::vector<Case> cases = {
        {"same image", std::vector<int16_t>(480, 1000), 48000, 10},
        {"other samples", std::vector<int16_t>(480, -2000), 48000, 10},
        {"other rate", std::vector<int16_t>(480, 500), 24000, 20},
        {"shorter", std::vector<int16_t>(240, 700), 48000, 5},
    };
    qm::test::NullSoundDriver driver(48000);
    SampleHandle handle = AIL_allocate_sample_handle(driver.Get());
    const std::vector<uint8_t> first = qm::test::Pcm16WavImage(std::vector<int16_t>(480, 1000), 1, 48000);
    std::vector<uint8_t> buffer(first.size() + 64, 0);
    for (const Case& c : cases)
    {
        std::copy(first.begin(), first.end(), buffer.begin());
        ASSERT_EQ(
            AIL_set_named_sample_file(handle, "a.wav", buffer.data(), static_cast<int32_t>(first.size()), 0),
            1);
        AIL_start_sample(handle);
        driver.Render(480);
        const std::vector<uint8_t> image = qm::test::Pcm16WavImage(c.samples, 1, c.rate);
        std::copy(image.begin(), image.end(), buffer.begin());
        ASSERT_EQ(
            AIL_set_named_sample_file(handle, "b.wav", buffer.data(), static_cast<int32_t>(image.size()), 0),
            1)
            << c.name;
        EXPECT_EQ(AIL_sample_playback_rate(handle), c.rate) << c.name;
        int32_t total = 0;
        AIL_sample_ms_position(handle, &total, nullptr);
        EXPECT_EQ(total, c.totalMs) << c.name;
        AIL_set_sample_playback_rate(handle, 48000);
        AIL_start_sample(handle);
        EXPECT_TRUE(AudioMatches(Scaled(c.samples, 0, 600, 1.0f, 1.0f), driver.Render(600), {2, 48000}, 1e-7f,
                                 c.name));
    }
}

TEST(SoundMixTest, MillisecondPositionsComeFromFrames)
{
    qm::test::NullSoundDriver driver(48000);
    std::vector<int16_t> ramp(48000);
    for (size_t i = 0; i < ramp.size(); ++i)
    {
        ramp[i] = static_cast<int16_t>(i % 30000);
    }
    LoadedSample voice = LoadPcm(driver, ramp, 48000);
    int32_t total = 0;
    int32_t current = -1;
    AIL_sample_ms_position(voice.handle, &total, &current);
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(current, 0);
    AIL_start_sample(voice.handle);
    driver.Render(24000);
    AIL_sample_ms_position(voice.handle, nullptr, &current);
    EXPECT_EQ(current, 500);
    AIL_set_sample_ms_position(voice.handle, 250);
    AIL_sample_ms_position(voice.handle, nullptr, &current);
    EXPECT_EQ(current, 250);
    const std::vector<float> out = driver.Render(1);
    EXPECT_FLOAT_EQ(out[0], ramp[12000] * kPcmStep);
}

TEST(SoundMixTest, TheMasterVolumeScalesTheMix)
{
    qm::test::NullSoundDriver driver(48000);
    const std::vector<int16_t> sine = qm::test::SinePcm16(512, 48000, 750, 0.9f);
    LoadedSample voice = LoadPcm(driver, sine, 48000);
    AIL_set_digital_master_volume_level(driver.Get(), 0.5f);
    AIL_start_sample(voice.handle);
    EXPECT_TRUE(AudioMatches(Scaled(sine, 0, 512, 0.5f, 0.5f), driver.Render(512), {2, 48000}, 1e-7f,
                             "master_volume"));
}

TEST(SoundMixTest, AMonoDriverMixesBothSides)
{
    qm::test::NullSoundDriver driver(48000, kChannelSpecMono);
    const std::vector<int16_t> sine = qm::test::SinePcm16(256, 48000, 750, 0.9f);
    LoadedSample voice = LoadPcm(driver, sine, 48000);
    AIL_set_sample_volume_levels(voice.handle, 1.0f, 0.5f);
    AIL_start_sample(voice.handle);
    std::vector<float> expected(256);
    for (size_t n = 0; n < expected.size(); ++n)
    {
        expected[n] = 0.75f * sine[n] * kPcmStep;
    }
    EXPECT_TRUE(AudioMatches(expected, driver.Render(256), {1, 48000}, 1e-7f, "mono_driver"));
}

TEST(SoundMixTest, StereoAndEightBitImagesPlayInPlace)
{
    qm::test::NullSoundDriver driver(48000);
    std::vector<int16_t> stereo(2 * 100);
    for (size_t n = 0; n < 100; ++n)
    {
        stereo[2 * n] = static_cast<int16_t>(100 * n);
        stereo[2 * n + 1] = static_cast<int16_t>(-50 * static_cast<int>(n));
    }
    LoadedSample voice = LoadPcm(driver, stereo, 48000, 2);
    AIL_set_sample_volume_levels(voice.handle, 1.0f, 0.5f);
    AIL_start_sample(voice.handle);
    std::vector<float> expected(2 * 100);
    for (size_t n = 0; n < 100; ++n)
    {
        expected[2 * n] = stereo[2 * n] * kPcmStep;
        expected[2 * n + 1] = stereo[2 * n + 1] * kPcmStep * 0.5f;
    }
    EXPECT_TRUE(AudioMatches(expected, driver.Render(100), {2, 48000}, 1e-7f, "stereo_in_place"));

    // 8-bit samples hold multiples of 1/128 exactly.
    std::vector<float> steps(2 * 64);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        steps[i] = static_cast<float>(static_cast<int>(i % 64) - 32) / 128.0f;
    }
    const std::vector<uint8_t> eightBit =
        qm::test::EncodeSound(steps, 2, 48000, qm::test::SoundCodec::PcmU8Wav);
    ASSERT_FALSE(eightBit.empty());
    SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
    ASSERT_EQ(AIL_set_named_sample_file(sample, "steps.wav", eightBit.data(),
                                        static_cast<int32_t>(eightBit.size()), 0),
              1);
    AIL_start_sample(sample);
    EXPECT_TRUE(AudioMatches(steps, driver.Render(64), {2, 48000}, 1e-7f, "eight_bit_in_place"));
}

TEST(SoundMixTest, AGainChangeRampsOverOneBlock)
{
    qm::test::NullSoundDriver driver(48000);
    LoadedSample voice = LoadPcm(driver, std::vector<int16_t>(2000, 16384), 48000);
    AIL_start_sample(voice.handle);
    driver.Render(256);
    AIL_set_sample_volume_levels(voice.handle, 0.0f, 0.0f);
    const std::vector<float> ramp = driver.Render(256);
    EXPECT_FLOAT_EQ(ramp[0], 0.5f) << "the block starts at the old level";
    EXPECT_NEAR(ramp[2 * 128], 0.25f, 1e-3f) << "halfway down at half the block";
    EXPECT_LT(ramp[2 * 255], 0.01f);
    const std::vector<float> after = driver.Render(256);
    EXPECT_EQ(after[0], 0.0f) << "the new level from the next block";
}

} // namespace plat::sound
