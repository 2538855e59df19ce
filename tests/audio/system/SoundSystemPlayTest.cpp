// The sound system's plays and its tick: refusals before a sound is taken, full pools, samples that
// wait for their load and start (or are recycled) in the tick that collects it, the MP3 places
// given back by failed plays, ducking under the exclusive sound, end callbacks and StopAll.
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "audio/system/StreamSound.h"
#include "core/threads/ThreadManager.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/AudioCompare.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;
using test::ConstantWav;
using test::kPcmStep;
using test::MountSoundArchive;

using test::kEffects;

SampleSound* PlayFlat(SoundSystem& system, int32_t fileId, float volume = 1.0f, bool looping = false,
                      int32_t category = kEffects, Sound* reserved = nullptr)
{
    return system.PlaySound(fileId, 0.0f, category, 0, volume, 1.0f, 0.5f, 1.0f, looping, reserved);
}

TEST(SoundSystemPlayTest, PlaysOfBadIdsOrSilentCategoriesAreRefusedBeforeASoundIsTaken)
{
    SoundSystemHarness sound;
    ScopedWorkingFolder folder;
    ASSERT_TRUE(MountSoundArchive(folder, {{"a.wav", ConstantWav(100, 1000)}}));
    sound->SetCategoryVolume(0, 0.0f);
    sound->SetCategoryVolume(kEffects, 1.0f);
    ASSERT_TRUE(sound->RegisterSampleFile(3, "a.wav"));
    const struct
    {
        int32_t fileId;
        int32_t category;
        const char* why;
    } cases[] = {{0, kEffects, "id 0"},
                 {25001, kEffects, "id 25001"},
                 {3, 0, "muted category"},
                 {3, 9, "category without a volume"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PlayFlat(*sound, c.fileId, 1.0f, false, c.category), nullptr) << c.why;
        EXPECT_EQ(sound->FreeSampleSounds(), 96u) << c.why;
        EXPECT_EQ(sound->GetFileRecord(3)->state, kFileEmpty) << c.why << ": no load was started";
    }
    LRUCache::Stats stats;
    sound->GetStats(stats);
    EXPECT_EQ(stats.playsLoaded, 0);
    EXPECT_EQ(sound->Play3DSound(0, 0, 0, 0, 1, 10, 0, kEffects, 0, 1, 1, 1, false, false, nullptr), nullptr);
    EXPECT_EQ(sound->PlayStream(0, 0, kEffects, 0, 1, 1, false, nullptr), nullptr);
    EXPECT_EQ(sound->PlayStream(101, 0, kEffects, 0, 1, 1, false, nullptr), nullptr);
    EXPECT_EQ(sound->PlayStream(1, 0, kEffects, 0, 1, 1, false, nullptr), nullptr) << "no name";
}

TEST(SoundSystemPlayTest, WithAllSampleSoundsActiveSamplesAreRefusedWhileAStreamStillPlays)
{
    SoundSystemHarness sound;
    ScopedWorkingFolder folder;
    ASSERT_TRUE(MountSoundArchive(
        folder, {{"a.wav", ConstantWav(100, 1000)}, {"music.wav", ConstantWav(48000, 2000)}}));
    sound->SetCategoryVolume(kEffects, 1.0f);
    // The file stays loading until a tick collects it, so every sound waits without a voice.
    ASSERT_TRUE(sound->LoadSample(1, "a.wav"));
    for (int i = 0; i < 96; ++i)
    {
        ASSERT_NE(PlayFlat(*sound, 1), nullptr) << i;
    }
    EXPECT_EQ(PlayFlat(*sound, 1), nullptr);
    EXPECT_EQ(sound->Play3DSound(1, 0, 0, 0, 1, 10, 0, kEffects, 0, 1, 1, 1, false, false, nullptr), nullptr);
    EXPECT_EQ(sound->CountPlayingSamples(1), 96);
    ASSERT_EQ(sound->AddStream("music.wav"), 1);
    StreamSound* stream = sound->PlayStream(1, 0, kEffects, 0, 1, 1, false, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_EQ(sound->CountPlayingStreams(1), 1);
    const std::vector<float> out = sound.Render(256);
    EXPECT_FLOAT_EQ(out[100], 2000 * kPcmStep);
}

TEST(SoundSystemPlayTest, ASampleLoadedByAJobStartsInTheTickThatCollectsItAtItsLevels)
{
    ScopedWorkingFolder folder;
    const std::vector<int16_t> tone = qm::test::SinePcm16(4800, 48000, 440, 0.7f);
    ASSERT_TRUE(MountSoundArchive(folder, {{"sfx/tone.wav", qm::test::Pcm16WavImage(tone, 1, 48000)}}));
    thread_monitor::ThreadManager threads(true);
    SoundSystemHarness sound;
    sound->SetCategoryVolume(kEffects, 0.5f);
    ASSERT_TRUE(sound->RegisterSampleFile(5, "sfx/tone.wav"));

    SampleSound* played = PlayFlat(*sound, 5, 0.8f);
    ASSERT_NE(played, nullptr);
    EXPECT_TRUE(played->IsWaitingForLoad());
    EXPECT_EQ(played->GetHandleIndex(), -1);
    EXPECT_EQ(sound->GetFileRecord(5)->state, kFileLoading);
    threads.WaitForIdle();
    EXPECT_EQ(sound->GetFileRecord(5)->state, kFileLoading) << "collected only by a tick";
    EXPECT_EQ(sound.Render(256), std::vector<float>(512, 0.0f));

    sound.Tick(16);
    EXPECT_FALSE(played->IsWaitingForLoad());
    EXPECT_GE(played->GetHandleIndex(), 0);
    EXPECT_EQ(sound->GetFileRecord(5)->state, kFileLoaded);
    std::vector<float> expected(2 * 5000, 0.0f);
    for (size_t n = 0; n < tone.size(); ++n)
    {
        expected[2 * n] = expected[2 * n + 1] = tone[n] * kPcmStep * 0.81f * 0.5f * 0.8f;
    }
    EXPECT_TRUE(qm::test::AudioMatches(expected, sound.Render(5000), {2, 48000}, 1e-6f, "loaded_tone"));

    sound.Tick(16);
    EXPECT_TRUE(sound->GetActiveSounds().empty()) << "played out and back in its pool";
    EXPECT_EQ(sound->FreeSampleSounds(), 96u);
    LRUCache::Stats stats;
    sound->GetStats(stats);
    EXPECT_EQ(stats.playsLoaded, 1);
    EXPECT_EQ(stats.bytesInUse, 0);
    EXPECT_EQ(stats.bytesCached, sound->GetFileRecord(5)->size) << "idle after its one play";

    // The next play finds the file loaded and starts at once.
    SampleSound* again = PlayFlat(*sound, 5, 0.8f);
    ASSERT_NE(again, nullptr);
    EXPECT_GE(again->GetHandleIndex(), 0);
    sound->GetStats(stats);
    EXPECT_EQ(stats.playsFound, 1);
    EXPECT_EQ(stats.bytesInUse, sound->GetFileRecord(5)->size);
}

TEST(SoundSystemPlayTest, AFailedLoadStopsTheWaitingSoundInThatTickAndLaterPlaysAreRefused)
{
    ScopedWorkingFolder folder;
    thread_monitor::ThreadManager threads(true);
    SoundSystemHarness sound;
    sound->SetCategoryVolume(kEffects, 1.0f);
    ASSERT_TRUE(sound->RegisterSampleFile(6, "missing.wav"));
    SampleSound* played = PlayFlat(*sound, 6);
    ASSERT_NE(played, nullptr);
    threads.WaitForIdle();
    sound.Tick(16);
    EXPECT_EQ(sound->GetFileRecord(6)->state, kFileFailed);
    EXPECT_TRUE(sound->GetActiveSounds().empty());
    EXPECT_EQ(sound->FreeSampleSounds(), 96u);
    EXPECT_FALSE(played->IsWaitingForLoad());
    EXPECT_EQ(played->GetFileId(), -1);
    EXPECT_EQ(PlayFlat(*sound, 6), nullptr);
}

TEST(SoundSystemPlayTest, ANamelessRecordGivesNoSoundAndAReservedSoundMustBeOfItsKind)
{
    SoundSystemHarness sound;
    sound->SetCategoryVolume(kEffects, 1.0f);
    EXPECT_EQ(PlayFlat(*sound, 8), nullptr) << "an empty record without a name cannot load";
    EXPECT_EQ(sound->FreeSampleSounds(), 96u);

    ASSERT_TRUE(sound->LoadSample(8, "whatever.wav"));
    Sound* stream = sound->ReserveSound(kStreamKind);
    EXPECT_EQ(PlayFlat(*sound, 8, 1.0f, false, kEffects, stream), nullptr);
    Sound* sample = sound->ReserveSound(kSampleKind);
    EXPECT_EQ(PlayFlat(*sound, 8, 1.0f, false, kEffects, sample), sample);
    EXPECT_FALSE(sample->IsReserved());
    EXPECT_EQ(sound->GetActiveSounds().size(), 2u) << "a reserved sound is active already";
}

TEST(SoundSystemPlayTest, PlaysRefusedAfterTakingAnMp3PlaceGiveItBack)
{
    ScopedWorkingFolder folder;
    ASSERT_TRUE(MountSoundArchive(folder, {{"m.wav", ConstantWav(100, 1000)}}));
    SoundSystemHarness sound;
    sound->SetCategoryVolume(kEffects, 1.0f);
    ASSERT_TRUE(sound->RegisterSampleFile(7, "loop.MP3"));
    ASSERT_TRUE(sound->LoadSample(7, "m.wav")); // loading: the sounds wait
    ASSERT_TRUE(sound->RegisterStream(2, "theme.mp3"));

    Sound* wrongKind = sound->ReserveSound(kStreamKind);
    EXPECT_EQ(PlayFlat(*sound, 7, 1.0f, false, kEffects, wrongKind), nullptr);
    EXPECT_EQ(sound->GetMp3Playing(), 0) << "reserved sound of the wrong kind";
    EXPECT_EQ(sound->Play3DSound(7, 100, 0, 0, 1, 10, 0, kEffects, 0, 1, 1, 1, false, false, nullptr),
              nullptr);
    EXPECT_EQ(sound->GetMp3Playing(), 0) << "out of range";
    Sound* sampleKind = sound->ReserveSound(kSampleKind);
    EXPECT_EQ(sound->PlayStream(2, 0, kEffects, 0, 1, 1, false, sampleKind), nullptr);
    EXPECT_EQ(sound->GetMp3Playing(), 0) << "stream play with a sample reserved";

    SampleSound* played = PlayFlat(*sound, 7);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(sound->GetMp3Playing(), 1);
    played->Stop(true);
    EXPECT_EQ(sound->GetMp3Playing(), 0) << "a stopped sound gives its place back";
}

TEST(SoundSystemPlayTest, TheExclusiveSoundDucksCategoryZeroWhileItPlays)
{
    ScopedWorkingFolder folder;
    ASSERT_TRUE(MountSoundArchive(folder, {{"a.wav", ConstantWav(48000, 1000)}}));
    SoundSystemHarness sound;
    sound->SetCategoryVolume(0, 1.0f);
    sound->SetCategoryVolume(kEffects, 1.0f);
    ASSERT_TRUE(sound->LoadSample(1, "a.wav"));
    sound->WaitForSampleLoads();
    SampleSound* music = sound->PlaySound(1, 1000, 0, 0, 0.6f, 1, 0.5f, 1, true, nullptr);
    SampleSound* effect = sound->PlaySound(1, 1000, kEffects, 0, 0.6f, 1, 0.5f, 1, true, nullptr);
    SampleSound* voice = sound->PlaySound(1, 1000, kEffects, 0, 1.0f, 1, 0.5f, 1, false, nullptr);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(voice, nullptr);
    sound->SetExclusiveSound(voice);
    sound.Tick(10);
    EXPECT_TRUE(music->IsDucked());
    EXPECT_FALSE(effect->IsDucked());
    EXPECT_FALSE(voice->IsDucked());
    sound.Tick(1000);
    EXPECT_FLOAT_EQ(music->GetVolume(), kDuckedLevel);
    voice->Stop(true);
    sound.Tick(10);
    EXPECT_FALSE(music->IsDucked()) << "the exclusive sound ended";
    sound.Tick(1000);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.6f);
}

// One Ogg page of 58 bytes whose Vorbis identification header is cut short: the family check
// takes it, the decoder refuses it.
std::vector<uint8_t> CutVorbisPage()
{
    std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, 0x02};
    page.resize(26, 0);
    page[14] = 0x2A; // the stream's serial number
    const uint8_t body[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0x02, 0x44, 0xAC, 0,
                            0,    0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0,    0,    0,    0};
    page.push_back(1);
    page.push_back(static_cast<uint8_t>(sizeof(body)));
    page.insert(page.end(), std::begin(body), std::end(body));
    // The page checksum (polynomial 0x04C11DB7, MSB first) over the page with its field at 0.
    uint32_t crc = 0;
    for (const uint8_t byte : page)
    {
        crc ^= uint32_t{byte} << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        page[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    return page;
}

TEST(SoundSystemPlayTest, AFileTheDecoderRefusesIsNotOfferedToItAgainUntilLoadedAnew)
{
    ScopedWorkingFolder folder;
    const std::vector<uint8_t> cut = CutVorbisPage();
    ASSERT_EQ(cut.size(), 58u);
    ASSERT_TRUE(MountSoundArchive(folder, {{"cut.ogg", cut}, {"a.wav", ConstantWav(100, 1000)}}));
    SoundSystemHarness sound;
    sound->SetCategoryVolume(kEffects, 1.0f);
    ASSERT_TRUE(sound->LoadSample(1, "cut.ogg"));
    ASSERT_TRUE(sound->LoadSample(2, "a.wav"));
    sound->WaitForSampleLoads();
    sound.Tick(10);
    ASSERT_EQ(sound->GetFileRecord(1)->state, kFileLoaded);
    // The first play offers the image to the decoder, which refuses it.
    PlayFlat(*sound, 1);
    sound.Tick(10);
    EXPECT_TRUE(sound->GetFileRecord(1)->undecodable);
    // Every later play is refused before it takes a sound or reaches the decoder.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(PlayFlat(*sound, 1), nullptr) << i;
    sound.Tick(10);
    EXPECT_EQ(sound->FreeSampleSounds(), 96u);
    EXPECT_NE(PlayFlat(*sound, 2), nullptr) << "other files still play";
    // A new load of the file is offered again.
    ASSERT_TRUE(sound->LoadSample(1, "cut.ogg"));
    EXPECT_FALSE(sound->GetFileRecord(1)->undecodable);
}

int g_playEndCalls = 0;
void CountPlayEnd(Sound*, void*)
{
    ++g_playEndCalls;
}

TEST(SoundSystemPlayTest, EndCallbacksAreRefusedForStreamsAndDroppedWithARecycledSound)
{
    ScopedWorkingFolder folder;
    ASSERT_TRUE(MountSoundArchive(folder, {{"short.wav", ConstantWav(100, 1000)}}));
    SoundSystemHarness sound;
    sound->SetCategoryVolume(kEffects, 1.0f);
    EXPECT_FALSE(sound->RegisterEndCallback(nullptr, &CountPlayEnd, nullptr));
    EXPECT_FALSE(sound->RegisterEndCallback(sound->ReserveSound(kStreamKind), &CountPlayEnd, nullptr));
    Sound* idle = sound->ReserveSound(kSampleKind);
    EXPECT_FALSE(sound->RegisterEndCallback(idle, &CountPlayEnd, nullptr)) << "neither waiting nor started";
    sound->StopAll();

    ASSERT_TRUE(sound->RegisterSampleFile(4, "absent.wav"));
    SampleSound* waiting = PlayFlat(*sound, 4);
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(sound->RegisterEndCallback(waiting, &CountPlayEnd, nullptr));
    sound.Tick(10); // the failed load recycles the sound to the back of the pool
    ASSERT_TRUE(sound->GetActiveSounds().empty());

    // The recycled sound comes round again for a play that starts at once.
    ASSERT_TRUE(sound->LoadSample(9, "short.wav"));
    sound->WaitForSampleLoads();
    sound->GetFileRecord(10)->state = kFileLoading; // plays of it wait without a voice
    ASSERT_TRUE(sound->RegisterSampleFile(10, "slow.wav"));
    for (int i = 0; i < 95; ++i)
    {
        ASSERT_NE(PlayFlat(*sound, 10), nullptr);
    }
    ASSERT_EQ(PlayFlat(*sound, 9), waiting);
    ASSERT_GE(waiting->GetHandleIndex(), 0);
    sound.Tick(10);
    sound.Render(512);
    sound.Tick(10);
    EXPECT_EQ(g_playEndCalls, 0) << "the registration did not follow the pooled sound to its next play";
    sound->GetFileRecord(10)->state = kFileEmpty;
}

TEST(SoundSystemPlayTest, StopAllStopsEverySoundAtOnce)
{
    ScopedWorkingFolder folder;
    ASSERT_TRUE(MountSoundArchive(folder, {{"a.wav", ConstantWav(48000, 1000)}}));
    SoundSystemHarness sound;
    sound->SetCategoryVolume(kEffects, 1.0f);
    ASSERT_TRUE(sound->LoadSample(1, "a.wav"));
    sound->WaitForSampleLoads();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(sound->PlaySound(1, 2000, kEffects, 0, 1, 1, 0.5f, 1, true, nullptr), nullptr);
    }
    sound->StopAll();
    EXPECT_TRUE(sound->GetActiveSounds().empty());
    EXPECT_EQ(sound->FreeSampleSounds(), 96u);
    EXPECT_EQ(sound.Render(256), std::vector<float>(512, 0.0f)) << "no fade: silent at once";
    LRUCache::Stats stats;
    sound->GetStats(stats);
    EXPECT_EQ(stats.bytesInUse, 0);
    EXPECT_EQ(stats.bytesCached, sound->GetFileRecord(1)->size);
}

} // namespace
} // namespace CorvAudio
