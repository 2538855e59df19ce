// Sample sounds through the sound system on the null output: start codes, levels and pan, the
// stop fade followed tick by tick, the maximum volume, ducking, EAX sends, the rate factor, 3-D
// range fades, positions, filter lists, and a voice restored where it was after a driver change.
#include "audio/system/SampleSound.h"
#include "audio/filters/Filter.h"
#include "audio/filters/FilterManager.h"
#include "audio/system/SoundSystem.h"
#include "core/text/HashString.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CorvAudio
{
namespace
{

using plat::sound::SampleHandle;
using qm::test::SoundSystemHarness;
using test::ConstantWav;
using test::kPcmStep;
using test::MountSoundArchive;

using test::kEffects;
constexpr int16_t kLevel = 16384; // 0.5

class SampleSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sound.Started());
        ASSERT_TRUE(MountSoundArchive(
            m_folder, {{"flat.wav", ConstantWav(96000, kLevel)},
                       {"short.wav", ConstantWav(2000, kLevel)},
                       {"slow.wav", ConstantWav(2205, kLevel, 22050)},
                       {"count.wav", qm::test::Pcm16WavImage(test::CountingSamples(48000), 1, 48000)}}));
        m_sound->SetCategoryVolume(kEffects, 1.0f);
        Load(1, "flat.wav");
        Load(2, "short.wav");
        Load(3, "slow.wav");
        Load(4, "count.wav");
    }

    void Load(int32_t id, const char* name)
    {
        ASSERT_TRUE(m_sound->LoadSample(id, name));
        m_sound->WaitForSampleLoads();
        ASSERT_EQ(m_sound->GetFileRecord(id)->state, kFileLoaded) << name;
    }

    SampleSound* Play(int32_t fileId, float volume, bool looping, float fadeTimeMs = 1000.0f,
                      float maxVolume = 1.0f)
    {
        return m_sound->PlaySound(fileId, fadeTimeMs, kEffects, 0, volume, maxVolume, 0.5f, 1.0f, looping,
                                  nullptr);
    }

    // The level of the mix once a level change has ramped in: a frame of the second block.
    float SteadyLevel()
    {
        const std::vector<float> out = m_sound.Render(512);
        return out[2 * 400] / (kLevel * kPcmStep);
    }

    static float LeftLevel(const SampleSound& sound)
    {
        float left = 0.0f;
        float right = 0.0f;
        plat::sound::AIL_sample_volume_levels(sound.Voice(), &left, &right);
        return left;
    }

    SoundSystemHarness m_sound;
    ScopedWorkingFolder m_folder;
};

TEST_F(SampleSoundTest, StartReportsWhyASampleCannotStart)
{
    SoundFileRecord empty;
    const struct
    {
        int32_t fileId;
        SoundFileRecord* record;
        int32_t category;
        int32_t code;
    } cases[] = {
        {0, m_sound->GetFileRecord(1), kEffects, SampleSound::kBadFileId},
        {25001, m_sound->GetFileRecord(1), kEffects, SampleSound::kBadFileId},
        {1, nullptr, kEffects, SampleSound::kNoFileImage},
        {1, &empty, kEffects, SampleSound::kNoFileImage},
        {1, m_sound->GetFileRecord(1), 0, SampleSound::kNoVoice},
    };
    m_sound->SetCategoryVolume(0, 0.0f);
    for (const auto& c : cases)
    {
        SampleSound sample;
        sample.Configure(false, 1.0f, 1.0f, 1.0f, 0.0f, c.category);
        sample.SetFile(c.fileId, c.record);
        EXPECT_EQ(sample.Start(), c.code) << c.fileId;
        EXPECT_EQ(sample.GetHandleIndex(), -1);
        EXPECT_TRUE(m_sound->GetHandleEntry(0).IsFree()) << "no handle was taken";
    }
}

TEST_F(SampleSoundTest, WithoutAFreeEntryOrVoiceTheStartFails)
{
    for (int32_t i = 0; i < m_sound->GetHandleCount(); ++i)
    {
        m_sound->GetSampleHandle(i, 99);
    }
    SampleSound sample;
    sample.Configure(false, 1.0f, 1.0f, 1.0f, 0.0f, kEffects);
    sample.SetFile(1, m_sound->GetFileRecord(1));
    EXPECT_EQ(sample.Start(), SampleSound::kNoFreeHandle);
}

TEST_F(SampleSoundTest, ASampleSoundsAtItsLevelTimesThePanLevel)
{
    m_sound->SetCategoryVolume(kEffects, 0.5f);
    SampleSound* sample = Play(1, 0.6f, true);
    ASSERT_NE(sample, nullptr);
    EXPECT_FLOAT_EQ(SteadyLevel(), 0.81f * 0.5f * 0.6f);
    EXPECT_FLOAT_EQ(LeftLevel(*sample), 0.81f * 0.5f * 0.6f);
    m_sound->SetCategoryVolume(kEffects, 1.0f);
    EXPECT_FLOAT_EQ(SteadyLevel(), 0.81f * 0.6f) << "a category change reaches the playing sounds";

    sample->SetPan(0.0f);
    sample->SetVolume(0.6f);
    const std::vector<float> out = m_sound.Render(512);
    EXPECT_FLOAT_EQ(out[2 * 400] / (kLevel * kPcmStep), 0.81f * 0.6f);
    EXPECT_EQ(out[2 * 400 + 1], 0.0f) << "panned left";
}

TEST_F(SampleSoundTest, AStopWithAFadeFollowsTheRampTickByTickAndALoopEndsAtZero)
{
    SampleSound* sample = Play(1, 0.7f, true);
    ASSERT_NE(sample, nullptr);
    sample->Stop(false);
    EXPECT_TRUE(sample->IsFadingOut());
    EXPECT_EQ(sample->GetRamp().to, 0.0f);
    const uint32_t start = m_sound.NowMs();
    sample->Stop(false);
    EXPECT_EQ(sample->GetRamp().startMs, start) << "a second stop changes nothing";
    for (int tick = 1; tick <= 9; ++tick)
    {
        m_sound.Tick(100);
        const float volume = 0.7f * (1.0f - 0.1f * static_cast<float>(tick));
        EXPECT_NEAR(sample->GetVolume(), volume, 1e-6f) << tick;
        EXPECT_NEAR(SteadyLevel(), 0.81f * volume, 1e-6f) << tick;
    }
    m_sound.Tick(100);
    EXPECT_TRUE(m_sound->GetActiveSounds().empty()) << "the looping sound ended at 0";
    EXPECT_EQ(m_sound.Render(512), std::vector<float>(1024, 0.0f));
}

TEST_F(SampleSoundTest, AFadedOutSoundThatDoesNotLoopPlaysOnSilentlyToItsEnd)
{
    SampleSound* sample = Play(1, 0.7f, false, 100.0f);
    ASSERT_NE(sample, nullptr);
    sample->Stop(false);
    m_sound.Tick(100);
    EXPECT_EQ(sample->GetVolume(), 0.0f);
    EXPECT_TRUE(sample->IsPlaying()) << "still playing, silent";
    EXPECT_EQ(SteadyLevel(), 0.0f);
    m_sound.Tick(10);
    EXPECT_EQ(m_sound->GetActiveSounds().size(), 1u);
    m_sound.Render(96000);
    m_sound.Tick(10);
    EXPECT_TRUE(m_sound->GetActiveSounds().empty()) << "recycled once it played out";
}

TEST_F(SampleSoundTest, AnImmediateStopEndsTheVoiceWhateverTheVolume)
{
    SampleSound* sample = Play(1, 0.7f, false);
    ASSERT_NE(sample, nullptr);
    const SampleHandle voice = sample->Voice();
    sample->Stop(true);
    EXPECT_NE(plat::sound::AIL_sample_status(voice), plat::sound::kStatusPlaying);
    EXPECT_EQ(sample->GetHandleIndex(), -1);
    EXPECT_EQ(sample->GetFileId(), -1) << "reset";
}

TEST_F(SampleSoundTest, TheVolumeStaysWithinZeroOneAndTheMaximum)
{
    SampleSound* sample = Play(1, 0.5f, true, 0.0f, 0.6f);
    ASSERT_NE(sample, nullptr);
    const struct
    {
        float set;
        float kept;
    } cases[] = {{1.5f, 0.6f}, {0.3f, 0.3f}, {-0.2f, 0.0f}};
    for (const auto& c : cases)
    {
        sample->SetVolume(c.set);
        EXPECT_EQ(sample->GetVolume(), c.kept) << c.set;
        EXPECT_FLOAT_EQ(LeftLevel(*sample), 0.81f * c.kept) << c.set;
    }
}

TEST_F(SampleSoundTest, DuckingTwiceThenOffRestoresTheFirstSavedVolume)
{
    // Each tick ducks category 0 while the exclusive sound plays, and lifts the duck once it ends.
    m_sound->SetCategoryVolume(0, 1.0f);
    SampleSound* music = m_sound->PlaySound(1, 1000, 0, 0, 0.8f, 1, 0.5f, 1, true, nullptr);
    SampleSound* exclusive = Play(1, 1.0f, true);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(exclusive, nullptr);
    m_sound->SetExclusiveSound(exclusive);
    music->SetDucked(true);
    EXPECT_EQ(music->GetSavedVolume(), 0.8f);
    m_sound.Tick(500); // ducks again
    EXPECT_EQ(music->GetSavedVolume(), 0.8f) << "the second duck saves nothing";
    EXPECT_NEAR(music->GetVolume(), 0.4f, 0.001f);
    m_sound.Tick(600);
    EXPECT_FLOAT_EQ(music->GetVolume(), kDuckedLevel);
    EXPECT_TRUE(music->IsPlaying()) << "ducked, not stopped";

    music->FadeTo(0.4f, 1.0f, true);
    EXPECT_EQ(music->GetSavedVolume(), 0.4f) << "a fade while ducked only changes what returns";
    EXPECT_FLOAT_EQ(music->GetVolume(), kDuckedLevel);
    exclusive->Stop(true);
    m_sound.Tick(10);
    EXPECT_FALSE(music->IsDucked());
    m_sound.Tick(1000);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.4f);
}

TEST_F(SampleSoundTest, WithEaxOnTheSendFollowsTheEffectiveLevel)
{
    ASSERT_TRUE(m_sound->SetEaxEnabled(true));
    SampleSound* sample = Play(1, 1.0f, true, 0.0f);
    ASSERT_NE(sample, nullptr);
    const struct
    {
        float volume;
        int32_t millibels;
    } cases[] = {{1.0f, 0}, {0.5f, -5000}, {0.0f, -10000}};
    for (const auto& c : cases)
    {
        sample->SetVolume(c.volume);
        plat::sound::SlotVolumes block;
        ASSERT_EQ(plat::sound::AIL_sample_stage_property(sample->Voice(), plat::sound::kOutputStage,
                                                         "EAX4 slot volumes", &block, nullptr, nullptr),
                  1);
        EXPECT_EQ(block.entries[0].sendMillibels, c.millibels) << c.volume;
        EXPECT_EQ(sample->GetSlotVolumes().entries[0].sendMillibels, c.millibels);
    }
}

TEST_F(SampleSoundTest, ARateFactorOtherThanOneScalesTheFilesRateAndCachesIt)
{
    const struct
    {
        float factor;
        int32_t rate;
        int32_t cached;
    } cases[] = {{2.0f, 44100, 22050}, {1.0f, 22050, 0}, {0.0f, 22050, 0}, {0.5f, 11025, 22050}};
    for (const auto& c : cases)
    {
        m_sound->GetFileRecord(3)->nativeRate = 0;
        SampleSound* sample = m_sound->PlaySound(3, 0, kEffects, 0, 1, 1, 0.5f, c.factor, false, nullptr);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(plat::sound::AIL_sample_playback_rate(sample->Voice()), c.rate) << c.factor;
        EXPECT_EQ(m_sound->GetFileRecord(3)->nativeRate, c.cached) << c.factor;
        sample->Stop(true);
    }
}

TEST_F(SampleSoundTest, APositionWithXZeroIsIgnoredAfterANonZeroOne)
{
    SampleSound* sample =
        m_sound->Play3DSound(1, 5, 6, 7, 1, 100, 0, kEffects, 3, 1, 1, 1, true, false, nullptr);
    ASSERT_NE(sample, nullptr);
    float x = 0;
    float y = 0;
    float z = 0;
    uint8_t flag = 0;
    sample->SetPosition(0, 8, 9, 1);
    sample->GetPosition(x, y, z, flag);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 6.0f);
    EXPECT_EQ(flag, 3);
    sample->SetPosition(2, 8, 9, 1);
    sample->GetPosition(x, y, z, flag);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(z, 9.0f);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(LeftLevel(*sample), 0.8122f) << "a placed sample's level on both sides";
}

TEST_F(SampleSoundTest, ALoopingPlacedSampleFadesOutBeyondItsRangeAndBack)
{
    SampleSound* sample =
        m_sound->Play3DSound(1, 10, 0, 0, 1, 20, 1000, kEffects, 0, 0.8f, 1, 1, true, false, nullptr);
    ASSERT_NE(sample, nullptr);
    EXPECT_FLOAT_EQ(sample->GetLoopMaxDistance(), 20.0f + 500.0f);
    EXPECT_EQ(m_sound->Play3DSound(1, 30, 0, 0, 1, 20, 0, kEffects, 0, 1, 1, 1, true, false, nullptr),
              nullptr)
        << "out of range";
    EXPECT_NE(m_sound->Play3DSound(1, 30, 0, 0, 1, 20, 0, kEffects, 0, 1, 1, 1, true, true, nullptr), nullptr)
        << "kept out of range";

    m_sound->SetListenerPosition(40, 0, 0);
    m_sound.Tick(10);
    EXPECT_TRUE(sample->IsOutOfRange());
    EXPECT_TRUE(sample->IsFadingOut());
    m_sound.Tick(500);
    EXPECT_NEAR(sample->GetVolume(), 0.4f, 0.01f);
    m_sound->SetListenerPosition(0, 0, 0);
    m_sound.Tick(10);
    EXPECT_FALSE(sample->IsOutOfRange());
    EXPECT_EQ(sample->GetRamp().to, 0.8f) << "back towards the level before the range fade";
    m_sound.Tick(1000);
    EXPECT_FLOAT_EQ(sample->GetVolume(), 0.8f);

    m_sound->SetListenerPosition(40, 0, 0);
    m_sound.Tick(10);
    m_sound.Tick(1000);
    m_sound.Tick(10);
    EXPECT_EQ(m_sound->CountPlayingSamples(1), 1) << "only the sound kept out of range plays on";
    m_sound->SetListenerPosition(0, 0, 0);
}

// The mix a filter stage of the voice holds; -1 when the stage runs nothing.
float StageMix(const SampleSound& sound, int32_t stage)
{
    float mix = -1.0f;
    return plat::sound::AIL_sample_stage_property(sound.Voice(), stage, "Mix", &mix, nullptr, nullptr) != 0
               ? mix
               : -1.0f;
}

TEST_F(SampleSoundTest, FilterListsCountTheirUsersAndGiveFiltersBackWhenCleared)
{
    const std::string definitions = "!,Parametric Filter\n,OwnEq,1000,1,6,0.75\n,GlobalEq,500,1,3,0.5\n";
    m_sound.Filters().LoadFilterText(definitions.data(), definitions.size());
    Filter* const own = m_sound.Filters().FindFilter(HashString("OwnEq"));
    Filter* const global = m_sound.Filters().FindFilter(HashString("GlobalEq"));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(global, nullptr);
    ASSERT_TRUE(global->IsActive());
    EXPECT_FALSE(own->IsActive());

    SampleSound* sample = Play(1, 1.0f, true);
    ASSERT_NE(sample, nullptr);
    EXPECT_FLOAT_EQ(StageMix(*sample, global->GetStage()), 0.5f) << "globals attach at the start";
    sample->SetFilterEnabled(own->GetId(), true);
    sample->SetFilterEnabled(own->GetId(), true);
    sample->SetFilterEnabled(0x5555, true); // unknown: nothing
    EXPECT_EQ(sample->GetFilters().size(), 1u);
    EXPECT_EQ(own->GetUserCount(), 1);
    EXPECT_TRUE(own->IsActive());
    EXPECT_NE(own->GetStage(), Filter::kNoStage) << "switched on, it took a stage";
    m_sound.Tick(10);
    EXPECT_TRUE(own->IsActive());

    m_sound->RefreshFilters();
    EXPECT_EQ(sample->GetFilters().front().enabled, 0);
    m_sound.Tick(10);
    EXPECT_FALSE(own->IsActive()) << "the sound's disabled entry switches it off";

    sample->ClearFilters();
    EXPECT_TRUE(sample->GetFilters().empty());
    EXPECT_EQ(own->GetUserCount(), 0);
    EXPECT_FALSE(own->IsActive());
    EXPECT_EQ(own->GetStage(), Filter::kNoStage) << "the last user gave its stage back";

    m_sound->SetCategoryVolume(0, 1.0f);
    SampleSound* music = m_sound->PlaySound(1, 0, 0, 0, 1, 1, 0.5f, 1, true, nullptr);
    ASSERT_NE(music, nullptr);
    music->SetFilterEnabled(own->GetId(), true);
    EXPECT_TRUE(music->GetFilters().empty()) << "category 0 takes no filters";
    m_sound->StopAll(); // before the filters go
}

TEST_F(SampleSoundTest, AReopenedDriverResumesAPlayingSampleWhereItWas)
{
    SampleSound* sample = Play(4, 1.0f, true);
    ASSERT_NE(sample, nullptr);
    const std::vector<int16_t> counting = test::CountingSamples(48000);
    m_sound.Render(24000); // 500 ms
    ASSERT_TRUE(m_sound->SetEaxEnabled(true));
    EXPECT_EQ(sample->GetSavedPositionMs(), 500u);
    EXPECT_GE(sample->GetHandleIndex(), 0);
    ASSERT_NE(sample->Voice(), nullptr);
    EXPECT_EQ(plat::sound::AIL_sample_status(sample->Voice()), plat::sound::kStatusPlaying);
    const std::vector<float> out = m_sound.Render(1);
    EXPECT_FLOAT_EQ(out[0], counting[24000] * kPcmStep * 0.81f);
}

} // namespace
} // namespace CorvAudio
