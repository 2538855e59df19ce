// Decoding of compressed images: one tone as PCM WAV, ADPCM WAV, MP3, Ogg/Vorbis and FLAC plays
// at its rate and length and sounds like the PCM one; compressed voices loop and take new
// positions like PCM ones.
#include "platform/sound/SoundCalls.h"
#include "tests/support/audio/AudioCompare.h"
#include "tests/support/audio/NullSoundDriver.h"
#include "tests/support/audio/SoundImages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace plat::sound
{
using qm::test::SoundCodec;

namespace
{

constexpr int kToneRate = 44100;
constexpr uint32_t kToneFrames = 22050;

struct CodecCase
{
    SoundCodec codec;
    // Frames the codec may add at the end (ADPCM fills its last block).
    int32_t extraFrames;
    // Frames at the start left out of the comparison (while ADPCM adapts its step).
    size_t settleFrames;
    // Largest difference from the PCM image's output.
    float tolerance;
};

const CodecCase kCodecCases[] = {
    {SoundCodec::Pcm16Wav, 0, 0, 0.0f},        {SoundCodec::ImaAdpcmWav, 4096, 64, 0.02f},
    {SoundCodec::MsAdpcmWav, 4096, 0, 0.005f}, {SoundCodec::Mp3, 0, 0, 0.02f},
    {SoundCodec::OggVorbis, 0, 0, 0.03f},      {SoundCodec::Flac, 0, 0, 1.0e-4f},
};

std::vector<float> DecodeTestTone()
{
    return qm::test::SineFrames(kToneFrames, kToneRate, 440.0, 0.5f);
}

// Plays an image to its end on a driver at the image's rate, from a fresh voice.
std::vector<float> PlayImage(const qm::test::NullSoundDriver& driver, const std::vector<uint8_t>& image,
                             uint32_t frames, int32_t loops = 1)
{
    SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
    EXPECT_EQ(AIL_set_named_sample_file(sample, "tone", image.data(), static_cast<int32_t>(image.size()), 0),
              1);
    AIL_set_sample_loop_count(sample, loops);
    AIL_start_sample(sample);
    std::vector<float> out = driver.Render(frames);
    AIL_release_sample_handle(sample);
    return out;
}

} // namespace

TEST(SoundDecodeTest, OneToneDecodesAlikeFromEveryCodec)
{
    qm::test::NullSoundDriver driver(kToneRate);
    const std::vector<float> tone = DecodeTestTone();
    const std::vector<uint8_t> pcm = qm::test::EncodeSound(tone, 1, kToneRate, SoundCodec::Pcm16Wav);
    const std::vector<float> reference = PlayImage(driver, pcm, kToneFrames + 4096);
    std::string unavailable;
    for (const CodecCase& c : kCodecCases)
    {
        const std::string name = qm::test::CodecName(c.codec);
        const std::vector<uint8_t> image = qm::test::EncodeSound(tone, 1, kToneRate, c.codec);
        if (image.empty())
        {
            unavailable += (unavailable.empty() ? "" : ", ") + name;
            continue;
        }
        SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
        ASSERT_EQ(
            AIL_set_named_sample_file(sample, "tone", image.data(), static_cast<int32_t>(image.size()), 0), 1)
            << name;
        EXPECT_EQ(AIL_sample_playback_rate(sample), kToneRate) << name;
        int32_t total = 0;
        AIL_sample_ms_position(sample, &total, nullptr);
        EXPECT_GE(total, 500) << name;
        EXPECT_LE(total, 500 + c.extraFrames * 1000 / kToneRate) << name;
        AIL_release_sample_handle(sample);

        const std::vector<float> played = PlayImage(driver, image, kToneFrames + 4096);
        // The length: sound up to the end of the tone (and of a filled last block), then silence.
        size_t last = 0;
        for (size_t n = 0; n < played.size() / 2; ++n)
        {
            if (std::fabs(played[2 * n]) > 1.0e-3f)
            {
                last = n;
            }
        }
        EXPECT_GE(last + 50, kToneFrames) << name;
        EXPECT_LE(last, kToneFrames + static_cast<size_t>(c.extraFrames)) << name;
        const auto from = static_cast<std::ptrdiff_t>(2 * c.settleFrames);
        const auto to = static_cast<std::ptrdiff_t>(2 * kToneFrames);
        const std::vector<float> head(played.begin() + from, played.begin() + to);
        const std::vector<float> referenceHead(reference.begin() + from, reference.begin() + to);
        std::string file = "codec_" + name;
        for (char& ch : file)
        {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        EXPECT_TRUE(qm::test::AudioMatches(referenceHead, head, {2, kToneRate}, c.tolerance, file));
    }
    if (!unavailable.empty())
    {
        GTEST_SKIP() << "the installed libsndfile cannot write " << unavailable
                     << ", so no image of it could be made and decoded";
    }
}

TEST(SoundDecodeTest, ACompressedImageLoopsAndTakesNewPositions)
{
    qm::test::NullSoundDriver driver(kToneRate);
    const std::vector<float> tone = qm::test::SineFrames(3000, kToneRate, 441.0, 0.5f);
    const std::vector<uint8_t> pcm = qm::test::EncodeSound(tone, 1, kToneRate, SoundCodec::Pcm16Wav);
    const std::vector<uint8_t> flac = qm::test::EncodeSound(tone, 1, kToneRate, SoundCodec::Flac);
    if (flac.empty())
    {
        GTEST_SKIP() << "the installed libsndfile cannot write FLAC, which this test decodes";
    }
    const std::vector<float> pcmLoops = PlayImage(driver, pcm, 10000, 3);
    const std::vector<float> flacLoops = PlayImage(driver, flac, 10000, 3);
    EXPECT_TRUE(qm::test::AudioMatches(pcmLoops, flacLoops, {2, kToneRate}, 1.0e-4f, "flac_loops"));
    EXPECT_GT(std::fabs(flacLoops[2 * 8999]), 0.0f) << "a third pass";
    EXPECT_EQ(flacLoops[2 * 9000], 0.0f) << "no fourth";

    SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
    ASSERT_EQ(AIL_set_named_sample_file(sample, "tone", flac.data(), static_cast<int32_t>(flac.size()), 0),
              1);
    AIL_set_sample_ms_position(sample, 50);
    AIL_start_sample(sample);
    const std::vector<float> fromHalf = driver.Render(100);
    const int32_t frame = 50 * kToneRate / 1000;
    EXPECT_NEAR(fromHalf[0], tone[frame], 1.0e-3f) << "a loaded voice starts where it was put";
    int32_t current = 0;
    AIL_sample_ms_position(sample, nullptr, &current);
    EXPECT_EQ(current, (frame + 100) * 1000 / kToneRate);
    AIL_set_sample_ms_position(sample, 10);
    const std::vector<float> moved = driver.Render(1);
    EXPECT_NEAR(moved[0], tone[10 * kToneRate / 1000], 1.0e-3f) << "a playing voice moves";
    AIL_set_sample_loop_count(sample, 0);
    driver.Render(20000);
    EXPECT_EQ(AIL_sample_status(sample), kStatusPlaying) << "looping without end";
    AIL_end_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), kStatusDone);
    AIL_start_sample(sample);
    const std::vector<float> again = driver.Render(1);
    EXPECT_NEAR(again[0], tone[0], 1.0e-3f) << "a restart begins at the start";
}

} // namespace plat::sound
