// The sound system's life cycle and driver: the format fall-backs, the voices it keeps, the pools,
// the EAX probe and re-opening; the speaker table; master, category and listener settings.
#include "audio/system/SoundSystem.h"
#include "audio/system/SampleSound.h"
#include "audio/system/StreamSound.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CorvAudio
{
namespace
{

using plat::sound::NullOutputFaults;
using plat::sound::OutputFormat;
using qm::test::SoundSystemHarness;

constexpr uint32_t kRates[] = {48000, 44100, 22050, 11025};

// Every format of the fall-back order except the accepted ones is refused.
NullOutputFaults AcceptingOnly(const std::vector<OutputFormat>& accepted)
{
    NullOutputFaults faults;
    for (const int32_t bits : {16, 8})
    {
        for (const uint32_t rate : kRates)
        {
            bool keep = false;
            for (const OutputFormat& format : accepted)
            {
                keep = keep || (format.rate == rate && format.bits == bits);
            }
            if (!keep)
            {
                faults.refused.push_back({rate, bits, 0});
            }
        }
    }
    return faults;
}

TEST(SoundSystemTest, TheDriverOpensAtTheFirstFormatOfTheFallBackOrderThatWorks)
{
    const struct
    {
        std::vector<OutputFormat> accepted;
        uint32_t rate;
        int32_t bits;
    } cases[] = {
        {{{48000, 16, 0}}, 48000, 16},
        {{{22050, 8, 0}}, 22050, 8}, // after 48000/16, 44100/16, 22050/16, 11025/16, 48000/8, 44100/8
        {{{22050, 8, 0}, {11025, 16, 0}}, 11025, 16},
        {{{44100, 8, 0}, {22050, 8, 0}}, 44100, 8},
        {{{11025, 8, 0}}, 11025, 8},
    };
    for (const auto& c : cases)
    {
        SoundSystemHarness sound(AcceptingOnly(c.accepted));
        ASSERT_TRUE(sound.Started()) << c.rate << "/" << c.bits;
        const plat::sound::DriverFormat format = plat::sound::GetDriverFormat(sound->GetDriver());
        EXPECT_EQ(format.rate, c.rate);
        EXPECT_EQ(format.bits, c.bits);
        EXPECT_EQ(SoundSystem::GetLastDriverRate(), c.rate);
        EXPECT_EQ(SoundSystem::GetLastDriverBits(), c.bits);
    }
}

TEST(SoundSystemTest, WithoutAnyDriverTheSystemStaysSilentAndRefusesEverything)
{
    SoundSystemHarness sound(AcceptingOnly({}));
    EXPECT_FALSE(sound.Started());
    EXPECT_FALSE(sound->IsStarted());
    EXPECT_EQ(sound->GetDriver(), nullptr);
    EXPECT_EQ(SoundSystem::GetLastDriverRate(), 11025u) << "the last attempt stays";
    EXPECT_EQ(SoundSystem::GetLastDriverBits(), 8);
    sound->SetCategoryVolume(1, 1.0f);
    EXPECT_EQ(sound->PlaySound(5, 0, 1, 0, 1, 1, 0.5f, 1, false, nullptr), nullptr);
    EXPECT_EQ(sound->GetMasterVolume(), -2.0f);
    EXPECT_EQ(sound->LoadSampleByName("a.wav"), -2);
    sound->Update();
}

TEST(SoundSystemTest, TenVoicesGiveTenEntriesOfWhichTheLastGetsItsHandleOnlyWhenNeeded)
{
    NullOutputFaults faults;
    faults.voiceLimit = 10;
    SoundSystemHarness sound(faults);
    ASSERT_TRUE(sound.Started());
    EXPECT_EQ(sound->GetHandleCount(), 10);
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_NE(sound->GetHandleEntry(i).sampleHandle, nullptr) << i;
    }
    EXPECT_EQ(sound->GetHandleEntry(9).sampleHandle, nullptr);
    EXPECT_EQ(sound->GetHandleEntry(10).sampleHandle, nullptr);

    // Entries 0 to 8 in use: the tenth gets its handle when a sound asks.
    for (int32_t i = 0; i < 9; ++i)
    {
        ASSERT_NE(sound->GetSampleHandle(sound->AcquireHandleIndex(), 100 + i), nullptr);
    }
    EXPECT_EQ(sound->AcquireHandleIndex(), 9);
    plat::sound::SampleHandle* slot = sound->GetSampleHandle(9, 200);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(*slot, nullptr);
    EXPECT_EQ(sound->GetHandleEntry(9).fileId, 200);
    EXPECT_EQ(sound->AcquireHandleIndex(), -1) << "entries beyond the count are never used";
    sound->ReleaseHandleIndex(4);
    EXPECT_EQ(sound->AcquireHandleIndex(), 4);
    EXPECT_NE(sound->GetHandleEntry(4).sampleHandle, nullptr) << "the handle stays for reuse";
}

TEST(SoundSystemTest, AStartedSystemHasFullPoolsAndKeepsThemAcrossARestart)
{
    SoundSystemHarness sound;
    ASSERT_TRUE(sound.Started());
    EXPECT_EQ(sound->FreeSampleSounds(), 96u);
    EXPECT_EQ(sound->FreeStreamSounds(), 96u);
    EXPECT_EQ(sound->GetMp3Limit(), 7);
    ASSERT_NE(SoundSystem::GetDriverWord(), nullptr);
    EXPECT_EQ(*SoundSystem::GetDriverWord(), sound->GetDriver());

    Sound* reserved = sound->ReserveSound(kSampleKind);
    ASSERT_NE(reserved, nullptr);
    sound->Terminate();
    EXPECT_FALSE(sound->IsStarted());
    EXPECT_EQ(sound->GetDriver(), nullptr);
    EXPECT_EQ(SoundSystem::GetDriverWord(), nullptr);
    EXPECT_TRUE(sound->GetActiveSounds().empty());
    EXPECT_EQ(sound->FreeSampleSounds(), 96u) << "stopping returned the reserved sound";
    sound->Terminate(); // a second tear-down changes nothing

    ASSERT_TRUE(sound->Initialize());
    EXPECT_EQ(sound->FreeSampleSounds(), 96u);
    EXPECT_EQ(sound->FreeStreamSounds(), 96u);
}

TEST(SoundSystemTest, ReservedSoundsComeFromTheirPoolsInOrder)
{
    SoundSystemHarness sound;
    Sound* first = sound->ReserveSound(kSampleKind);
    Sound* stream = sound->ReserveSound(kStreamKind);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(first->GetKind(), kSampleKind);
    EXPECT_EQ(stream->GetKind(), kStreamKind);
    EXPECT_TRUE(first->IsReserved());
    EXPECT_TRUE(first->IsPlaying()) << "a reserved sound counts as playing";
    EXPECT_EQ(sound->ReserveSound(2), nullptr);
    EXPECT_EQ(sound->GetActiveSounds().size(), 2u);
    sound.Tick(10);
    EXPECT_EQ(sound->GetActiveSounds().size(), 2u) << "reserved sounds stay active";
    sound->StopAll();
    EXPECT_TRUE(sound->GetActiveSounds().empty());
    EXPECT_EQ(sound->FreeSampleSounds(), 96u);
    // Returned to the back: the next reservation takes another sound.
    EXPECT_NE(sound->ReserveSound(kSampleKind), first);
}

TEST(SoundSystemTest, TheEaxProbeFindsOutWhetherTheEaxLayoutOpens)
{
    {
        SoundSystemHarness sound;
        EXPECT_TRUE(sound->IsEaxAvailable());
        EXPECT_FALSE(sound->IsEaxEnabled());
        EXPECT_EQ(SoundSystem::GetChannelSpec(), SoundSystem::kSystemChannelSpec);
    }
    NullOutputFaults noEax;
    noEax.refused.push_back({0, 0, SoundSystem::kEaxChannelSpec});
    SoundSystem::SetChannelSpec(SoundSystem::kEaxChannelSpec);
    plat::sound::UseNullOutput(noEax);
    SoundSystem system;
    ASSERT_TRUE(system.Initialize());
    EXPECT_FALSE(system.IsEaxAvailable());
    EXPECT_EQ(SoundSystem::GetChannelSpec(), SoundSystem::kSystemChannelSpec)
        << "a remembered EAX layout falls back to the system configuration";
    EXPECT_FALSE(system.SetEaxEnabled(true));
    system.Terminate();
    plat::sound::UseDeviceOutput();
}

TEST(SoundSystemTest, EaxOnAndOffReopenTheDriverWithTheirLayouts)
{
    SoundSystemHarness sound;
    EXPECT_FALSE(sound->SetEaxEnabled(false)) << "already off";
    sound->SetMasterVolume(0.5f);
    EXPECT_TRUE(sound->SetEaxEnabled(true));
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(), 0.5f) << "the new driver gets the master level again";
    EXPECT_TRUE(sound->IsEaxEnabled());
    EXPECT_EQ(SoundSystem::GetChannelSpec(), SoundSystem::kEaxChannelSpec);
    EXPECT_EQ(sound->GetHandleCount(), 64);
    EXPECT_TRUE(sound->IsStarted());
    EXPECT_TRUE(sound->SetEaxEnabled(false));
    EXPECT_FALSE(sound->IsEaxEnabled());
    EXPECT_EQ(SoundSystem::GetChannelSpec(), SoundSystem::kSystemChannelSpec);
}

TEST(SoundSystemTest, AReopenThatIsRefusedFallsBackToTheLayoutBefore)
{
    NullOutputFaults faults;
    faults.refused.push_back({0, 0, 48});
    SoundSystemHarness sound(faults);
    sound->ApplySpeakerFalloff(2.5f);
    EXPECT_FLOAT_EQ(sound->GetSpeakerFalloff(), 2.5f);
    EXPECT_TRUE(sound->ReopenDriver(2));
    EXPECT_EQ(SoundSystem::GetChannelSpec(), 2);
    EXPECT_FALSE(sound->ReopenDriver(48)) << "Dolby Surround is refused";
    EXPECT_EQ(SoundSystem::GetChannelSpec(), 2);
    EXPECT_TRUE(sound->IsStarted());
    EXPECT_NE(sound->GetDriver(), nullptr);
    EXPECT_FLOAT_EQ(sound->GetSpeakerFalloff(), 1.0f) << "the kept falloff is applied to each new driver";
    EXPECT_EQ(sound->GetCpuPercent(), 0);
    sound->Serve();
}

TEST(SoundSystemTest, SpeakerConfigurationsHaveNamesAndSettingTexts)
{
    const struct
    {
        int32_t speakerLayout;
        const char* name;
    } names[] = {{1, "Mono"},           {2, "Stereo"},          {16, "System Config"},
                 {32, "Headphones"},    {48, "Dolby Surround"}, {64, "SRS Circle Surround"},
                 {72, "4.0 DTS"},       {80, "4.0 Discrete"},   {88, "5.1 DTS"},
                 {96, "5.1 Discrete"},  {112, "6.1 Discrete"},  {128, "7.1 Discrete"},
                 {144, "8.1 Discrete"}, {160, "DirectSound3d"}, {192, "EAX2"},
                 {208, "EAX3"},         {224, "EAX4"},          {3, "Unknown"},
                 {0, "Unknown"}};
    for (const auto& n : names)
    {
        EXPECT_STREQ(SoundSystem::SpeakerConfigName(n.speakerLayout), n.name) << n.speakerLayout;
        if (std::string(n.name) != "Unknown")
        {
            EXPECT_EQ(SoundSystem::ParseSpeakerConfig(n.name), n.speakerLayout) << n.name;
        }
    }
    const struct
    {
        const char* text;
        int32_t speakerLayout;
    } texts[] = {
        {"5.1 Discrete", 96}, {" 5 . 1 dts ", 88}, {"HEADPHONES", 32},
        {"eax4", 224},        {"5.1", 0},          {"", 0},
        {"stereo!", 0},       {nullptr, 0},        {"srs circle surround and then some more words", 0}};
    for (const auto& t : texts)
    {
        EXPECT_EQ(SoundSystem::ParseSpeakerConfig(t.text), t.speakerLayout) << (t.text ? t.text : "null");
    }
}

TEST(SoundSystemTest, TheMasterVolumeIsScaledAndReadBackOverTheScale)
{
    SoundSystem idle;
    EXPECT_EQ(idle.GetMasterVolume(), -2.0f) << "before the start";
    idle.SetMasterVolume(0.5f);
    idle.SetMasterScale(0.5f);
    EXPECT_EQ(idle.GetMasterScale(), 0.5f) << "the scale is kept while not started";

    SoundSystemHarness sound;
    sound->SetMasterVolume(0.8f);
    EXPECT_FLOAT_EQ(plat::sound::AIL_digital_master_volume_level(sound->GetDriver()), 0.8f);
    sound->SetMasterScale(0.5f);
    EXPECT_FLOAT_EQ(plat::sound::AIL_digital_master_volume_level(sound->GetDriver()), 0.4f);
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(), 0.8f);
    sound->SetMasterVolume(1.5f);
    EXPECT_FLOAT_EQ(plat::sound::AIL_digital_master_volume_level(sound->GetDriver()), 0.75f) << "not clamped";
}

TEST(SoundSystemTest, AMasterFadeReachesItsTargetInItsSeconds)
{
    SoundSystemHarness sound;
    sound->SetMasterScale(0.5f);
    sound->FadeMasterVolume(0.5f, 2);
    sound.Tick(1000);
    EXPECT_FLOAT_EQ(plat::sound::AIL_digital_master_volume_level(sound->GetDriver()), 0.75f * 0.5f);
    EXPECT_NE(sound->GetMasterRamp().endMs, 0u);
    sound.Tick(1000);
    EXPECT_EQ(plat::sound::AIL_digital_master_volume_level(sound->GetDriver()), 0.5f * 0.5f);
    EXPECT_EQ(sound->GetMasterRamp().endMs, 0u) << "the ramp is idle";
    sound->FadeMasterVolume(0.2f, 0);
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(), 0.2f) << "at once";
}

TEST(SoundSystemTest, CategoryVolumesAreClampedAndEffectsSetTheirKin)
{
    SoundSystemHarness sound;
    EXPECT_EQ(sound->CategoryVolume(1), 1.0f);
    EXPECT_FALSE(sound->IsCategoryAudible(1)) << "no entry yet";
    sound->SetCategoryVolume(1, 1.3f);
    for (int32_t category : {1, 2, 3, 4})
    {
        EXPECT_EQ(sound->CategoryVolume(category), 1.0f) << category;
        EXPECT_TRUE(sound->IsCategoryAudible(category));
    }
    sound->SetCategoryVolume(2, 0.5f);
    EXPECT_EQ(sound->CategoryVolume(2), 0.5f);
    EXPECT_EQ(sound->CategoryVolume(1), 1.0f);
    EXPECT_EQ(sound->CategoryVolume(3), 1.0f);
    sound->SetCategoryVolume(0, -1.0f);
    EXPECT_EQ(sound->CategoryVolume(0), 0.0f);
    EXPECT_FALSE(sound->IsCategoryAudible(0)) << "muted";
    EXPECT_FALSE(sound->IsCategoryAudible(7));
}

TEST(SoundSystemTest, TheListenerAndRolloffReachTheDriverOnlyWhenStarted)
{
    SoundSystem idle;
    idle.SetListenerPosition(1, 2, 3);
    float x = -1;
    float y = -1;
    float z = -1;
    idle.GetListenerPosition(x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(idle.GetRolloffFactor(), 0.0f);

    SoundSystemHarness sound;
    sound->SetListenerPosition(4, 5, 6);
    sound->GetListenerPosition(x, y, z);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 5.0f);
    EXPECT_EQ(z, 6.0f);
    EXPECT_EQ(SoundSystem::GetListenerCopy().z, 6.0f);
    sound->SetListenerOrientation(0, 0, 1, 0, 1, 0);
    sound->SetRolloffFactor(2.0f);
    EXPECT_EQ(sound->GetRolloffFactor(), 2.0f);
    sound->SetListenerPosition(0, 0, 0);
}

} // namespace
} // namespace CorvAudio
