// Stream sounds through the sound system: a file of the archives played through the file
// callbacks to its last frame, start failures, levels, and a stream resumed after a driver change.
#include "audio/system/StreamSound.h"
#include "audio/system/ArchiveFileAccess.h"
#include "audio/system/SoundSystem.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/AudioCompare.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace CorvAudio
{
namespace
{

using qm::test::SoundCodec;
using qm::test::SoundSystemHarness;
using test::ConstantWav;
using test::kPcmStep;
using test::MountSoundArchive;

using test::kMusic;

StreamSound* PlayStreamAt(SoundSystem& system, int32_t id, float volume, bool looping = false)
{
    return system.PlayStream(id, 0.0f, kMusic, 0, volume, 1.0f, looping, nullptr);
}

TEST(StreamSoundTest, AnOggStreamFromTheArchivePlaysToItsLastFrame)
{
    ScopedWorkingFolder folder;
    const std::vector<float> tone = qm::test::SineFrames(30001, 48000, 500.0, 0.5f, 2);
    const std::vector<uint8_t> ogg = qm::test::EncodeSound(tone, 2, 48000, SoundCodec::OggVorbis);
    if (ogg.empty())
    {
        GTEST_SKIP() << "the installed libsndfile cannot write Ogg/Vorbis";
    }
    // What the decoder makes of the file, to compare the stream with.
    {
        std::ofstream("reference.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    }
    std::vector<float> decoded;
    int channels = 0;
    int rate = 0;
    ASSERT_TRUE(qm::test::ReadSoundFile("reference.ogg", decoded, channels, rate));
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(decoded.size(), tone.size());

    ASSERT_TRUE(MountSoundArchive(folder, {{"music/theme.ogg", ogg}}));
    SoundSystemHarness sound;
    ASSERT_EQ(sound->AddStream("music/theme.ogg"), 1);
    StreamSound* stream = PlayStreamAt(*sound, 1, 0.5f);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->Stream(), nullptr);
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_EQ(OpenArchiveFileCount(), 1u);
    EXPECT_EQ(stream->GetLengthMs(), 30001 * 1000 / 48000);

    const std::vector<float> played = sound.Render(31000);
    std::vector<float> expected(2 * 31000, 0.0f);
    for (size_t i = 0; i < decoded.size(); ++i)
    {
        expected[i] = decoded[i] * 0.5f;
    }
    EXPECT_TRUE(qm::test::AudioMatches(expected, played, {2, 48000}, 1e-4f, "archive_ogg_stream"));
    EXPECT_NE(played[2 * 30000], 0.0f) << "the last frame is heard";
    sound.Tick(10);
    EXPECT_TRUE(sound->GetActiveSounds().empty());
    EXPECT_EQ(sound->FreeStreamSounds(), 96u);
    EXPECT_EQ(OpenArchiveFileCount(), 0u) << "closed with the stream";
    EXPECT_TRUE(sound->GetHandleEntry(0).IsFree());
}

TEST(StreamSoundTest, AStreamThatCannotOpenIsStoppedAtOnce)
{
    ScopedWorkingFolder folder;
    SoundSystemHarness sound;
    ASSERT_TRUE(sound->RegisterStream(4, "music/absent.ogg"));
    StreamSound* stream = PlayStreamAt(*sound, 4, 1.0f);
    ASSERT_NE(stream, nullptr) << "the start's result is not looked at";
    EXPECT_EQ(stream->GetStreamId(), -1) << "stopped and reset";
    EXPECT_FALSE(stream->IsPlaying());
    sound.Tick(10);
    EXPECT_EQ(sound->FreeStreamSounds(), 96u);
    for (int32_t i = 0; i < sound->GetHandleCount(); ++i)
    {
        EXPECT_TRUE(sound->GetHandleEntry(i).IsFree()) << i;
    }
}

TEST(StreamSoundTest, StartReportsAMissingPathOrNoFreeEntry)
{
    SoundSystemHarness sound;
    StreamSound noPath;
    noPath.Configure(false, 1, 1, 1, 0, kMusic);
    EXPECT_EQ(noPath.Start(), StreamSound::kNoPath);
    EXPECT_EQ(noPath.GetHandleIndex(), -1);
    for (int32_t i = 0; i < sound->GetHandleCount(); ++i)
    {
        sound->GetSampleHandle(i, 5);
    }
    StreamSound full;
    full.Configure(false, 1, 1, 1, 0, kMusic);
    full.SetStream(1, "x.ogg");
    EXPECT_EQ(full.Start(), StreamSound::kNoFreeHandle);
}

TEST(StreamSoundTest, ALoopingStreamPlaysAtItsLevelAndResumesAfterADriverChange)
{
    ScopedWorkingFolder folder;
    ASSERT_TRUE(MountSoundArchive(
        folder, {{"loop.wav", qm::test::Pcm16WavImage(test::CountingSamples(24000), 1, 48000)}}));
    SoundSystemHarness sound;
    sound->SetCategoryVolume(kMusic, 0.5f);
    ASSERT_EQ(sound->AddStream("loop.wav"), 1);
    StreamSound* stream = PlayStreamAt(*sound, 1, 0.8f, true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(sound->GetHandleEntry(0).streamId, 1);
    EXPECT_EQ(sound->GetHandleEntry(0).sampleHandle, nullptr) << "the stream took the entry's voice";
    const std::vector<int16_t> counting = test::CountingSamples(24000);
    std::vector<float> out = sound.Render(36000); // one and a half passes
    EXPECT_FLOAT_EQ(out[2 * 30000], counting[6000] * kPcmStep * 0.4f);

    ASSERT_TRUE(sound->SetEaxEnabled(true));
    EXPECT_EQ(stream->GetSavedPositionMs(), 250u);
    ASSERT_NE(stream->Stream(), nullptr);
    EXPECT_TRUE(stream->IsPlaying());
    out = sound.Render(1);
    EXPECT_FLOAT_EQ(out[0], counting[12000] * kPcmStep * 0.4f);
    stream->Stop(false);
    sound.Tick(10);
    EXPECT_EQ(sound->GetActiveSounds().size(), 0u) << "no fade time: stopped at once";
}

} // namespace
} // namespace CorvAudio
