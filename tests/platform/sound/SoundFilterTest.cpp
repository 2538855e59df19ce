// The filter stages, occlusion, the master reverb and its room presets, the reverb send's levels
// and the capture of the mix, measured on rendered buffers.
#include "platform/sound/MasterReverb.h"
#include "platform/sound/SoundCalls.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/audio/AudioCompare.h"
#include "tests/support/audio/NullSoundDriver.h"
#include "tests/support/audio/SoundImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace plat::sound
{

namespace
{

constexpr int kFilterRate = 48000;
constexpr double kFilterPi = 3.14159265358979323846;

struct FilterVoice
{
    std::vector<uint8_t> image;
    SampleHandle handle = nullptr;
};

FilterVoice LoadFilterTone(const qm::test::NullSoundDriver& driver, const std::vector<int16_t>& samples)
{
    FilterVoice voice;
    voice.image = qm::test::Pcm16WavImage(samples, 1, kFilterRate);
    voice.handle = AIL_allocate_sample_handle(driver.Get());
    EXPECT_EQ(AIL_set_named_sample_file(voice.handle, "tone.wav", voice.image.data(),
                                        static_cast<int32_t>(voice.image.size()), 0),
              1);
    return voice;
}

void SetStage(SampleHandle sample, int32_t stage, const char* name, float value)
{
    EXPECT_EQ(AIL_sample_stage_property(sample, stage, name, nullptr, &value, nullptr), 1) << name;
}

// Level of one channel over a span of frames, in decibels of full-scale RMS.
double RmsDecibels(const std::vector<float>& stereo, int channel, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
    {
        const double v = stereo[2 * n + static_cast<size_t>(channel)];
        sum += v * v;
    }
    return 10.0 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-30));
}

// The magnitude in decibels of a cookbook biquad at a frequency.
double BiquadDecibels(const char* kind, double f0, double q, double gainDb, double frequency)
{
    const double w0 = 2.0 * kFilterPi * f0 / kFilterRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    const double a = std::pow(10.0, gainDb / 40.0);
    double b[3];
    double den[3];
    if (std::string(kind) == "low")
    {
        b[0] = (1 - c) / 2, b[1] = 1 - c, b[2] = (1 - c) / 2;
        den[0] = 1 + alpha, den[1] = -2 * c, den[2] = 1 - alpha;
    }
    else if (std::string(kind) == "high")
    {
        b[0] = (1 + c) / 2, b[1] = -(1 + c), b[2] = (1 + c) / 2;
        den[0] = 1 + alpha, den[1] = -2 * c, den[2] = 1 - alpha;
    }
    else
    {
        b[0] = 1 + alpha * a, b[1] = -2 * c, b[2] = 1 - alpha * a;
        den[0] = 1 + alpha / a, den[1] = -2 * c, den[2] = 1 - alpha / a;
    }
    const std::complex<double> z = std::polar(1.0, -2.0 * kFilterPi * frequency / kFilterRate);
    const std::complex<double> h = (b[0] + b[1] * z + b[2] * z * z) / (den[0] + den[1] * z + den[2] * z * z);
    return 20.0 * std::log10(std::abs(h));
}

struct LevelChange
{
    double left;
    double right;
};

// How much a voice's set-up changes the level of a tone of a second, on each side, once any
// transient has passed: the tone played plain, then with the set-up.
LevelChange ChangeOfLevel(double frequency, float amplitude, const std::function<void(SampleHandle)>& setUp)
{
    qm::test::NullSoundDriver driver(kFilterRate);
    const std::vector<int16_t> tone = qm::test::SinePcm16(kFilterRate, kFilterRate, frequency, amplitude);
    LevelChange levels[2];
    for (int withSetUp = 0; withSetUp < 2; ++withSetUp)
    {
        FilterVoice voice = LoadFilterTone(driver, tone);
        if (withSetUp != 0)
        {
            setUp(voice.handle);
        }
        AIL_start_sample(voice.handle);
        const std::vector<float> out = driver.Render(kFilterRate / 2);
        levels[withSetUp] = {RmsDecibels(out, 0, kFilterRate / 10, kFilterRate / 2),
                             RmsDecibels(out, 1, kFilterRate / 10, kFilterRate / 2)};
        AIL_release_sample_handle(voice.handle);
    }
    return {levels[1].left - levels[0].left, levels[1].right - levels[0].right};
}

// Seconds for the energy still to come to fall by 60 dB (from a straight line through it
// between 5 and 25 dB down), in the low band, where the damping does not shorten the decay.
double DecayTime(const std::vector<float>& stereo)
{
    const size_t frames = stereo.size() / 2;
    std::vector<double> energy(frames + 1, 0.0);
    double low = 0.0;
    const double coefficient = 1.0 - std::exp(-2.0 * kFilterPi * 500.0 / kFilterRate);
    std::vector<double> band(frames);
    for (size_t n = 0; n < frames; ++n)
    {
        low += coefficient * (stereo[2 * n] - low);
        band[n] = low;
    }
    for (size_t n = frames; n-- > 0;)
    {
        energy[n] = energy[n + 1] + band[n] * band[n];
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t n = 0; n < frames; n += kFilterRate / 100)
    {
        const double level = 10.0 * std::log10(energy[n] / energy[0]);
        if (level <= -5.0 && level >= -25.0)
        {
            const double t = static_cast<double>(n) / kFilterRate;
            sx += t, sy += level, sxx += t * t, sxy += t * level;
            ++count;
        }
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return count >= 3 ? -60.0 / slope : 0.0;
}

} // namespace

TEST(SoundFilterTest, FilterStagesFollowTheirBiquadsMagnitude)
{
    const struct
    {
        const char* provider;
        const char* kind;
        double frequency;
    } cases[] = {
        {"LowPass Filter", "low", 5000},        {"LowPass Filter", "low", 200},
        {"HighPass Filter", "high", 200},       {"HighPass Filter", "high", 5000},
        {"Parametric EQ Filter", "peak", 2000}, {"Parametric EQ Filter", "peak", 300},
    };
    for (const auto& c : cases)
    {
        const bool peak = std::string(c.kind) == "peak";
        const double expected = peak ? BiquadDecibels(c.kind, 2000.0, 1.0, 6.0, c.frequency)
                                     : BiquadDecibels(c.kind, 1000.0, std::sqrt(0.5), 0.0, c.frequency);
        const LevelChange change = ChangeOfLevel(
            c.frequency, 0.5f,
            [&](SampleHandle sample)
            {
                AIL_set_sample_processor(sample, 1, AIL_find_filter(c.provider));
                if (peak)
                {
                    SetStage(sample, 1, "ParmEQ Center", 2000.0f);
                    SetStage(sample, 1, "ParmEQ Q", 1.0f);
                    SetStage(sample, 1, "ParmEQ Gain", 6.0f);
                }
                else
                {
                    SetStage(sample, 1, std::string(c.kind) == "low" ? "Lowpass Cutoff" : "Highpass Cutoff",
                             1000.0f);
                }
                SetStage(sample, 1, "Mix", 1.0f);
            });
        EXPECT_NEAR(change.left, expected, 0.5) << c.provider << " at " << c.frequency << " Hz";
        EXPECT_NEAR(change.right, expected, 0.5) << "the right channel alike";
    }
}

TEST(SoundFilterTest, TheCompressorHoldsLoudTonesDownAndLetsQuietOnesBe)
{
    const struct
    {
        float amplitude;
        double change;
    } cases[] = {{0.99f, -13.5}, {0.05f, 0.0}};
    for (const auto& c : cases)
    {
        const LevelChange change =
            ChangeOfLevel(1000, c.amplitude,
                          [](SampleHandle sample)
                          {
                              AIL_set_sample_processor(sample, 3, AIL_find_filter("Parametric EQ Filter"));
                              SetStage(sample, 3, "Compressor Ratio", 4.0f);
                          });
        // A ratio of 4 above -18 dB of full scale: a full-scale tone ends 13.5 dB lower.
        EXPECT_NEAR(change.left, c.change, c.change < 0.0 ? 1.0 : 0.05) << "amplitude " << c.amplitude;
    }
}

TEST(SoundFilterTest, TheDelayEchoesAfterEachSidesTime)
{
    qm::test::NullSoundDriver driver(kFilterRate);
    std::vector<int16_t> click(2400, 0);
    click[0] = 16384;
    FilterVoice voice = LoadFilterTone(driver, click);
    AIL_set_sample_processor(voice.handle, 2, AIL_find_filter("Delay Filter"));
    SetStage(voice.handle, 2, "Max Delay Time", 50.0f);
    SetStage(voice.handle, 2, "Delay TimeL", 10.0f);
    SetStage(voice.handle, 2, "Delay TimeR", 20.0f);
    SetStage(voice.handle, 2, "Delay Feedforward", 0.5f);
    SetStage(voice.handle, 2, "Delay Feedback", 0.5f);
    SetStage(voice.handle, 2, "Mix", 1.0f);
    float readBack = 0.0f;
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 2, "Delay TimeR", &readBack, nullptr, nullptr), 1);
    EXPECT_EQ(readBack, 20.0f);
    AIL_start_sample(voice.handle);
    std::vector<float> expected(2 * 2400, 0.0f);
    // The click, then echoes every delay: the first at the feedforward level, each later one
    // fed back at half the one before.
    expected[0] = expected[1] = 0.5f;
    expected[2 * 480] = 0.25f;
    expected[2 * 960] = 0.125f;
    expected[2 * 1440] = 0.0625f;
    expected[2 * 1920] = 0.03125f;
    expected[2 * 960 + 1] = 0.25f;
    expected[2 * 1920 + 1] = 0.125f;
    EXPECT_TRUE(
        qm::test::AudioMatches(expected, driver.Render(2400), {2, kFilterRate}, 1e-6f, "delay_echoes"));
}

TEST(SoundFilterTest, StagePropertiesAnswerOnlyForTheirProvider)
{
    qm::test::NullSoundDriver driver(kFilterRate);
    FilterVoice voice = LoadFilterTone(driver, std::vector<int16_t>(100, 0));
    EXPECT_EQ(AIL_find_filter("Reverb Filter"), nullptr);
    EXPECT_NE(AIL_find_filter("Capture Filter"), nullptr);
    float value = 500.0f;
    float before = 0.0f;
    float after = 0.0f;
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 1, "Lowpass Cutoff", nullptr, &value, nullptr), 0)
        << "an empty stage";
    AIL_set_sample_processor(voice.handle, 1, AIL_find_filter("LowPass Filter"));
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 1, "Lowpass Cutoff", &before, &value, &after), 1);
    EXPECT_EQ(before, 1000.0f) << "the default cutoff";
    EXPECT_EQ(after, 500.0f);
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 1, "Highpass Cutoff", nullptr, &value, nullptr), 0);
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 9, "Mix", nullptr, &value, nullptr), 0);
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 10, "Mix", nullptr, &value, nullptr), 0);
    AIL_set_sample_processor(voice.handle, 1, AIL_find_filter("LowPass Filter"));
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 1, "Lowpass Cutoff", &before, nullptr, nullptr), 1);
    EXPECT_EQ(before, 500.0f) << "the same provider again keeps its settings";
    AIL_set_sample_processor(voice.handle, 1, AIL_find_filter("Capture Filter"));
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 1, "Lowpass Cutoff", &before, nullptr, nullptr), 1)
        << "the capture is no stage processing";
    AIL_set_sample_processor(voice.handle, 1, nullptr);
    EXPECT_EQ(AIL_sample_stage_property(voice.handle, 1, "Lowpass Cutoff", &before, nullptr, nullptr), 0);
    int32_t enabled = 1;
    EXPECT_EQ(AIL_filter_property(AIL_find_filter("LowPass Filter"), "Enabled", nullptr, &enabled, nullptr),
              0);
}

TEST(SoundFilterTest, OcclusionAttenuatesAndDulls)
{
    const struct
    {
        double frequency;
        double lowest;
        double highest;
    } cases[] = {{200, -19.0, -17.5}, {5000, -60.0, -28.0}};
    for (const auto& c : cases)
    {
        const LevelChange change = ChangeOfLevel(c.frequency, 0.5f,
                                                 [](SampleHandle sample)
                                                 {
                                                     AIL_set_sample_occlusion(sample, 1.0f);
                                                     EXPECT_EQ(AIL_sample_occlusion(sample), 1.0f);
                                                 });
        EXPECT_GE(change.left, c.lowest) << c.frequency << " Hz";
        EXPECT_LE(change.left, c.highest) << c.frequency << " Hz";
    }
}

TEST(SoundFilterTest, RoomPresetsAndTheMasterReverbDecayInTheirTime)
{
    const struct
    {
        int32_t roomType; // -1: the master reverb set directly
        float time;
    } cases[] = {{-1, 1.2f}, {5, MasterReverb::Preset(5).time}, {12, MasterReverb::Preset(12).time}};
    for (const auto& c : cases)
    {
        qm::test::NullSoundDriver driver(kFilterRate);
        if (c.roomType < 0)
        {
            AIL_set_digital_master_reverb(driver.Get(), c.time, 0.01f, 0.3f);
        }
        else
        {
            AIL_set_room_type(driver.Get(), c.roomType);
            EXPECT_EQ(AIL_room_type(driver.Get()), c.roomType);
        }
        // A click, heard only through the reverb.
        std::vector<int16_t> click(16, 0);
        click[0] = 16384;
        FilterVoice voice = LoadFilterTone(driver, click);
        AIL_set_sample_reverb_levels(voice.handle, 0.0f, 1.0f);
        AIL_start_sample(voice.handle);
        const double decay = DecayTime(driver.Render(static_cast<uint32_t>(1.5f * c.time * kFilterRate)));
        EXPECT_NEAR(decay, c.time, 0.2 * c.time) << "room type " << c.roomType;
    }
}

TEST(SoundFilterTest, SendAndMasterLevelsScaleTheReverb)
{
    const struct
    {
        int32_t sendMillibels;
        float masterWet;
        float masterDry;
        double reverbChange;
    } cases[] = {
        {0, 1.0f, 1.0f, 0.0}, {-600, 1.0f, 1.0f, -6.0}, {0, 0.5f, 0.0f, -6.02}, {-10000, 1.0f, 1.0f, -300.0}};
    double reference = 0.0;
    for (const auto& c : cases)
    {
        qm::test::NullSoundDriver driver(kFilterRate);
        AIL_set_room_type(driver.Get(), 2);
        AIL_set_digital_master_reverb_levels(driver.Get(), c.masterDry, c.masterWet);
        FilterVoice voice =
            LoadFilterTone(driver, qm::test::SinePcm16(kFilterRate / 4, kFilterRate, 300, 0.5f));
        AIL_set_sample_reverb_levels(voice.handle, 1.0f, 1.0f);
        SlotVolumes slots;
        slots.entries[0].sendMillibels = c.sendMillibels;
        EXPECT_EQ(AIL_sample_stage_property(voice.handle, kOutputStage, "EAX4 slot volumes", nullptr, &slots,
                                            nullptr),
                  1);
        AIL_start_sample(voice.handle);
        const std::vector<float> out = driver.Render(kFilterRate / 2);
        // After the tone only the reverb sounds.
        const double tail = RmsDecibels(out, 0, kFilterRate / 4 + 10, kFilterRate / 4 + kFilterRate / 10);
        if (c.sendMillibels == 0 && c.masterWet == 1.0f)
        {
            reference = tail;
            EXPECT_GT(tail, -60.0) << "the reverb is heard";
        }
        else if (c.reverbChange < -100.0)
        {
            EXPECT_LT(tail, -200.0) << "no send, no reverb";
        }
        else
        {
            EXPECT_NEAR(tail - reference, c.reverbChange, 0.1)
                << c.sendMillibels << " mB, wet " << c.masterWet;
        }
        if (c.masterDry == 0.0f)
        {
            EXPECT_LT(RmsDecibels(out, 0, 0, 200), -40.0) << "no dry sound before the reverb builds up";
        }
    }
}

TEST(SoundFilterTest, TheCaptureFileHoldsTheMix)
{
    ScopedTempFolder folder;
    qm::test::NullSoundDriver driver(22050);
    ProviderHandle capture = AIL_find_filter("Capture Filter");
    ASSERT_NE(capture, nullptr);
    const std::string path = folder / "SoundOutput.wav";
    int32_t enabled = 1;
    EXPECT_EQ(AIL_filter_property(capture, "Filename", nullptr, path.c_str(), nullptr), 1);
    EXPECT_EQ(AIL_filter_property(capture, "Enabled", nullptr, &enabled, nullptr), 1);
    FilterHandle open = AIL_open_filter(capture, driver.Get());
    ASSERT_NE(open, nullptr);

    const std::vector<float> tone = qm::test::SineFrames(6000, 22050, 700.0, 0.6f, 2);
    const std::vector<uint8_t> image = qm::test::EncodeSound(tone, 2, 22050, qm::test::SoundCodec::Pcm16Wav);
    SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
    ASSERT_EQ(
        AIL_set_named_sample_file(sample, "tone.wav", image.data(), static_cast<int32_t>(image.size()), 0),
        1);
    AIL_set_sample_volume_levels(sample, 0.9f, 0.4f);
    std::vector<float> mix = driver.Render(1000);
    AIL_start_sample(sample);
    const std::vector<float> rest = driver.Render(100000);
    mix.insert(mix.end(), rest.begin(), rest.end());
    AIL_close_filter(open);

    std::vector<float> captured;
    int channels = 0;
    int rate = 0;
    ASSERT_TRUE(qm::test::ReadSoundFile(path, captured, channels, rate));
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 22050);
    EXPECT_TRUE(qm::test::AudioMatches(mix, captured, {2, 22050}, 1.0f / 32000.0f, "capture"));

    // A capture that is not enabled writes nothing; one whose file cannot be made does not open.
    enabled = 0;
    AIL_filter_property(capture, "Enabled", nullptr, &enabled, nullptr);
    const std::string unused = folder / "unused.wav";
    AIL_filter_property(capture, "Filename", nullptr, unused.c_str(), nullptr);
    FilterHandle idle = AIL_open_filter(capture, driver.Get());
    EXPECT_NE(idle, nullptr);
    AIL_close_filter(idle);
    EXPECT_FALSE(qm::test::ReadSoundFile(unused, captured, channels, rate));
    enabled = 1;
    AIL_filter_property(capture, "Enabled", nullptr, &enabled, nullptr);
    const std::string nowhere = folder / "missing/folder/out.wav";
    AIL_filter_property(capture, "Filename", nullptr, nowhere.c_str(), nullptr);
    EXPECT_EQ(AIL_open_filter(capture, driver.Get()), nullptr);
    enabled = 0;
    AIL_filter_property(capture, "Enabled", nullptr, &enabled, nullptr);
}

} // namespace plat::sound
