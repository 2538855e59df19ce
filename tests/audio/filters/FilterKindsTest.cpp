// Filters heard on the null output: a global low-pass lowers a sample's high tone by the
// filter's response and leaves its low tone, a room preset adds a decaying tail after a burst,
// and the global filters work again after the driver was closed and re-opened.
#include "audio/filters/FilterKinds.h"
#include "audio/filters/Filter.h"
#include "audio/filters/FilterManager.h"
#include "audio/system/SampleSound.h"
#include "core/text/HashString.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"
#include "tests/support/audio/ToneDetect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{

using CorvAudio::test::kEffects;
using CorvAudio::test::MountSoundArchive;

constexpr int kRate = 48000;
constexpr double kLowTone = 200.0;
constexpr double kHighTone = 8000.0;

// Two tones of equal amplitude, then (for the burst) silence.
std::vector<int16_t> TwoTones(uint32_t frames, uint32_t soundingFrames)
{
    std::vector<int16_t> samples(frames, 0);
    for (uint32_t i = 0; i < soundingFrames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double value =
            0.3 * std::sin(2 * M_PI * kLowTone * t) + 0.3 * std::sin(2 * M_PI * kHighTone * t);
        samples[i] = static_cast<int16_t>(value * 32767.0);
    }
    return samples;
}

// The amplitude response of the second-order Butterworth low-pass (bilinear) at the frequency.
double LowPassResponse(double frequency, double cutoff)
{
    const double ratio = std::tan(M_PI * frequency / kRate) / std::tan(M_PI * cutoff / kRate);
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 4.0));
}

double Energy(const std::vector<float>& out, size_t first, size_t count)
{
    double sum = 0.0;
    for (size_t i = first; i < first + count && 2 * i < out.size(); ++i)
    {
        sum += static_cast<double>(out[2 * i]) * out[2 * i];
    }
    return sum;
}

class FilterKindsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sound.Started());
        ASSERT_TRUE(MountSoundArchive(
            m_folder, {{"tones.wav", qm::test::Pcm16WavImage(TwoTones(96000, 96000), 1, kRate)},
                       {"burst.wav", qm::test::Pcm16WavImage(TwoTones(48000, 4800), 1, kRate)}}));
        m_sound->SetCategoryVolume(kEffects, 1.0f);
        for (const auto& [id, name] : {std::pair{1, "tones.wav"}, std::pair{2, "burst.wav"}})
        {
            ASSERT_TRUE(m_sound->LoadSample(id, name));
        }
        m_sound->WaitForSampleLoads();
        m_sound.Tick(1);
    }
    void TearDown() override { m_sound->StopAll(); }

    void Load(const std::string& text) { m_sound.Filters().LoadFilterText(text.data(), text.size()); }

    // Tone powers (low, high) of a 3-D play of the tones at the listener, after the start.
    std::pair<double, double> TonePowers()
    {
        CorvAudio::SampleSound* sample =
            m_sound->Play3DSound(1, 0, 0, 0, 1, 100, 0, kEffects, 0, 1, 1, 1, true, false, nullptr);
        EXPECT_NE(sample, nullptr);
        const std::vector<float> out = m_sound.Render(9600);
        m_sound->StopAll();
        m_sound.Tick(10);
        return {qm::test::TonePower(out, 2, kRate, 4800, 4800, kLowTone),
                qm::test::TonePower(out, 2, kRate, 4800, 4800, kHighTone)};
    }

    qm::test::SoundSystemHarness m_sound;
    ScopedWorkingFolder m_folder;
};

TEST_F(FilterKindsTest, AGlobalLowPassLowersTheHighToneByItsResponse)
{
    const auto [lowDry, highDry] = TonePowers();
    ASSERT_GT(highDry, 1e-4);
    Load("!,Low-Pass Filter\n,MuffleGlobal,1000,30,0,1,1\n");
    const auto [lowWet, highWet] = TonePowers();
    const double expectedHigh = LowPassResponse(kHighTone, 1000.0);
    const double expectedLow = LowPassResponse(kLowTone, 1000.0);
    EXPECT_NEAR(std::sqrt(highWet / highDry), expectedHigh, expectedHigh * 0.2);
    EXPECT_NEAR(std::sqrt(lowWet / lowDry), expectedLow, 0.03);
}

TEST_F(FilterKindsTest, AHallRoomPresetAddsADecayingTailAfterABurst)
{
    Load("!,Room Reverb\n,Great Hall,Hall,1,0.8\n");
    const auto tail = [this](bool withRoom)
    {
        if (withRoom)
        {
            m_sound.Filters().SelectRoomFilter(HashString("Great Hall"));
        }
        else
        {
            m_sound.Filters().ClearRoomFilter();
        }
        CorvAudio::SampleSound* burst =
            m_sound->Play3DSound(2, 0, 0, 0, 1, 100, 0, kEffects, 0, 1, 1, 1, false, false, nullptr);
        EXPECT_NE(burst, nullptr);
        const std::vector<float> out = m_sound.Render(48000);
        m_sound->StopAll();
        m_sound.Tick(10);
        m_sound.Render(48000); // lets the reverb die away
        // The burst ends at 0.1 s: two windows of the time after it.
        return std::pair{Energy(out, 9600, 9600), Energy(out, 28800, 9600)};
    };
    const auto [dryEarly, dryLate] = tail(false);
    EXPECT_LT(dryEarly, 1e-6) << "without a room, nothing follows the burst";
    EXPECT_LT(dryLate, 1e-6);
    const auto [wetEarly, wetLate] = tail(true);
    EXPECT_GT(wetEarly, 1e-3) << "the hall rings on";
    EXPECT_LT(wetLate, wetEarly) << "and dies away";
}

TEST_F(FilterKindsTest, GlobalFiltersWorkAgainAfterTheDriverIsReopened)
{
    const auto [lowDry, highDry] = TonePowers();
    Load("!,Low-Pass Filter\n,MuffleGlobal,1000,30,0,1,1\n");
    Filter* global = m_sound.Filters().FindFilter(HashString("MuffleGlobal"));
    ASSERT_TRUE(m_sound->ReopenDriver(CorvAudio::SoundSystem::kSystemChannelSpec));
    EXPECT_TRUE(global->IsActive());
    EXPECT_NE(global->GetStage(), Filter::kNoStage);
    const auto [lowWet, highWet] = TonePowers();
    EXPECT_LT(highWet, highDry * 0.01) << "the low-pass filters the new driver's samples";
    EXPECT_GT(lowWet, lowDry * 0.8);
}

TEST_F(FilterKindsTest, ACaptureWritesTheMixIntoItsFileInTheWorkingFolder)
{
    CaptureFilter capture("Recorder");
    capture.CloseProvider();
    EXPECT_EQ(capture.GetFileName(), "./SoundOutput.wav");
    capture.SetActive(true);
    EXPECT_FALSE(capture.IsActive()) << "nothing happens before the provider is found";
    capture.OpenProvider();
    capture.SetFileName("take.wav");
    capture.SetActive(true);
    EXPECT_TRUE(capture.IsActive());
    EXPECT_EQ(capture.GetStage(), Filter::kNoStage);
    ASSERT_NE(m_sound->PlaySound(1, 0, kEffects, 0, 1, 1, 0.5f, 1, true, nullptr), nullptr);
    m_sound.Render(4800);
    capture.SetActive(false);
    EXPECT_FALSE(capture.IsActive());
    std::vector<float> frames;
    int channels = 0;
    int rate = 0;
    ASSERT_TRUE(qm::test::ReadSoundFile("take.wav", frames, channels, rate));
    EXPECT_EQ(rate, kRate);
    EXPECT_GT(frames.size(), 0u);
    EXPECT_FALSE(std::filesystem::exists("SoundOutput.wav"));
    capture.CloseProvider();
}

} // namespace
